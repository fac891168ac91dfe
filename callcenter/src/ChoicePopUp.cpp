/*
 * A push button that opens a context menu of titles and shows the chosen one as its own title. The
 * menu is built anew at each opening from items_ and selected_, so its check mark follows the
 * current choice.
 */
#include "callcenter/ChoicePopUp.h"

#include "platform/ui/Menu.h"

namespace lumoro {

ChoicePopUp::ChoicePopUp(plat::Rect frame) : plat::PushButton(frame) {
    setAction([this] { popUp(); });
}

void ChoicePopUp::addItemWithTitle(const std::string& title) {
    items_.push_back(title);
    // A negative selected_ means no choice yet, so the first title added becomes the choice.
    if (selected_ < 0) selectItemAtIndex(0);
}

// With equal titles the first one wins. Without a match the selection stays as it was and the
// result is false.
bool ChoicePopUp::selectItemWithTitle(const std::string& title) {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == title) {
            selectItemAtIndex(i);
            return true;
        }
    return false;
}

void ChoicePopUp::selectItemAtIndex(size_t index) {
    if (index >= items_.size()) return;
    selected_ = long(index);
    setTitle(items_[index] + "  \xE2\x96\xBE");
}

std::string ChoicePopUp::titleOfSelectedItem() const {
    return selected_ < 0 ? std::string() : items_[size_t(selected_)];
}

void ChoicePopUp::popUp() {
    auto menu = plat::Menu::make();
    for (size_t i = 0; i < items_.size(); ++i) {
        auto item = plat::MenuItem::make(items_[i], [this, i](std::any) { selectItemAtIndex(i); });
        item->setState(long(i) == selected_ ? plat::MenuItem::State::On : plat::MenuItem::State::Off);
        menu->addItem(item);
    }
    plat::Menu::popUpContextMenu(*menu, convertPointToWindow({0, 0}), *this);
}

}  // namespace lumoro
