/*
 * Keeps the table of dialogs to one remembered swiped-open row, held weakly, and closes it when
 * the list scrolls, the selection changes or a key is pressed. Return goes to the returnPressed
 * callback, and the end of a live resize to columnResized; both are set by the table's owner.
 * selectAsClick lets code take the road of a click, with the delegate asked first.
 */
#include "chat/ui/dialogs/DialogTableView.h"

#include "chat/ui/dialogs/DialogSwipeTableControll.h"

namespace lumoro {

std::shared_ptr<DialogTableView> DialogTableView::make(plat::Rect frame) {
    auto table = OVTableView::makeAs<DialogTableView>(frame);
    table->scrollView()->setIsHideVerticalScroller(true);
    table->setHoverCells(true);
    std::weak_ptr<DialogTableView> weak = table;
    table->scrollView()->contentView()->addBoundsObserver([weak] {
        if (auto self = weak.lock()) self->closeSwipe();
    });
    return table;
}

void DialogTableView::setSwipeView(DialogSwipeTableControll* swipe) {
    if (!swipe) {
        swipeView_.reset();
        return;
    }
    swipeView_ = std::static_pointer_cast<DialogSwipeTableControll>(swipe->shared_from_this());
}

void DialogTableView::closeSwipe() {
    if (auto open = swipeView_.lock()) {
        // Forgotten before hideButton runs, so a call back into closeSwipe from there finds
        // nothing to close.
        swipeView_.reset();
        open->hideButton();
    }
}

void DialogTableView::selectAsClick(const OVRowItemPtr& item) {
    closeSwipe();
    const size_t position = positionOfItem(item.get());
    if (position == kNotFound || !ovDelegate()) return;
    const auto row = static_cast<int64_t>(position);
    // Both questions come before the highlight moves: a refusal leaves the old selection in place.
    if (!ovDelegate()->isSelectable(row, item) || !ovDelegate()->selectionWillChange(row, item)) return;
    if (setSelectedObject(item)) ovDelegate()->selectionDidChange(row, item);
}

void DialogTableView::selectionDidChange(plat::TableView& table) {
    closeSwipe();
    OVTableView::selectionDidChange(table);
}

void DialogTableView::mouseDown(const plat::Event& e) {
    OVTableView::mouseDown(e);
    setCurrent(this);
}

void DialogTableView::viewDidEndLiveResize() {
    OVTableView::viewDidEndLiveResize();
    if (auto scroll = scrollView()) columnResized(scroll->frame().size);
}

void DialogTableView::keyDown(const plat::Event& e) {
    closeSwipe();
    if (e.keyCode == plat::KeyCode::Return || e.keyCode == plat::KeyCode::KeypadEnter) return returnPressed(selectedItem());
    OVTableView::keyDown(e);
}

}  // namespace lumoro
