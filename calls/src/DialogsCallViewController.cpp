/*
 * Shows the call history in a table and keeps items_ beside it in the same order as the rows, so
 * an index found in one is valid in the other. make builds the screen, subscribes it to
 * notifications and starts the first load; each load empties both lists and refills them from the
 * loader's callback. Notifications then reload the list, move one conversation to the top or empty
 * the screen, and a landed picture redraws its single row.
 */
#include "calls/DialogsCallViewController.h"

#include "calls/CallHistoryRowView.h"
#include "calls/DialogsCallHistoryController.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "uikit/views/OVView.h"

namespace lumoro {

DialogsCallViewController::DialogsCallViewController(DialogsCallHistoryController& loader, plat::Rect frame,
                                                     CallHistoryListLinks links)
    : historyController_(loader), links_(std::move(links)), view_(OVView::make<OVView>(frame)) {
    tableView_ = OVTableView::make(plat::Rect(0, 0, frame.size.width, frame.size.height));
    auto container = tableView_->containerView();
    container->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    view_->addSubview(container);
    tableView_->setDelegate(this);
    tableView_->defaultAnimation = plat::RowAnimation::Fade;
}

// Subscribing and loading happen here and not in the constructor, because weak_from_this yields
// nothing until a shared_ptr owns the screen. The handlers hold weak pointers, so a subscription
// neither keeps the screen alive nor calls into one that is gone.
std::shared_ptr<DialogsCallViewController> DialogsCallViewController::make(DialogsCallHistoryController& loader,
                                                                           plat::Rect frame,
                                                                           CallHistoryListLinks links) {
    std::shared_ptr<DialogsCallViewController> screen(new DialogsCallViewController(loader, frame, std::move(links)));
    std::weak_ptr<DialogsCallViewController> weak = screen;
    Notification::addObserver(screen->busToken_, LOGOUT_EVENT, [weak](const NotificationEvent&) {
        if (auto me = weak.lock()) me->notificationLogout();
    });
    Notification::addObserver(screen->busToken_, WHATSUP_UPDATE, [weak](const NotificationEvent&) {
        if (auto me = weak.lock()) me->loadhistory(kPageSize);
    });
    Notification::addObserver(screen->busToken_, DIALOG_TO_TOP, [weak](const NotificationEvent& event) {
        auto me = weak.lock();
        auto dialog = event.userInfo ? event.userInfo->get<std::shared_ptr<TL_conversation>>("dialog") : nullptr;
        if (!me) return;
        if (!dialog || !*dialog) {
            LUM_LOG_WARN("a conversation to move up the call history came without its conversation");
            return;
        }
        me->move(0, *dialog);
    });
    loader.setPictureLanded([weak](int32_t rowId) {
        if (auto me = weak.lock()) me->redrawRowOf(rowId);
    });
    screen->loadhistory(kPageSize);
    return screen;
}

void DialogsCallViewController::redrawRowOf(int32_t rowId) {
    // The probe carries just the record ID for hashOf to work from. A picture may land after a
    // reload has dropped its row; the lookup then finds nothing and no row is redrawn.
    CallHistoryItem landed;
    landed.record.ID = rowId;
    if (auto row = tableView_->itemByHash(CallHistoryRowItem::hashOf(landed))) row->redrawRow();
}

DialogsCallViewController::~DialogsCallViewController() {
    Notification::removeObserver(busToken_.get());
    // The table was given a bare this as its delegate, so the link has to be cut before the object
    // goes away.
    tableView_->setDelegate(nullptr);
}

void DialogsCallViewController::loadhistory(int32_t limit) {
    // Clearing first makes items_.size() zero, so the offset passed below is 0 and the answer
    // replaces the list instead of adding to it.
    removeAllItems();
    std::weak_ptr<DialogsCallViewController> weak = weak_from_this();
    historyController_.next(static_cast<int32_t>(items_.size()), limit,
                            [weak](const std::vector<CallHistoryItem>& items) {
                                if (auto me = weak.lock()) me->insertAll(items);
                            });
}

// While a modal view is active, the row's item goes to that view and the selection is refused, so
// the click does not count as opening the conversation.
bool DialogsCallViewController::selectionWillChange(int64_t, const OVRowItemPtr& item) {
    if (!links_.isModalViewActive || !links_.isModalViewActive()) return true;
    auto row = std::dynamic_pointer_cast<CallHistoryRowItem>(item);
    if (row && links_.modalViewSendAction) links_.modalViewSendAction(row->item());
    return false;
}

void DialogsCallViewController::selectionDidChange(int64_t, const OVRowItemPtr& item) {
    auto row = std::dynamic_pointer_cast<CallHistoryRowItem>(item);
    if (!row) return;
    LUM_LOG_INFO("call history row of %s selected", row->item().getRecordPhoneNumber().c_str());
    if (links_.open) links_.open(row->item());
    else LUM_LOG_INFO("the call history row opens nothing: no link to the conversations");
}

void DialogsCallViewController::move(size_t position, const std::shared_ptr<TL_conversation>& dialog) {
    const size_t count = tableView_->count();
    // A position past the end becomes the last row: with 5 rows, 9 becomes 4. An empty table gives
    // 0, because count - 1 would wrap round in an unsigned size_t.
    if (position != 0 && position >= count) position = count == 0 ? 0 : count - 1;
    CallHistoryItem moved;
    moved.record.ID = 0;
    moved.conversation = dialog;
    if (auto found = tableView_->itemByHash(CallHistoryRowItem::hashOf(moved))) {
        const size_t from = tableView_->positionOfItem(found.get());
        tableView_->moveItem(from, position, true);
        // items_ repeats the table's move. The copy is taken before erase destroys the element,
        // and position counts the rows with the moved one already taken out: moving 2 to 0 turns
        // A, B, C into C, A, B.
        CallHistoryItem kept = items_[from];
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(from));
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), std::move(kept));
    } else {
        tableView_->insert(std::make_shared<CallHistoryRowItem>(moved), position, true);
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), moved);
    }
    LUM_LOG_INFO("a conversation is moved to row %zu of the call history", position);
}

