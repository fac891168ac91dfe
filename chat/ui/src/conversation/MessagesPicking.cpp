/*
 * Turns presses and drags into picks, telling both the cell, which shows the pick, and the screen,
 * which keeps the list. A press leaves behind its value and the button's state, and a drag reads
 * them until the release. startingItem_ is the row whose press opened the selection state;
 * pressing it again with one message picked closes that state.
 */
#include "MessagesPicking.h"

#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/ui/messagecells/MessageTableCellContainerView.h"

namespace lumoro {

void MessagesPicking::pickPressed(MessageTableCellContainerView& cell) {
    auto screen = screen_.lock();
    if (!screen || !cell.item()) return;
    if (screen->state() != MessagesViewController::kStateSelection) {
        screen->setCellsEditButtonShow(true, true);
        cell.setEditable(true, true);
        selectionClick(*screen, cell);
        // Set after the click, so the opening press is not compared with the item it is about to
        // store.
        startingItem_ = cell.item();
        return;
    }
    selectionClick(*screen, cell);
}

void MessagesPicking::selectionClick(MessagesViewController& screen, MessageTableCellContainerView& cell) {
    const MessageTableItemPtr item = cell.item();
    // Counted before the flip below, while the list still holds the picks made by earlier presses.
    if (startingItem_.lock() == item && screen.selectedMessages().size() == 1) {
        screen.setCellsEditButtonShow(false, true);
        startingItem_.reset();
    }
    const bool selected = !item->isSelected();
    cell.setSelected(selected, true);
    screen.setSelectedMessage(item, selected);
    dragValue_ = selected;
    buttonDown_ = true;
}

void MessagesPicking::pickDragged(plat::Point inWindow) {
    auto screen = screen_.lock();
    if (!screen || !buttonDown_ || screen->state() != MessagesViewController::kStateSelection) return;
    const auto& table = screen->table();
    const long row = table->rowAtPoint(table->convertPointFromWindow(inWindow));
    // The sign is tested first, because a negative row cast to size_t would become a huge index.
    if (row < 0 || size_t(row) >= screen->messagesCount()) return;
    auto* cell = dynamic_cast<MessageTableCellContainerView*>(screen->cellForRow(size_t(row)));
    if (!cell || !cell->item()) return;
    cell->setSelected(dragValue_, true);
    screen->setSelectedMessage(cell->item(), dragValue_);
}

}  // namespace lumoro
