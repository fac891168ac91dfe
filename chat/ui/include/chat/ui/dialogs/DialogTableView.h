#pragma once
// The left column's list table: the kit's table without a visible scroller,
// with hover on, knowing the one swipe panel of its rows that is open, and
// the hooks its rows call: deleting a row's dialog and whether a press on
// the selected row keeps it as it is.

#include <functional>
#include <memory>

#include "schema/Schema.h"
#include "uikit/lists/OVTableView.h"

namespace lumoro {

class DialogSwipeTableControll;

class DialogTableView : public OVTableView {
public:
    using OVTableView::OVTableView;
    // The table in its scroll view, set up; the pointer keeps both.
    static std::shared_ptr<DialogTableView> make(plat::Rect frame);

    DialogSwipeTableControll* swipeView() const { return swipeView_.lock().get(); }
    void setSwipeView(DialogSwipeTableControll* swipe);
    // Closes the open swipe panel, if any.
    void closeSwipe();

    // Selects the item's row alone as a click does (the delegate may refuse).
    void selectAsClick(const OVRowItemPtr& item);

    void selectionDidChange(plat::TableView& table) override;
    void mouseDown(const plat::Event& e) override;
    void keyDown(const plat::Event& e) override;
    bool canSelectItem() const { return true; }
    // Tab reaches the list: its arrows move the highlight, Return opens it.
    bool acceptsFirstResponder() const override { return true; }
    // The end of a live resize (the window's or the column's) hands the
    // list's size on once.
    void viewDidEndLiveResize() override;

    // What the Delete button of a row asks for.
    std::function<void(const std::shared_ptr<TL_conversation>&)> deleteDialog = [](const auto&) {};
    // True when a press on the row leaves it as it is: the conversation
    // screen shows its conversation and no picker waits.
    std::function<bool(const OVRowItemPtr&)> keepsSelectedRow = [](const OVRowItemPtr&) { return false; };
    // Return on the list (its highlighted row, or none).
    std::function<void(const OVRowItemPtr&)> returnPressed = [](const OVRowItemPtr&) {};
    // Where the list's size goes after a live resize.
    std::function<void(plat::Size)> columnResized = [](plat::Size) {};

private:
    std::weak_ptr<DialogSwipeTableControll> swipeView_;
};

}  // namespace lumoro
