#include "calls/ShowDailPadToolbarViewController.h"

#include "uikit/menus/OVPopover.h"

namespace lumoro {

ShowDailPadToolbarViewController::ShowDailPadToolbarViewController(plat::Rect frame, CallScreenContext context,
                                                                   CallScreenLinks links, DialpadLinks dialpad)
    : OVViewController(frame), context_(context), links_(std::move(links)), dialpad_(std::move(dialpad)) {}

ShowDailPadToolbarViewController::~ShowDailPadToolbarViewController() {
    if (dailpadView_) dailpadView_->setController(nullptr);
}

void ShowDailPadToolbarViewController::loadView() {
    OVViewController::loadView();
    dailpadView_ = OVView::make<DialpadView>(view()->bounds(), context_, links_, dialpad_);
    dailpadView_->setController(this);
    view()->addSubview(dailpadView_);
}

const std::shared_ptr<DialpadView>& ShowDailPadToolbarViewController::dailpadView() {
    view();
    return dailpadView_;
}

void ShowDailPadToolbarViewController::close() {
    if (auto shown = popover()) shown->close();
}

void ShowDailPadToolbarViewController::clear() { dailpadView()->clear(); }

void ShowDailPadToolbarViewController::viewDidAppear(bool animated) {
    OVViewController::viewDidAppear(animated);
    dailpadView()->becomeFirstResponder();
}

std::shared_ptr<OVPopover> openDialpadPopover(plat::View& anchor, CallScreenContext context, CallScreenLinks links,
                                              DialpadLinks dialpad) {
    auto controller = OVViewController::make<ShowDailPadToolbarViewController>(
        plat::Rect(0, 0, ShowDailPadToolbarViewController::kWidth, ShowDailPadToolbarViewController::kHeight),
        context, std::move(links), std::move(dialpad));
    auto popover = OVPopover::make(controller);
    controller->clear();
    popover->showRelativeToView(anchor);
    return popover;
}

}  // namespace lumoro
