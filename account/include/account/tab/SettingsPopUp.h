#pragma once
// A pop-up button of the settings window: a flat button titled with its
// selected item; a click shows the items as a menu under it, and choosing
// one selects it and runs the pop-up's action with the item. Separators can
// be shown but not chosen.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Menu.h"
#include "platform/ui/PushButton.h"

namespace lumoro {

class SettingsPopUp : public plat::PushButton {
public:
    using ChooseAction = std::function<void(SettingsPopUp&, const plat::MenuItemPtr& chosen)>;

    explicit SettingsPopUp(plat::Rect frame);

    plat::Menu& menu() { return *menu_; }
    int numberOfItems() const { return menu_->itemCount(); }
    plat::MenuItemPtr itemAtIndex(int index) const { return menu_->itemAtIndex(index); }
    plat::MenuItemPtr addItemWithTitle(const std::string& title, long tag = 0);
    void addSeparator();
    void insertSeparatorAtIndex(int index);
    void removeAllItems();

    int indexOfSelectedItem() const { return selected_; }
    plat::MenuItemPtr selectedItem() const { return menu_->itemAtIndex(selected_); }
    // Selects without running the action; an index outside the items selects nothing.
    void selectItemAtIndex(int index);
    // What a choice from the shown menu does: select the item, then run the action.
    void chooseItemAtIndex(int index);
    void setChooseAction(ChooseAction action) { chooseAction_ = std::move(action); }

private:
    void showMenu();
    void wireItem(const plat::MenuItemPtr& item);
    void updateTitle();

    plat::MenuPtr menu_;
    int selected_ = -1;
    ChooseAction chooseAction_;
};

}  // namespace lumoro
