// History paging: pages from the history loader inserted without moving
// what the user sees, the first page around the unread mark or a jumped-to
// message, the service path's stored batches, building items, the one
// insertion routine and the author-header rule.
#include <cassert>

#include "MessagesScreenLink.h"
#include "StoredMessageStates.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "chat/store/HistoryFilter.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "chat/ui/messagelist/MessageTableItemTyping.h"
#include "chat/ui/messagelist/MessageTableItemUnreadMark.h"
#include "conference/lumConference.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "store/OlderMessagePages.h"
#include "store/sqlBase.h"
#include "uikit/animation/StageQueue.h"

namespace lumoro {

// The place of the service path's reading: the oldest stored row read so
// far. Touched only on the stage queue, one per opening.
struct MessagesViewController::StoredBatch {
    // Stays empty until a batch has returned rows; until then the reader asks for batches by
    // number instead of by position.
    std::optional<std::tuple<int64_t, int32_t, int32_t>> oldest;  // time, type, row id
};

namespace {
// The stored states of an own one-to-one message that the list shows.

// One stored message of a batch: its content, row and state (0 for a group's).
struct StoredContent {
    std::string content;
    // Stays 0 for a group's rows, and messageTableItemsFromMessages1 then sets no stored row id on
    // the item.
    int32_t rowId = 0;
    int32_t state = 0;
};

// True when reading stopped part way: with top_message 50, last_marked_message 42 and unread_count
// 8, the first page starts around the mark. A last_marked_message of 0 means there is no mark to
// start from, and the newest messages are loaded instead.
bool hasReadMarkShortOfTop(const TL_conversation& c) {
    return c.top_message != c.last_marked_message && c.last_marked_message != 0 && c.unread_count > 0;
}
}  // namespace

sqlBase& MessagesViewController::store() const { return links_.store ? *links_.store : sqlBase::shareMyDdataBase(); }

// Offset 0 is the newest end, because messages_ runs from newest to oldest; the value grows
// towards older messages. Without a scroll view it reads as 0.
double MessagesViewController::offsetY() const {
    auto scroll = scrollView();
    return scroll ? scroll->documentOffset().y : 0;
}

MessageTableItem* MessagesViewController::asItem(const HistoryItemPtr& item) const {
    return dynamic_cast<MessageTableItem*>(item.get());
}

// ---- A. Filter ----

void MessagesViewController::setHistoryFilter(const HistoryFilterClass& filter, bool force) {
    assert(plat::isMainThread() && "MessagesViewController");
    auto current = historyController_ ? historyController_->filter() : nullptr;
    // Filter kinds are compared by address, so choosing the current kind again keeps the loaded
    // list. With force set, the list is flushed and loaded afresh even then.
    if (current && &current->kind() == &filter && !force) return;
    setIgnoredCount(0);
    if (historyController_) historyController_->setFilter(filter.make(historyController_));
    flushMessages();
    loadhistory(0, true, false, true);
    setState(&filter == &HistoryFilter::filterClass() ? kStateNormal : kStateFiltered);
}

// ---- B. Requesting a page ----

void MessagesViewController::loadhistory(int32_t jump, bool, bool prev, bool isFirst) {
    // A call made while the loader is busy, or while an insertion holds locked_, is dropped and
    // not queued, so the caller gets no page and no callback.
    if (!dialog_ || !historyController_ || historyController_->isProccessing() || locked_) return;
    auto loader = historyController_;
    auto conversation = loader->conversation();
    // prev set means towards newer messages. A first load is turned that way when the read mark
    // lies short of the top, even if the caller passed false; its older half is fetched afterwards
    // by handleFirstPage.
    const bool effectivePrev = prev || (isFirst && conversation && hasReadMarkShortOfTop(*conversation));
    // A first load that is not turned towards newer messages starts at the newest end, so nothing
    // newer is left to fetch. jumpToLastMessages reads this state to decide whether scrolling
    // alone is enough.
    if (isFirst && !effectivePrev) loader->setPrevState(ChatHistoryController::kDone);
    uint64_t limit = kLaterPageLimit;
    if (isFirst) {
        auto scroll = scrollView();
        // One message per 30 points of document height, rounded down: a height of 610 gives 20. An
        // empty document or a missing scroll view gives 0, which is raised to 1 so that the
        // request still asks for something.
        limit = scroll ? uint64_t(std::trunc(scroll->documentSize().height / 30)) : 0;
        if (limit == 0) limit = 1;
    }
    loader->setSelectLimit(limit);
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    // The serial and the loader pointer are captured together and compared in the handler. An
    // answer that belongs to an earlier opening, or to a loader replaced by jumpToLastMessages, is
    // then ignored instead of being mixed into the current list.
    const uint64_t serial = openingSerial_;
    loader->request(!effectivePrev, true, isFirst,
                    [weak, serial, loader, jump, effectivePrev, isFirst](const HistoryItems& page, HistoryRange) {
                        auto self = weak.lock();
                        if (!self || self->openingSerial_ != serial || self->historyController_ != loader) return;
                        // For a jump, a newer side that has moved on to kRemote takes the older
                        // side there too, before the older half is requested.
                        if (jump != 0 && effectivePrev && loader->prevState() == ChatHistoryController::kRemote)
                            loader->setNextState(ChatHistoryController::kRemote);
                        // The newer half is not shown yet. It is handed on until the older half
                        // has arrived, so both go into the table in one insertion, with the mark
                        // between them.
                        if (isFirst && effectivePrev) {
                            self->handleFirstPage(page, jump, effectivePrev);
                            return;
                        }
                        // Newer messages go to the front of the list and older ones to its end.
                        // Position 0 later becomes 1 in clampPosition, which leaves the typing row
                        // in front.
                        const int64_t position = effectivePrev ? 0 : int64_t(self->messages_.size());
                        self->messagesLoadedTryToInsert(page, position, !effectivePrev);
                        self->afterPage(page, isFirst);
                    });
}

// The one-shot hook of the next table update (a forward waiting for its target).
void MessagesViewController::runDidUpdatedTable() {
    if (!didUpdatedTable_) return;
    // The hook is moved out and the member cleared before the call, so a hook that leads back here
    // does not run twice, and one that installs a new hook does not have it wiped.
    auto hook = std::move(didUpdatedTable_);
    didUpdatedTable_ = nullptr;
    hook();
}

void MessagesViewController::afterPage(const HistoryItems& page, bool) {
    runDidUpdatedTable();
    if (historyController_ && page.size() < size_t(historyController_->selectLimit())) loadhistory(0, true, false, false);
}

// ---- C. Around the unread mark or a jump ----

void MessagesViewController::handleFirstPage(const HistoryItems& newer, int32_t jump, bool) {
    auto loader = historyController_;
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    const uint64_t serial = openingSerial_;
    // The first request still holds the loader's busy flag until its
    // handler returns; the older half is asked for once it has.
    plat::dispatchMain([weak, serial, loader, newer, jump] {
        // The conversation may have been closed or reopened between the two queue turns, so the
        // same checks are made here and once more when the older half arrives.
        auto self = weak.lock();
        if (!self || self->openingSerial_ != serial || self->historyController_ != loader) return;
        loader->request(true, true, true, [weak, serial, loader, newer, jump](const HistoryItems& older, HistoryRange) {
            auto screen = weak.lock();
            if (!screen || screen->openingSerial_ != serial || screen->historyController_ != loader) return;
            screen->handleFirstPageOlder(newer, older, jump);
        });
    });
}

void MessagesViewController::handleFirstPageOlder(const HistoryItems& newer, const HistoryItems& older, int32_t jump) {
    isMarkIsset_ = true;
    updateScrollBtn();
    auto conversation = historyController_->conversation();
    auto mark = std::make_shared<MessageTableItemUnreadMark>(conversation ? conversation->unread_count : 0);
    auto filter = historyController_->filter();
    const bool plain = !filter || &filter->kind() == &HistoryFilter::filterClass();
    HistoryItems combined = newer;
    // The mark is placed after the newer half, which is its older side. With a typing row and 3
    // newer messages, these take rows 1 to 3, the mark row 4 and the older half starts at row 5.
    // There is no mark for a jump, under a filter, or when nothing newer was loaded.
    if (jump == 0 && plain && !newer.empty()) combined.push_back(mark);
    combined.insert(combined.end(), older.begin(), older.end());
    messagesLoadedTryToInsert(combined, 0, false);

    MessageTableItemPtr target = jump != 0 ? findMessageItemById(jump) : nullptr;
    // The mark becomes the target if it is really in the list; otherwise target stays null and no
    // scrolling is done here.
    if (jump == 0 && indexOfObject(mark.get()) != size_t(-1)) target = mark;
    // A jumped-to message is centred, while the unread mark is placed at the far edge of the
    // visible area with the newer messages before it.
    if (target) scrollToRect(table_->rectOfRow(indexOfObject(target.get())), jump != 0);
    if (jump != 0 && target) highlightItem(target);
    runDidUpdatedTable();
    if (older.size() < size_t(historyController_->selectLimit())) loadhistory(0, true, false, false);
}

// Only the jumped-to item is marked, once the table holds its row; the
// mark follows the item, not a reused cell.
void MessagesViewController::highlightItem(const MessageTableItemPtr& target) {
    // Held weakly and checked again in the queued block: if another item is highlighted before the
    // block runs, the earlier request finds a different target and gives up.
    searchHighlighted_ = target;
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    plat::dispatchMain([weak, target] {
        auto self = weak.lock();
        if (!self || self->searchHighlighted_.lock() != target) return;
        // The row is looked up again at this point, since insertions or deletions may have shifted
        // or removed the item since the block was queued.
        const size_t row = self->indexOfObject(target.get());
        if (row == size_t(-1)) return;
        // A slide to the newest end (a batch just filed) gives way.
        if (auto scroll = self->scrollView(); scroll && scroll->isAnimating())
            scroll->scrollAnimation().stopAnimationWithScrollToTarget(false);
        // The scroll comes before the cells are touched, so that the target's row is in view when
        // its cell is asked for. If there is still no cell, the item keeps its place in
        // searchHighlighted_ but no cell is marked here.
        self->scrollToRect(self->table_->rectOfRow(row), true);
        for (size_t r = 0; r < self->messages_.size(); ++r)
            if (auto* other = dynamic_cast<MessageTableCellContainerView*>(self->cellForRow(r))) other->stopSearchSelection();
        auto* cell = dynamic_cast<MessageTableCellContainerView*>(self->cellForRow(row));
        if (!cell) return;
        cell->searchSelection();
        LUM_LOG_INFO("the conversation shows its row %zu highlighted (stored row %d)", row, target->storedRowId());
    });
}

// ---- D. Inserting a page ----

void MessagesViewController::messagesLoadedTryToInsert(const HistoryItems& items, int64_t pos, bool next) {
    // Puts a page into messages_ and then tells the table, keeping the two in step. next is true
    // for older messages, which are added past what is on screen and need no scroll correction. An
    // empty page still runs didUpdateTable, but never takes the lock.
    assert(plat::isMainThread() && "MessagesViewController");
    if (items.empty()) {
        didUpdateTable();
        return;
    }
    // Makes loadhistory refuse new requests until the table matches messages_ again. It is
    // released after didUpdateTable, so a loadhistory call reached from there is dropped too.
    locked_ = true;
    // With no rows, or one such as the typing row alone, there is no reading position to keep, so
    // the whole table is reloaded.
    if (messages_.size() < 2) {
        insertMessageTableItemsToList(items, pos, false);
        table_->reloadData();
    } else {
        auto scroll = scrollView();
        // Height and offset have to be read before the rows go in, because the difference in
        // height is what the view must move by.
        const double oldHeight = scroll->documentSize().height;
        const double oldOffset = scroll->documentOffset().y;
        const HistoryRange range = insertMessageTableItemsToList(items, pos, false);
        table_->beginUpdates();
        table_->insertRows(range.location, range.length, plat::RowAnimation::None);
        table_->endUpdates();
        if (!next) {
            const double newHeight = scroll->documentSize().height;
            // Rows added at the newest end push the visible ones away from offset 0. With an old
            // height of 1000, an offset of 200 and a new height of 1300, the view moves to 500 and
            // shows the same messages as before.
            scroll->scrollToPoint({0, newHeight - oldHeight + oldOffset}, false);
        }
    }
    didUpdateTable();
    locked_ = false;
}

// ---- E. Stored service batches ----

void MessagesViewController::addScrollEvent() {
    if (!scrollView()) return;
    // The flag is raised on every call, but the observer is installed once. Calling this after
    // removeScrollEvent therefore resumes the existing observer and does not add a second one that
    // would handle each scroll twice.
    scrollObserved_ = true;
    if (scrollObserverInstalled_) return;
    scrollObserverInstalled_ = true;
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    scrollView()->contentView()->addBoundsObserver([weak] {
        if (auto self = weak.lock(); self && self->scrollObserved_) self->scrollViewDocumentOffsetChanged();
    });
}

// The clip view keeps its observers; the flag stops this one.
void MessagesViewController::removeScrollEvent() { scrollObserved_ = false; }

// Scrolling near the oldest end reads the next batch. (The kit's
// isNeedUpdateTop measures from offset 0, which here is the newest end.)
void MessagesViewController::scrollViewDocumentOffsetChanged() {
    updateScrollBtn();
    auto scroll = scrollView();
    // While a batch is in flight, further scroll events ask for nothing; batchFiled calls this
    // method again once the count is back to 0. A dialog whose wType is 0 does not page from here.
    if (!scroll || chatHistoryIsFull_ || batchesInFlight_ > 0 || !dialog_ || dialog_->wType == 0) return;
    // What remains beyond the visible area on the older side: a height of 2000, an offset of 1500
    // and a visible height of 400 leave 100.
    const double toOldestEnd = scroll->documentSize().height - (offsetY() + scroll->documentVisibleRect().height());
    if (toOldestEnd <= kNearEnd) loadMoreHistory();
}

void MessagesViewController::getNextBatchRecords() {
    if (!dialog_) return;
    sqlBase& local = store();
    const bool group = mConference_ != nullptr;
    const std::string groupUuid = group ? mConference_->groupUuid.value_or("") : std::string();
    const std::string localUuid = dialog_->mLocalUUID, remoteUuid = dialog_->mRemoteUUID;
    // Counted afresh for every batch, so messages stored since the last one are included in the
    // test for the end.
    mRecordCount_ = group ? local.getGroupMessageCount(groupUuid) : local.getMessageGroupMessageCount(localUuid, remoteUuid);
    // If kBatchSize were 20, 45 stored messages would give batches 0, 1 and 2, and the fourth call
    // would find 45 < 60 and stop. With exactly 40, batch 2 is still read and comes back empty
    // before 40 < 60 ends it. Batch 0 is read even when nothing is stored.
    if (mRecordCount_ < mCurrentBatch_ * kBatchSize) {
        if (!chatHistoryIsFull_) LUM_LOG_INFO("all %d stored messages of the conversation are read", mRecordCount_);
        chatHistoryIsFull_ = true;
        return;
    }
    // A new reading gets its own cursor. Work still queued for an earlier one holds the old cursor
    // through its shared pointer and cannot move this one.
    if (mCurrentBatch_ == 0 || !cursor_) cursor_ = std::make_shared<StoredBatch>();
    const int32_t batch = mCurrentBatch_++;
    // Raised on the main side before the work is queued, and lowered in batchFiled. Every way out
    // of the block below has to lead to finished, or paging by scrolling stays blocked.
    ++batchesInFlight_;
    auto cursor = cursor_;
    auto loader = historyController_;
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    // The store is captured by reference and must outlive the queued work. The uuids are copied,
    // so the block does not touch dialog_ or mConference_, which may have changed by the time it
    // runs.
    stageQueue()->async([weak, &local, group, groupUuid, localUuid, remoteUuid, batch, cursor, loader] {
        std::vector<StoredContent> contents;
        if (group) {
            // After the first rows, reading goes on from the oldest row seen and not by batch
            // number. A message stored between two batches would shift numbered batches by one and
            // bring back a row already shown.
            auto rows = cursor->oldest
                            ? getGroupMessageBatchBefore(local, groupUuid, std::get<0>(*cursor->oldest),
                                                               std::get<2>(*cursor->oldest), kBatchSize)
                            : local.getGroupMessageBatch(groupUuid, batch, kBatchSize);
            // Rows come oldest first, so the front one is where the next batch must end. An empty
            // result leaves the cursor where it was.
            if (!rows.empty()) cursor->oldest = std::make_tuple(int64_t{rows.front().createTime}, rows.front().msgType, rows.front().ID);
            for (auto& row : rows) contents.push_back({std::move(row.content), 0, 0});
        } else {
            auto rows = cursor->oldest
                            ? getMessageGroupBefore(local, localUuid, remoteUuid, std::get<0>(*cursor->oldest),
                                                          std::get<1>(*cursor->oldest), std::get<2>(*cursor->oldest), kBatchSize)
                            : local.getMessageGroup(localUuid, remoteUuid, batch, kBatchSize);
            // The type is part of the position here because the one-to-one query takes time, type
            // and row id together; the group query uses time and row id.
            if (!rows.empty()) cursor->oldest = std::make_tuple(rows.front().createTime, rows.front().msgType, rows.front().ID);
            for (auto& row : rows) contents.push_back({std::move(row.content), row.ID, row.msgState});
        }
        std::vector<lumMessage> messages;
        // Points into contents, which must not grow or be reordered from here on. That is why all
        // rows are collected before any is parsed.
        std::map<int32_t, StoredContent*> ownRows;
        for (auto& stored : contents) {
            auto message = lumMessage::parseMessage(stored.content);
            if (!message) {
                LUM_LOG_INFO("a stored message that does not read was skipped (%zu bytes)", stored.content.size());
                continue;
            }
            // Carries the row id through parsing, so that the item built from the message can be
            // matched to its stored row further down.
            message->ID = stored.rowId;
            messages.push_back(std::move(*message));
            if (stored.state == kStoredWaiting || stored.state == kStoredFailed) ownRows[stored.rowId] = &stored;
        }
        auto self = weak.lock();
        // Takes the controller weakly again because it runs later: a screen closed in the meantime
        // is simply not told.
        auto finished = [weak] {
            if (auto screen = weak.lock()) screen->batchFiled();
        };
        // With nothing to show, the loader is bypassed, but finished must still run on the main
        // queue to lower the in-flight count.
        if (!self || messages.empty()) {
            plat::dispatchMain(finished);
            return;
        }
        // The items come back newest first, the reverse of the rows, and so match the order of
        // messages_.
        HistoryItems items = self->messageTableItemsFromMessages1(messages);
        if (!ownRows.empty()) {
            const auto refused = std::count_if(ownRows.begin(), ownRows.end(),
                                               [](const auto& row) { return row.second->state == kStoredFailed; });
            LUM_LOG_INFO("the stored batch shows %ld own messages waiting for the service and %ld refused",
                         long(ownRows.size()) - long(refused), long(refused));
        }
        for (const auto& entry : items) {
            auto item = std::dynamic_pointer_cast<MessageTableItem>(entry);
            // Items are matched by stored row id and not by index, since messages without a kind
            // of row were left out and the two lists may differ in length.
            const auto own = item ? ownRows.find(item->storedRowId()) : ownRows.end();
            if (own == ownRows.end()) continue;
            // An own text still waiting for its answer, or one the service
            // refused, shows so (the refused one offers to be sent again).
            item->setSentJson(own->second->content);
            item->setDelivery(own->second->state == kStoredFailed ? MessageTableItem::Delivery::Failed
                                                                  : MessageTableItem::Delivery::Sending);
        }
        // The batch goes to the loader captured when it was requested, not to the one the
        // controller holds by now.
        loader->addItems1(items, nullptr, finished, nullptr);
    });
}

void MessagesViewController::batchFiled() {
    // Does not go below 0, even if a batch reports in after the count has already been brought
    // down.
    if (batchesInFlight_ > 0) --batchesInFlight_;
    // A service conversation's table is updated by its stored batches.
    if (batchesInFlight_ == 0) runDidUpdatedTable();
    // While a jump is pending, its search decides whether another batch is read, and the scroll
    // position is not consulted.
    if (serviceJump_ != 0 && batchesInFlight_ == 0) {
        findServiceJump();
        return;
    }
    // A batch that left the list short of the oldest end reads the next one.
    if (batchesInFlight_ == 0) scrollViewDocumentOffsetChanged();
}

// Batches are read until the stored row of the jump is in the list; it is
// then centred and highlighted.
void MessagesViewController::findServiceJump() {
    MessageTableItemPtr target;
    for (const auto& item : messages_)
        if (item->storedRowId() == serviceJump_) target = item;
    if (!target) {
        if (!chatHistoryIsFull_) getNextBatchRecords();
        // Checked again and not in an else, because getNextBatchRecords may itself have just found
        // the end. If it queued a batch instead, batchFiled leads back here when that batch is in,
        // and the jump stays pending.
        if (chatHistoryIsFull_ && batchesInFlight_ == 0) {
            LUM_LOG_INFO("the stored message %d to jump to is not in the conversation", serviceJump_);
            serviceJump_ = 0;
        }
        return;
    }
    // Cleared before highlighting, so that later batches go back to paging by scroll position.
    serviceJump_ = 0;
    highlightItem(target);
}

// ---- F. Items ----

HistoryItems MessagesViewController::messageTableItemsFromMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages) {
    // Each item is put in front of the ones before it, which turns messages a, b, c into items c,
    // b, a. Objects that yield no item are skipped.
    HistoryItems items;
    const int32_t width = containerWidth_;
    for (const auto& message : messages) {
        auto item = MessageTableItem::messageItemFromObject(message);
        if (!item) continue;
        item->makeSizeByWidth(width);
        item->setIsSelected(false);
        items.insert(items.begin(), item);
    }
    return items;
}

