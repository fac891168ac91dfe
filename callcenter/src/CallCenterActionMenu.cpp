/*
 * Offers a list of actions behind one button, as a menu in a popover. The constructor turns each
 * action into a menu item and also keeps its callback in runs_ at the same position, so choose()
 * can run an action by index without a click on the item. The popover is made at the first opening
 * and reused.
 */
#include "callcenter/CallCenterActionMenu.h"

#include "foundation/LocalizedStringTable.h"
#include "foundation/images/BundleImage.h"
#include "platform/ui/Popover.h"
#include "uikit/menus/MenuAdditions.h"
#include "uikit/menus/OVMenuPopover.h"

namespace lumoro {

CallCenterActionMenu::CallCenterActionMenu(plat::Point origin, std::vector<Action> actions)
    : button_(std::make_shared<plat::PushButton>(plat::Rect{origin, {36, 28}})), menu_(plat::Menu::make()) {
    button_->setTitle("\xE2\x8B\xAF");
    button_->setAutoresizingMask(plat::Autoresizing::MinXMargin);
    button_->setAction([this] { showComposeMenu(); });
    for (auto& action : actions) {
        runs_.push_back(action.run);
        auto run = action.run;
        auto item = menuItemWithTitle(LocalizedStringTable::lookup(action.titleKey), [run](std::any) {
            if (run) run();
        });
        item->setImage(imageNamed(action.image));
        menu_->addItem(item);
    }
}

CallCenterActionMenu::~CallCenterActionMenu() {
    if (popover_) {
        // The close block writes to this object, so it is cleared before the popover is closed
        // during destruction.
        popover_->didCloseBlock = nullptr;
        popover_->close();
    }
}

bool CallCenterActionMenu::isShown() const { return popover_ && popover_->isShown(); }

void CallCenterActionMenu::showComposeMenu() {
    selected_ = true;
    if (!popover_) popover_ = OVMenuPopover::make(menu_);
    if (popover_->isShown()) return;
    popover_->didCloseBlock = [this](OVMenuPopover&) { selected_ = false; };
    if (button_->window()) popover_->showRelativeToRect(button_->bounds(), *button_, plat::RectEdge::MinY);
}

void CallCenterActionMenu::choose(size_t index) {
    if (index >= runs_.size()) return;
    // The popover goes first, so the action starts with the menu closed; an index past the end
    // does nothing.
    if (popover_ && popover_->isShown()) popover_->close();
    if (runs_[index]) runs_[index]();
}

}  // namespace lumoro
