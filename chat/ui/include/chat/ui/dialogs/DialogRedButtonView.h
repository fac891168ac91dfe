#pragma once
// The red "Delete" button under the right end of a dialog row, uncovered
// when the row is swiped aside. A single click while it is enabled hands
// the row's dialog to the table's deletion; a double click does nothing.

#include <string>

#include "uikit/views/OVView.h"

namespace lumoro {

class DialogTableItemView;

class DialogRedButtonView : public OVView {
public:
    using OVView::OVView;
    void initialize() override;

    void drawRect(const plat::Rect& dirty) override;
    void mouseDown(const plat::Event& e) override;
    void mouseUp(const plat::Event& e) override;

    const std::string& label() const { return label_; }
    plat::Size size() const { return size_; }
    bool disable() const { return disable_; }
    void setDisable(bool disable) { disable_ = disable; }
    DialogTableItemView* itemView() const { return itemView_; }
    void setItemView(DialogTableItemView* view) { itemView_ = view; }

private:
    std::string label_;
    plat::Size size_;
    bool disable_ = false;
    DialogTableItemView* itemView_ = nullptr;
};

}  // namespace lumoro