HistoryItems MessagesViewController::messageTableItemsFromMessages1(const std::vector<lumMessage>& messages) {
    HistoryItems items;
    const int32_t width = containerWidth_;
    for (const auto& message : messages) {
        auto item = MessageTableItem::messageItemFromObject1(message);
        if (!item) {
            LUM_LOG_INFO("a message of type %d has no kind of row and was left out of the list", message.mType);
            continue;
        }
        item->setCreateTime(message.mCreateTime);
        if (message.ID != 0) item->setStoredRowId(message.ID);
        // The uuid takes precedence; an absent or empty one falls back to mFromUserId. If both are
        // missing, no user is set and isHeaderMessage treats the item as authorless.
        const std::string number = message.mFromUUID && !message.mFromUUID->empty() ? *message.mFromUUID
                                                                                   : message.mFromUserId.value_or("");
        if (!number.empty() && links_.directory) item->setLumUser(links_.directory->getUserInfo(number));
        item->makeSizeByWidth(width);
        item->setIsSelected(false);
        items.insert(items.begin(), item);
    }
    return items;
}

// ---- G. Insertion ----

namespace {
// Turns a requested position into a valid insertion index. With 5 rows, a request for 9 gives 5 on
// the service path and 4 otherwise, while 5 itself is kept on both. 0 becomes 1, which leaves the
// typing row first, and an empty list gives 0 whatever was asked.
int64_t clampPosition(int64_t position, size_t count, bool servicePath) {
    if (position < 0) position = 0;
    if (position > int64_t(count)) position = servicePath ? int64_t(count) : int64_t(count) - 1;
    if (position == 0) position = 1;
    // An emptied list (a closed conversation that a late arrival still
    // reaches) has no typing row to keep below the newest message.
    return std::min(std::max<int64_t>(position, 0), int64_t(count));
}
}  // namespace