void DialogsCallViewController::notificationLogout() {
    historyController_.drop();
    removeAllItems();
}

void DialogsCallViewController::removeAllItems() {
    tableView_->removeAllItems(true);
    items_.clear();
}

void DialogsCallViewController::insertAll(const std::vector<CallHistoryItem>& items) {
    std::vector<OVRowItemPtr> rows;
    rows.reserve(items.size());
    for (const auto& item : items) rows.push_back(std::make_shared<CallHistoryRowItem>(item));
    // The rows of a load go in with the default animation set to None; the saved value is put back
    // for later changes.
    const uint64_t animation = tableView_->defaultAnimation;
    tableView_->defaultAnimation = plat::RowAnimation::None;
    tableView_->insert(rows, tableView_->count(), true);
    tableView_->defaultAnimation = animation;
    items_.insert(items_.end(), items.begin(), items.end());
}

std::shared_ptr<OVRowView> DialogsCallViewController::viewForRow(uint64_t, const OVRowItemPtr&) {
    return tableView_->cacheViewForClass<CallHistoryRowView>(
        CallHistoryRowView::kIdentifier, plat::Size{view_->frame().size.width, kRowHeight});
}

std::vector<std::pair<std::string, std::string>> DialogsCallViewController::rowTexts() const {
    std::vector<std::pair<std::string, std::string>> texts;
    // This dereferences the conversation, so an item must have one: loadlocal sets it on each row
    // it hands over, and the DIALOG_TO_TOP handler turns a null one away before move.
    for (const auto& item : items_)
        texts.emplace_back(callHistoryPartyText(item), item.conversation->content);
    return texts;
}

}  // namespace lumoro
