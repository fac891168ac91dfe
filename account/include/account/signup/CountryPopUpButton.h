#pragma once
// The country menu of the number row: a pop-up button holding one item per
// country, with a selected item. It draws nothing of its own (the row draws
// the chosen country's name under it); a click, or open(), shows the menu
// below its top edge, and a choice selects the item and runs the action.

#include <functional>
#include <memory>

#include "platform/ui/Menu.h"
#include "platform/ui/View.h"

namespace lumoro {

class CountryPopUpButton : public plat::Control {
public:
    using Action = std::function<void(const plat::MenuItem& chosen)>;

    explicit CountryPopUpButton(plat::Rect frame = {});

    const plat::MenuPtr& menu() const { return menu_; }
    // Adds an item that selects itself and runs the action when chosen.
    void addItem(const plat::MenuItemPtr& item);
    void selectItemWithTag(long tag);
    plat::MenuItemPtr selectedItem() const { return selected_.lock(); }
    void setAction(Action action) { action_ = std::move(action); }

    // Pops the menu up; nothing while disabled or empty.
    void open();
    void mouseDown(const plat::Event& e) override;

private:
    void choose(const plat::MenuItemPtr& item);

    plat::MenuPtr menu_;
    std::weak_ptr<plat::MenuItem> selected_;
    Action action_;
};

}  // namespace lumoro