// Changes messages_ alone and returns the range it filled; the caller must then report exactly
// those rows to the table. Items are expected newest first, like the list itself.
HistoryRange MessagesViewController::insertMessageTableItemsToList(const HistoryItems& items, int64_t startPosition,
                                                                   bool needCheckLastMessage) {
    assert(plat::isMainThread() && "MessagesViewController");
    std::vector<MessageTableItemPtr> adding;
    for (const auto& item : items)
        if (auto typed = std::dynamic_pointer_cast<MessageTableItem>(item)) adding.push_back(typed);
        else LUM_LOG_INFO("an item that is no message item was left out of the list");
    const int64_t position = clampPosition(startPosition, messages_.size(), servicePathInsert_);
    // The flag counts for one insertion. It is cleared before the early return, so an empty
    // service batch does not change how the next ordinary insertion is clamped.
    servicePathInsert_ = false;
    if (adding.empty()) return {uint64_t(position), 0};
    const int32_t width = containerWidth_;
    // The row now at this index will follow the inserted block directly, so it is the older
    // neighbour of the block's last item. At the end of the list there is none.
    MessageTableItem* predecessor = position < int64_t(messages_.size()) ? messages_[size_t(position)].get() : nullptr;
    // Walks from the oldest new item to the newest, so each one is compared with its direct older
    // neighbour. The header is settled before the width is applied, because it can affect the
    // item's size.
    for (auto it = adding.rbegin(); it != adding.rend(); ++it) {
        (*it)->setIsSelected(false);
        isHeaderMessage(**it, predecessor);
        (*it)->makeSizeByWidth(width);
        predecessor = it->get();
    }
    // The row just before the block gets a new older neighbour, so its header may have to appear
    // or go. Position 1 is left out because the row before it is index 0, the typing row's place.
    if (needCheckLastMessage && position >= 2) {
        MessageTableItem& below = *messages_[size_t(position - 1)];
        const bool before = below.isHeaderMessage();
        isHeaderMessage(below, adding.front().get());
        if (below.isHeaderMessage() != before) {
            below.makeSizeByWidth(width);
            // Done before messages_ grows, while table and list still agree on the number of rows;
            // the index stays valid because the new rows come after it.
            table_->reloadRows({size_t(position - 1)});
        }
    }
    messages_.insert(messages_.begin() + position, adding.begin(), adding.end());
    return {uint64_t(position), adding.size()};
}

