/*
 * A control that opens a menu and keeps a tick on one chosen item. addItem gives an item an action
 * that runs choose, which moves the tick through selectItemWithTag and then calls action_; calling
 * selectItemWithTag directly moves the tick without that notice.
 */
#include "account/signup/CountryPopUpButton.h"

#include <any>

namespace lumoro {

CountryPopUpButton::CountryPopUpButton(plat::Rect frame) : plat::Control(frame), menu_(plat::Menu::make()) {}

void CountryPopUpButton::addItem(const plat::MenuItemPtr& item) {
    std::weak_ptr<plat::View> weak = weak_from_this();
    // The item stores this action, so a strong pointer to itself would keep it alive for good.
    std::weak_ptr<plat::MenuItem> weakItem = item;
    item->setAction([weak, weakItem](std::any) {
        auto self = std::static_pointer_cast<CountryPopUpButton>(weak.lock());
        auto chosen = weakItem.lock();
        if (self && chosen) self->choose(chosen);
    });
    menu_->addItem(item);
}

// Items are found by tag, so tags must be unique. An unknown tag leaves the selection as it was.
void CountryPopUpButton::selectItemWithTag(long tag) {
    auto item = menu_->itemWithTag(tag);
    if (!item) return;
    if (auto previous = selected_.lock()) previous->setState(plat::MenuItem::State::Off);
    item->setState(plat::MenuItem::State::On);
    selected_ = item;
}

void CountryPopUpButton::choose(const plat::MenuItemPtr& item) {
    selectItemWithTag(item->tag());
    if (action_) action_(*item);
}

void CountryPopUpButton::open() {
    if (!isEnabled() || menu_->itemCount() == 0 || !window()) return;
    plat::Point topLeft = convertPointToWindow({0, isFlipped() ? 0.0 : bounds().height()});
    plat::Menu::popUpContextMenu(*menu_, topLeft, *this);
}

void CountryPopUpButton::mouseDown(const plat::Event&) { open(); }

}  // namespace lumoro
