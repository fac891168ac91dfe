/*
 * Fills a view with one row per menu item and lets a row close the popover that holds it. The
 * frame is sized from the item count before the rows exist.
 */
#include "uikit/menus/OVMenuController.h"

#include "uikit/menus/OVMenuItemView.h"
#include "uikit/menus/OVMenuPopover.h"

namespace lumoro {

namespace {
plat::Rect frameFor(const plat::MenuPtr& menu) {
    const int n = menu ? menu->itemCount() : 0;
    return {0, 0, OVMenuItemView::kWidth, OVMenuItemView::kHeight * n + 2 * OVMenuController::kMargin};
}
}  // namespace

OVMenuController::OVMenuController(plat::MenuPtr menu) : OVViewController(frameFor(menu)), menu_(std::move(menu)) {}

std::shared_ptr<OVMenuController> OVMenuController::makeForMenu(plat::MenuPtr menu) {
    return OVViewController::make<OVMenuController>(std::move(menu));
}

void OVMenuController::loadView() {
    OVViewController::loadView();
    if (!menu_) return;
    const auto& items = menu_->items();
    const int n = int(items.size());
    for (int k = 0; k < n; ++k) {
        auto row = OVMenuItemView::make(items[size_t(k)]);
        row->setController(this);
        // Origins count up from the bottom, so the first item ends on top: of three rows, item 0
        // sits at 2 * kHeight + kMargin and item 2 at kMargin.
        row->setFrameOrigin({0, OVMenuItemView::kHeight * (n - 1 - k) + kMargin});
        view()->addSubview(row);
    }
}

void OVMenuController::close() {
    auto popover = menuPopover();
    if (!popover) return;
    // Without animation the popover finishes closing before close() returns.
    popover->setAnimates(false);
    popover->close();
}

}  // namespace lumoro