HistoryRange MessagesViewController::insertMessageTableItemsToList1(const HistoryItems& items, int64_t startPosition,
                                                                    bool needCheckLastMessage) {
    // Consumed by the very next call, which clamps a position past the end to the end itself and
    // not to one row before it.
    servicePathInsert_ = true;
    return insertMessageTableItemsToList(items, startPosition, needCheckLastMessage);
}

// ---- H. Headers ----

void MessagesViewController::isHeaderMessage(MessageTableItem& item, const MessageTableItem* prevItem) {
    if (dynamic_cast<MessageTableItemTyping*>(&item) || dynamic_cast<MessageTableItemUnreadMark*>(&item)) return;
    item.setIsHeaderMessage(true);
    item.setIsHeaderForwardedMessage(true);
    if (!prevItem) return;
    // Two items without a user count as one author, but an item with a user next to one without
    // does not.
    const bool bothAuthorless = !item.lumUser() && !prevItem->lumUser();
    const bool sameAuthor = bothAuthorless || (item.lumUser() && prevItem->lumUser() && item.authorId() == prevItem->authorId());
    const int64_t mine = item.message1() ? item.message1()->mCreateTime : 0;
    const int64_t theirs = prevItem->message1() ? prevItem->message1()->mCreateTime : 0;
    // The distance is taken without sign, so slightly misordered times still group. A gap of
    // exactly kHeaderWindowMs starts a new header, and an item without message1() counts as time
    // 0.
    if (sameAuthor && std::llabs(mine - theirs) < kHeaderWindowMs) item.setIsHeaderMessage(false);
}

