#include "uikit/screens/OVModalWindow.h"

#include <algorithm>

#include "platform/ui/BorderlessWindow.h"

namespace lumoro {

std::shared_ptr<OVModalWindow> OVModalWindow::present(const std::shared_ptr<OVViewController>& screen,
                                                      const std::string& title) {
    std::shared_ptr<OVModalWindow> modal(new OVModalWindow());
    modal->screen_ = screen;
    const std::shared_ptr<OVView>& view = screen->view();
    plat::Size size = view->frame().size;
    // Centred on the visible part of the main screen.
    plat::Rect screenArea = plat::BorderlessWindow::visibleScreenFrame();
    plat::Point origin{screenArea.origin.x + std::max(0.0, (screenArea.size.width - size.width) / 2),
                       screenArea.origin.y + std::max(0.0, (screenArea.size.height - size.height) / 2)};
    modal->window_ = std::make_unique<plat::Window>(plat::Rect(origin.x, origin.y, size.width, size.height),
                                                    plat::WindowStyle::Titled | plat::WindowStyle::Closable);
    modal->window_->setTitle(title);
    modal->window_->setContentView(view);
    std::weak_ptr<OVModalWindow> weak = modal;
    modal->window_->setCloseRequestHandler([weak] {
        if (auto self = weak.lock()) self->dismiss();
        return false;  // dismiss() closes it
    });
    modal->show();
    return modal;
}

OVModalWindow::~OVModalWindow() {
    if (window_) {
        window_->setCloseRequestHandler(nullptr);
        window_->orderOut();
    }
}

void OVModalWindow::show() {
    if (shown_ || dismissed_ || !window_) return;
    screen_->viewWillAppear(false);
    window_->makeKeyAndOrderFront();
    shown_ = true;
    screen_->viewDidAppear(false);
}

void OVModalWindow::hide() {
    if (!shown_ || !window_) return;
    screen_->viewWillDisappear(false);
    window_->orderOut();
    shown_ = false;
    screen_->viewDidDisappear(false);
}

void OVModalWindow::dismiss() {
    if (dismissed_) return;
    hide();
    dismissed_ = true;
    if (window_) {
        window_->setCloseRequestHandler(nullptr);
        window_->close();
    }
    if (auto handler = std::move(onDismiss_)) handler();
}

}  // namespace lumoro
