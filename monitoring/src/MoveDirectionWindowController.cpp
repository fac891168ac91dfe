#include "monitoring/MoveDirectionWindowController.h"

#include "calls/CallScreenNames.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/NotificationCenter.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

std::shared_ptr<MoveDirectionWindowController> MoveDirectionWindowController::make()
{
    std::shared_ptr<MoveDirectionWindowController> controller(new MoveDirectionWindowController);
    controller->windowDidLoad();
    return controller;
}

MoveDirectionWindowController::~MoveDirectionWindowController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MoveDirectionWindowController::windowDidLoad()
{
    window_ = std::make_unique<plat::Window>(plat::Rect{0, 0, 200, 200},
                                             plat::WindowStyle::Titled | plat::WindowStyle::Closable);
    window_->setTitle(LocalizedStringTable::lookup("Move"));
    pad_ = OVView::make<moveDirectionView>(plat::Rect{0, 0, 200, 200});
    window_->setContentView(pad_);
    std::weak_ptr<MoveDirectionWindowController> weak = weak_from_this();
    NotificationCenter::defaultCenter().addObserver(std::static_pointer_cast<const void>(shared_from_this()), CLOSEWINDOW,
                                                    [weak](const NotificationEvent&) {
                                                        plat::runOnMainQueue([weak] {
                                                            if (auto me = weak.lock()) me->closeWindow();
                                                        });
                                                    });
}

void MoveDirectionWindowController::showWindow()
{
    if (window_ && !closed_) window_->makeKeyAndOrderFront();
}

void MoveDirectionWindowController::closeWindow()
{
    if (closed_) return;
    LUM_LOG_INFO("the remote camera's direction pad closes");
    closed_ = true;
    NotificationCenter::defaultCenter().removeObserver(this);
    if (window_) window_->close();
}

}  // namespace lumoro