// ---- J, K. Scrolling and single items ----

void MessagesViewController::scrollToRect(plat::Rect rect, bool isCenter) {
    auto scroll = scrollView();
    if (!scroll) return;
    const double visible = scroll->frame().height();
    double y = rect.minY();
    if (isCenter) y += std::round((visible - rect.height()) / 2);
    // Moves the row from the top of the view to its far edge. For a row of height 40 at 1000 in a
    // view of 600, this gives 1000 - 560 = 440. When centred, 280 was added first, giving 720,
    // which puts the row 280 below the top with equal space on both sides.
    if (scroll->documentSize().height > visible) y -= visible - rect.height();
    if (y < 0) y = 0;
    scroll->scrollToPoint({rect.minX(), y}, false);
}

void MessagesViewController::scrollToUnreadItem() {
    for (size_t i = 0; i < messages_.size(); ++i)
        if (dynamic_cast<MessageTableItemUnreadMark*>(messages_[i].get())) {
            scrollView()->scrollToPoint(table_->rectOfRow(i).origin, false);
            return;
        }
}

void MessagesViewController::deleteItem(const MessageTableItemPtr& item) {
    const size_t index = indexOfObject(item.get());
    if (index == size_t(-1)) return;
    // The list shrinks before the table is told, so the table finds the new row count when it
    // removes the row. The selection drops the item as well, and clean() comes last, once neither
    // list refers to it.
    messages_.erase(messages_.begin() + long(index));
    std::erase(selectedMessages_, item);
    table_->removeRows(index, 1, plat::RowAnimation::Fade);
    item->clean();
}

