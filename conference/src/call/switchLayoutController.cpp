#include "conference/call/switchLayoutController.h"

#include "foundation/LocalizedStringTable.h"
#include "platform/core/Log.h"
#include "uikit/menus/OVPopover.h"

namespace lumoro {
namespace {

constexpr int kColumns = 4;
constexpr double kMargin = 12;
constexpr double kButtonHeight = 32;

}  // namespace

switchLayoutController::switchLayoutController(plat::Rect frame, std::shared_ptr<ConferenceTelephony> telephony)
    : OVViewController(frame), telephony_(std::move(telephony)) {}

void switchLayoutController::loadView() {
    OVViewController::loadView();
    const plat::Rect bounds = view()->bounds();
    const double width = (bounds.size.width - kMargin * (kColumns + 1)) / kColumns;
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    for (int mode = 0; mode < kModeCount; ++mode) {
        int row = mode / kColumns, column = mode % kColumns;
        double y = bounds.size.height - (row + 1) * (kButtonHeight + kMargin);
        auto button = std::make_shared<plat::PushButton>(
            plat::Rect(kMargin + column * (width + kMargin), y, width, kButtonHeight));
        button->setTitle(LocalizedStringTable::lookup("Layout.Mode" + std::to_string(mode)));
        button->setAction([weakSelf, mode] {
            if (auto self = std::static_pointer_cast<switchLayoutController>(weakSelf.lock())) self->choose(mode);
        });
        view()->addSubview(button);
        buttons_[static_cast<size_t>(mode)] = button;
    }
    viewDidLoad();
}

void switchLayoutController::viewDidLoad() { title_ = LocalizedStringTable::lookup("Layout"); }

void switchLayoutController::choose(int32_t mode) {
    if (telephony_) telephony_->set_display_layout_mode(mode);
    else LUM_LOG_ERROR("no telephony service to set layout %d", mode);
    dismissViewController();
}

void switchLayoutController::dismissViewController() {
    if (dismiss_) {
        DismissHandler handler = dismiss_;
        handler(*this);
    } else if (auto shown = popover()) {
        shown->close();
    }
}

}  // namespace lumoro
