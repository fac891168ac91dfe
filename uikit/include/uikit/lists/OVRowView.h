#pragma once
// The base of every row view: shows one row item with a selected and a
// hover state and a background colour per selection state.
#include "platform/ui/Color.h"
#include "uikit/lists/OVRowItem.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OVRowView : public OVView, public OVRowItemDelegate {
public:
    using OVView::OVView;
    ~OVRowView() override;
    void initialize() override;

    virtual void setItem(const OVRowItemPtr& item, bool selected);
    virtual void setHover(bool hover, bool redraw);
    // A reload that leaves this view in its row hands it `item`: whether
    // it must draw again. Yes by default; a view that draws only from its
    // own fields can say no when it keeps its item.
    virtual bool needsDisplayWhenReloadedWith(const OVRowItemPtr& item) const { return true; }
    void redrawRow() override { checkSelected(isSelected_); }
    void changeSelected(bool) override {}
    void checkSelected(bool) override {}
    void viewDidMoveToSuperview() override;
    void removeFromSuperview() override;

    bool isSelected() const { return isSelected_; }
    bool isHover() const { return isHover_; }
    const OVRowItemPtr& rowItem() const { return rowItem_; }
    uint64_t row() const { return row_; }
    void setRow(uint64_t row) { row_ = row; }
    plat::Color selectedBackgroundColor = plat::Color::rgb(1, 1, 1);
    plat::Color normalBackgroundColor = plat::Color::rgb(1, 1, 1);

protected:
    // Shows `item` from now on without drawing again: for a view whose item
    // was replaced by one that looks the same.
    void keepDrawingFor(const OVRowItemPtr& item);

private:
    bool isSelected_ = false;
    bool isHover_ = false;
    OVRowItemPtr rowItem_;
    uint64_t row_ = 0;
};

// A last-in first-out pool of views.
class OVFastQueue {
public:
    void push(plat::ViewPtr view) { queue_.push_back(std::move(view)); }
    plat::ViewPtr popElement() {
        if (queue_.empty()) return nullptr;
        auto view = queue_.back();
        queue_.pop_back();
        return view;
    }

private:
    std::vector<plat::ViewPtr> queue_;
};

}  // namespace lumoro