// The search starts at the newest end, so this is the newest item whose message has a non-zero
// n_id. Rows without a message() are passed over.
MessageTableItemPtr MessagesViewController::firstMessageItem() const {
    for (const auto& item : messages_)
        if (item->message() && item->message()->n_id != 0) return item;
    return nullptr;
}

// Searches from the oldest end and skips the typing row alone, so an unread mark can be returned.
// A list holding nothing else gives null.
MessageTableItemPtr MessagesViewController::lastMessageItem() const {
    for (auto it = messages_.rbegin(); it != messages_.rend(); ++it)
        if (!dynamic_cast<MessageTableItemTyping*>(it->get())) return *it;
    return nullptr;
}

void MessagesViewController::cancelSelectionAndScrollToBottom() {
    unSelectAll();
    setState(kStateNormal);
    if (auto scroll = scrollView()) scroll->scrollToEndWithAnimation(true);
}

void MessagesViewController::jumpToLastMessages() {
    if (!historyController_) return;
    // Nothing newer is left to load, so the newest message is already in the list and scrolling to
    // offset 0 reaches it.
    if (historyController_->prevState() == ChatHistoryController::kDone) {
        scrollView()->scrollToPoint({0, 0}, true);
        return;
    }
    flushMessages();
    historyController_->drop(true);
    isMarkIsset_ = false;
    // Replacing the loader also disowns its pending answers, since the handlers compare the loader
    // they were made for with historyController_.
    auto fresh = ChatHistoryController::create1(dialog_, user_, historyLinks());
    fresh->setDelegate(link_);
    historyController_ = fresh;
    loadhistory(0, true, false, true);
    scrollView()->scrollToPoint({0, 0}, false);
}

}  // namespace lumoro
