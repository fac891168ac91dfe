#pragma once
// A pop-up button: shows the chosen item's title; a click lists the items
// in a menu below it and the chosen one becomes the selection.

#include <string>
#include <vector>

#include "platform/ui/PushButton.h"

namespace lumoro {

class ChoicePopUp : public plat::PushButton {
public:
    explicit ChoicePopUp(plat::Rect frame);

    void addItemWithTitle(const std::string& title);
    const std::vector<std::string>& itemTitles() const { return items_; }
    // False (selection kept) when no item has that title.
    bool selectItemWithTitle(const std::string& title);
    void selectItemAtIndex(size_t index);
    long indexOfSelectedItem() const { return selected_; }
    // Empty when nothing is selected.
    std::string titleOfSelectedItem() const;

private:
    void popUp();
    std::vector<std::string> items_;
    long selected_ = -1;
};

}  // namespace lumoro
