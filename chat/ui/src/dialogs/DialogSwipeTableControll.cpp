/*
 * Lets a row's content slide left to uncover a delete button lying beneath it. A press records
 * where the pointer and the content were, a drag moves the content from there, and the release
 * snaps it open or shut. The table remembers one open panel through setSwipeView, which is how a
 * press on one row can close the panel of another. Presses anywhere but on the button are taken by
 * the panel itself.
 */
#include "chat/ui/dialogs/DialogSwipeTableControll.h"

#include "chat/ui/dialogs/DialogRedButtonView.h"
#include "chat/ui/dialogs/DialogTableItemView.h"
#include "chat/ui/dialogs/DialogTableView.h"
#include "platform/ui/Event.h"

namespace lumoro {

DialogSwipeTableControll::DialogSwipeTableControll(plat::Rect frame, DialogTableItemView* itemView)
    : OVView(frame), itemView_(itemView) {}

void DialogSwipeTableControll::initialize() {
    using namespace plat::Autoresizing;
    const plat::Size size = frame().size;
    button_ = OVView::make<DialogRedButtonView>(plat::Rect{0, 0, 0, size.height});
    // The button is made with zero width and sizes itself to its label, so its place at the right
    // edge can be worked out only after it exists.
    button_->setFrameOrigin({size.width - button_->frame().size.width, 0});
    button_->setHidden(true);
    button_->setAutoresizingMask(MinXMargin);
    button_->setItemView(itemView_);
    addSubview(button_);
    container_ = OVView::make<OVView>(plat::Rect{0, 0, size.width, size.height});
    container_->setAutoresizingMask(WidthSizable | HeightSizable);
    // Added after the button so that the content covers it while the panel is closed.
    addSubview(container_);
}

void DialogSwipeTableControll::addContent(const plat::ViewPtr& view) { container_->addSubview(view); }

plat::View* DialogSwipeTableControll::hitTest(plat::Point p) {
    plat::View* hit = OVView::hitTest(p);
    if (!hit) return nullptr;
    if (hit == button_.get()) return hit;
    // The row's texts and pictures take no presses of their own.
    return this;
}

bool DialogSwipeTableControll::isOpen() const { return container_->frame().origin.x < 0; }

void DialogSwipeTableControll::setBackgroundColor(plat::Color color) {
    backgroundColor_ = color;
    // The container has a colour of its own only while it is moved. When closed it stays clear,
    // and the colour is just kept for the next move.
    if (container_->backgroundColor()) {
        container_->setBackgroundColor(color);
        container_->setNeedsDisplay(true);
    }
}

void DialogSwipeTableControll::setContainerPosition(plat::Point position) {
    container_->setFrameOrigin(position);
    const bool moved = position.x != 0;
    container_->setBackgroundColor(moved ? std::optional<plat::Color>(backgroundColor_) : std::nullopt);
    button_->setHidden(!moved);
    // Each move disables the button, so it ignores clicks during a drag. showButton and hideButton
    // enable it again, and must do so after calling this method.
    button_->setDisable(true);
    container_->setNeedsDisplay(true);
    setNeedsDisplay(true);
}

void DialogSwipeTableControll::showButton() {
    setContainerPosition({-button_->frame().size.width, 0});
    button_->setDisable(false);
    if (tableView_) tableView_->setSwipeView(this);
}

void DialogSwipeTableControll::hideButton() {
    setContainerPosition({0, 0});
    button_->setDisable(false);
}

// Closes the panel open on another row and tells whether it did. This panel being the open one
// does not count.
bool DialogSwipeTableControll::checkIsSwipe() {
    if (!tableView_) return false;
    DialogSwipeTableControll* open = tableView_->swipeView();
    if (!open || open == this) return false;
    tableView_->closeSwipe();
    return true;
}

void DialogSwipeTableControll::mouseDown(const plat::Event& e) {
    if (!itemView_ || !itemView_->isSwipePanelActive()) return OVView::mouseDown(e);
    startDragPoint_ = e.locationInWindow;
    startContainerPosition_ = container_->frame().origin;
    isClossed_ = checkIsSwipe();
    dragged_ = false;
    if (!tableView_) return;
    const OVRowItemPtr& item = itemView_->rowItem();
    if (!item) return;
    if (!tableView_->keepsSelectedRow(item)) tableView_->selectAsClick(item);
}

void DialogSwipeTableControll::mouseDragged(const plat::Event& e) {
    if (!itemView_ || !itemView_->isSwipePanelActive()) return OVView::mouseDragged(e);
    dragged_ = true;
    // The distance is taken from the press, not from the previous drag event. With a start at -74
    // and a pull of 100 to the right, the sum is 26, so dx is cut to 74 and the content stops at
    // 0.
    double dx = e.locationInWindow.x - startDragPoint_.x;
    // The content never moves right of its closed place.
    if (startContainerPosition_.x + dx >= 0) dx = -startContainerPosition_.x;
    setContainerPosition({startContainerPosition_.x + dx, 0});
}

void DialogSwipeTableControll::mouseUp(const plat::Event& e) {
    if (!itemView_ || !itemView_->isSwipePanelActive()) return;
    // A press that moved the content ends a drag, whatever the click count
    // the platform reports for it.
    if (!dragged_ && e.clickCount >= 1) {
        // If the press already closed another row's panel, the click has nothing left to close
        // through the table and only resets this one.
        if (!isClossed_ && tableView_ && tableView_->swipeView()) tableView_->closeSwipe();
        else hideButton();
        return;
    }
    const double x = container_->frame().origin.x;
    const double w = button_->frame().size.width;
    // Half the button's width decides. For a button 74 wide, -37 still closes and -38 opens.
    if (x >= -w / 2) {
        hideButton();
        // hideButton does not tell the table, so the record of the open panel is cleared here, and
        // only if it is this one.
        if (tableView_ && tableView_->swipeView() == this) tableView_->setSwipeView(nullptr);
    } else {
        showButton();
    }
}

}  // namespace lumoro
