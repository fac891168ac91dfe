/*
 * Shows the messages as a table inside a scroll view, keeps the row sizes in step with the width,
 * and runs one text selection across several messages. The messages come from host_, with row
 * numbers used as message indices. A change of width goes from setFrame to fixedResize, which
 * measures all messages and reloads, or during a live resize to liveResizeStep, which treats the
 * rows in sight until viewDidEndLiveResize measures the whole list. For a selection, mouseDown
 * keeps the anchor, mouseDragged gives the text cells their end points and hands the measured
 * ranges to SelectTextManager, and keyDown copies from there.
 */
#include "chat/ui/messagelist/MessagesTableView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "chat/ui/messagecells/MessageTableCellTextView.h"
#include "chat/ui/messagelist/SVMultipleSelectTextView.h"
#include "platform/core/Log.h"
#include "platform/ui/Event.h"

namespace lumoro {

MessagesTableView::MessagesTableView(plat::Rect frame) : plat::TableView(frame) {
    setIntercellSpacing({0, 0});
    SelectTextManager::addSelectManagerDelegate(this);
}

MessagesTableView::~MessagesTableView() {
    // The order key set by setViewController captures this, so it is withdrawn before the table
    // goes away.
    if (host_) SelectTextManager::setOrderKey(nullptr);
    SelectTextManager::removeSelectManagerDelegate(this);
    SelectTextManager::forgetResponder(this);
}

std::shared_ptr<MessagesTableView> MessagesTableView::make(plat::Rect frame) {
    using namespace plat::Autoresizing;
    auto scroll = OVScrollView::make(frame);
    auto table = std::make_shared<MessagesTableView>(plat::Rect{{0, 0}, frame.size});
    table->scrollView_ = scroll;
    scroll->setHasVerticalScroller(true);
    scroll->setAutoresizesSubviews(true);
    scroll->setAutoresizingMask(WidthSizable | HeightSizable);
    table->setAutoresizingMask(WidthSizable);
    scroll->setDocumentView(table);
    // The returned pointer points at the table but shares ownership of the scroll view, so whoever
    // holds the table also holds the scroll view around it.
    return std::shared_ptr<MessagesTableView>(scroll, table.get());
}

// The max keeps a table narrower than the inset from giving a negative width.
plat::Size MessagesTableView::containerSize() const { return {std::max(0.0, bounds().width() - kContentInset), 0}; }

// The pair is the first row and the number of rows, not the first and the last.
std::pair<size_t, size_t> MessagesTableView::visibleRows() {
    auto scroll = scrollView();
    if (!scroll || numberOfRows() == 0) return {0, 0};
    return rowsInRect(scroll->documentVisibleRect());
}

void MessagesTableView::setViewController(MessagesTableHost* host) {
    host_ = host;
    if (!host_) {
        SelectTextManager::setOrderKey(nullptr);
        return;
    }
    // Newest first in the list: older items have higher indices.
    SelectTextManager::setOrderKey([this](const MessageTableItem& item) -> int64_t {
        // The index is negated so that keys grow from old to new: the item at index 0 gets 0, the
        // one at index 5 gets -5 and comes before it in ascending order. An item the host does not
        // list falls back to its creation time.
        for (size_t i = 0; i < host_->messagesCount(); ++i)
            if (host_->objectAtIndex(i).get() == &item) return -int64_t(i);
        return item.createTime();
    });
}

MessageTableItemPtr MessagesTableView::itemByPosition(size_t index) const {
    if (!host_ || index >= host_->messagesCount()) return nullptr;
    return host_->objectAtIndex(index);
}

// Compares pointers, not contents; -1 covers a null item, no host and an item that has left the
// list.
long MessagesTableView::indexOfItem(const MessageTableItemPtr& item) const {
    if (!host_ || !item) return -1;
    for (size_t i = 0; i < host_->messagesCount(); ++i)
        if (host_->objectAtIndex(i) == item) return long(i);
    return -1;
}

// Null when the row has no view or its cell is not a text cell, so callers must check.
SVMultipleSelectTextView* MessagesTableView::textViewAtRow(size_t row) const {
    auto* cell = dynamic_cast<MessageTableCellTextView*>(viewAtRow(row));
    return cell ? cell->textView() : nullptr;
}

void MessagesTableView::clearSelection() {
    for (size_t row : shownRows())
        if (auto* text = textViewAtRow(row)) text->setSelectionRange({plat::TextRange::kNotFound, 0});
}

// ---- Width ----

void MessagesTableView::setFrame(const plat::Rect& frame) {
    plat::TableView::setFrame(frame);
    // Messages are measured by width alone, so a change of height or origin ends here.
    if (frame.size.width == oldSize_.width) return;
    oldSize_ = frame.size;
    if (!inLiveResize()) {
        fixedResize();
        return;
    }
    liveResizeStep();
}

void MessagesTableView::measureAll() {
    if (!host_) return;
    // The cast drops the fraction: 512.7 gives 512. The host hears of the width before the items
    // are measured against it.
    const int32_t width = int32_t(containerSize().width);
    host_->tableContainerWidthChanged(width);
    for (size_t i = 0; i < host_->messagesCount(); ++i) host_->objectAtIndex(i)->makeSizeByWidth(width);
}

void MessagesTableView::fixedResize() {
    // isLocked_ stops a second pass should reloading set the frame again from inside this one.
    if (isLocked_ || frame().width() == oldFixedSize_.width) return;
    oldFixedSize_ = frame().size;
    isLocked_ = true;
    measureAll();
    reloadData();
    isLocked_ = false;
}

// Only the rows in sight are measured, their heights changed in place and
// their text cells re-laid; the rest waits for the end of the resize.
void MessagesTableView::liveResizeStep() {
    auto scroll = scrollView();
    if (!scroll || !host_) return;
    const auto [first, count] = rowsInRect(scroll->contentView()->bounds());
    if (count == 0) return;
    const int32_t width = int32_t(containerSize().width);
    host_->tableContainerWidthChanged(width);
    std::set<size_t> rows;
    std::vector<MessageTableCellTextView*> cells;
    for (size_t row = first; row < first + count; ++row) {
        rows.insert(row);
        auto item = itemByPosition(row);
        if (!item) continue;
        const plat::Size before = item->viewSize();
        item->makeSizeByWidth(width);
        // A message whose size stays the same keeps its cell as it is, though its row is already
        // in the set whose heights are noted.
        if (item->viewSize() == before) continue;
        if (auto* cell = dynamic_cast<MessageTableCellTextView*>(viewAtRow(row))) cells.push_back(cell);
    }
    noteHeightOfRowsWithIndexesChanged(rows);
    for (auto* cell : cells) cell->resizeAndRedraw();
}

void MessagesTableView::viewDidEndLiveResize() {
    plat::TableView::viewDidEndLiveResize();
    measureAll();
    // Without this, a list fixed at 500, resized live to 600 and then set back to 500 would still
    // find 500 in oldFixedSize_, and fixedResize would skip the measuring.
    oldFixedSize_ = frame().size;
    reloadData();
}

// ---- Selection ----

long MessagesTableView::rowUnder(plat::Point p) {
    const long row = rowAtPoint(p);
    if (row >= 0) return row;
    auto scroll = scrollView();
    // When the table is exactly as high as the viewport, a point on no row counts as the last row,
    // so a press in the empty space still reaches a message.
    const bool fitsView = scroll && frame().height() == scroll->contentView()->bounds().height();
    if (p.y > 0 && fitsView && host_ && host_->messagesCount() > 0) return long(host_->messagesCount()) - 1;
    return -1;
}

void MessagesTableView::mouseDown(const plat::Event& e) {
    const plat::Point at = convertPointFromWindow(e.locationInWindow);
    const long row = rowUnder(at);
    // The item is kept rather than its row: mouseDragged looks the index up anew, so the start
    // stays on the same message even if its row number has changed.
    firstSelectItem_ = row >= 0 ? itemByPosition(size_t(row)) : nullptr;
    LUM_LOG_INFO("the message list took a press at %.0f,%.0f on row %ld of %zu", at.x, at.y, row,
                 host_ ? host_->messagesCount() : size_t(0));
    clearSelection();
    startSelectPosition_ = at;
    SelectTextManager::clear();
    SelectTextManager::becomeFirstResponder(window(), this);
}

void MessagesTableView::mouseDragged(const plat::Event& e) {
    SelectTextManager::clear();
    SelectTextManager::becomeFirstResponder(window(), this);
    plat::Point at = convertPointFromWindow(e.locationInWindow);
    // Clamped to the last point inside the table, so a drag beyond an edge still looks for a row
    // at that edge: with a width of 400, x stops at 399.
    at.x = std::clamp(at.x, 0.0, std::max(0.0, frame().width() - 1));
    at.y = std::clamp(at.y, 0.0, std::max(0.0, frame().height() - 1));
    const long row = rowUnder(at);
    currentSelectItem_ = row >= 0 ? itemByPosition(size_t(row)) : nullptr;
    long first = indexOfItem(firstSelectItem_);
    long last = indexOfItem(currentSelectItem_);
    if (first < 0 || last < 0) return;
    const bool reversed = last < first;
    if (reversed) std::swap(first, last);
    const bool several = first != last;
    constexpr double kTop = INT_MAX;
    for (long row = first; row <= last; ++row) {
        auto* text = textViewAtRow(size_t(row));
        if (!text || !text->item()) continue;
        const double width = text->frame().width();
        // The anchor is stored in the table's coordinates and the pointer comes in the window's,
        // so each is converted into this text's own.
        const plat::Point anchor = text->convertPoint(startSelectPosition_, this);
        const plat::Point pointer = text->convertPointFromWindow(e.locationInWindow);
        // The default pair takes in a whole message, from its bottom right to its top left.
        // Dragging from row 2 to row 5 gives rows 3 and 4 this pair, row 2 the stretch from the
        // anchor to its top, and row 5 the stretch from its bottom to the pointer.
        plat::Point start{width, 0};
        plat::Point current{1, kTop};
        if (!several) {
            start = anchor;
            current = pointer;
        } else if (row == first) {
            // Reversed, the pointer is in the first row and the anchor in the last: dragging from
            // row 5 to row 2 takes row 5 from the anchor to its bottom and row 2 from its top to
            // the pointer.
            start = reversed ? plat::Point{0, kTop} : anchor;
            current = reversed ? pointer : plat::Point{1, kTop};
        } else if (row == last) {
            start = reversed ? anchor : plat::Point{width, 0};
            current = reversed ? plat::Point{width, 0} : pointer;
        }
        text->startSelectPosition = start;
        text->currentSelectPosition = current;
        text->setNeedsDisplay(true);
        // The range as the next drawing paints it, known now: the copy may
        // come before that drawing.
        SelectTextManager::addRange(text->measureSelection(), text->item());
    }
}

void MessagesTableView::rightMouseDown(const plat::Event&) { SelectTextManager::clear(); }

void MessagesTableView::keyDown(const plat::Event& e) {
    const bool command = (e.modifierFlags & plat::ModifierFlag::Command) != 0;
    // Command+C goes on to the table like any other key when the manager does not respond to copy.
    if (command && e.keyCode == plat::KeyCode::C && SelectTextManager::instance().respondsToCopy()) {
        SelectTextManager::instance().copy();
        return;
    }
    plat::TableView::keyDown(e);
}

}  // namespace lumoro
