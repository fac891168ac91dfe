/*
 * A button that opens a menu and shows the chosen item's title on itself. Items report a click
 * through the action set in wireItem, chooseItemAtIndex selects and then notifies, and updateTitle
 * redraws the title and the ticks after a change of selection.
 */
#include "account/tab/SettingsPopUp.h"

#include <any>

namespace lumoro {

SettingsPopUp::SettingsPopUp(plat::Rect frame) : plat::PushButton(frame), menu_(plat::Menu::make()) {
    setAction([this] { showMenu(); });
    updateTitle();
}

void SettingsPopUp::wireItem(const plat::MenuItemPtr& item) {
    // The item owns this action, so a strong capture would keep the item alive for good. Once
    // locked, chosen also holds it while a choose action empties the menu with removeAllItems.
    std::weak_ptr<plat::MenuItem> weakItem = item;
    item->setAction([this, weakItem](std::any) {
        auto chosen = weakItem.lock();
        if (!chosen) return;
        // Looked up at click time, because an inserted separator shifts the indexes of later
        // items.
        const int index = menu_->indexOfItem(chosen);
        if (index >= 0) chooseItemAtIndex(index);
    });
}

plat::MenuItemPtr SettingsPopUp::addItemWithTitle(const std::string& title, long tag) {
    auto item = plat::MenuItem::make(title);
    item->setTag(tag);
    wireItem(item);
    menu_->addItem(item);
    if (selected_ < 0) selected_ = 0;
    updateTitle();
    return item;
}

void SettingsPopUp::addSeparator() { menu_->addItem(plat::MenuItem::separator()); }

void SettingsPopUp::insertSeparatorAtIndex(int index) { menu_->insertItem(plat::MenuItem::separator(), index); }

void SettingsPopUp::removeAllItems() {
    menu_->removeAllItems();
    selected_ = -1;
    updateTitle();
}

void SettingsPopUp::selectItemAtIndex(int index) {
    auto item = menu_->itemAtIndex(index);
    // Separators and missing items clear the selection, leaving the title with the arrow alone. No
    // choose action runs from here.
    selected_ = item && !item->isSeparator() ? index : -1;
    updateTitle();
}

void SettingsPopUp::chooseItemAtIndex(int index) {
    auto item = menu_->itemAtIndex(index);
    if (!item || item->isSeparator()) return;
    selectItemAtIndex(index);
    if (chooseAction_) chooseAction_(*this, item);
}

void SettingsPopUp::showMenu() {
    if (menu_->itemCount() == 0) return;
    // The menu opens over the button's lower edge, in window coordinates (y up).
    const plat::Point corner = convertPointToWindow(plat::Point{0, isFlipped() ? frame().size.height : 0});
    plat::Menu::popUpContextMenu(*menu_, corner, *this);
}

// The title names the choice, and the menu ticks it.
void SettingsPopUp::updateTitle() {
    auto item = selectedItem();
    setTitle((item ? item->title() : std::string()) + "  \u25BE");
    for (int i = 0; i < menu_->itemCount(); ++i)
        if (auto entry = menu_->itemAtIndex(i); entry && !entry->isSeparator())
            entry->setState(i == selected_ ? plat::MenuItem::State::On : plat::MenuItem::State::Off);
}

}  // namespace lumoro
