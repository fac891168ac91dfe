// Received messages and the jump-to-bottom badge: inserting arrived, sent
// and filed items, keeping the reader's place or following the newest end,
// sliding the visible rows, counting new messages while the user reads
// older history, and the count of messages a media filter holds back.
#include <algorithm>
#include <cmath>

#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "chat/ui/messagelist/CountFormat.h"
#include "chat/ui/messagelist/MessageTableItemTyping.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Layer.h"
#include "store/sqlBase.h"

namespace lumoro {

// With no own id known the answer is false, so a message then counts as somebody else's and can
// raise the badge.
bool MessagesViewController::isOwnMessage(const MessageTableItem& item) const {
    const std::optional<std::string> own = links_.ownId ? links_.ownId() : store().mCallId();
    if (!own || own->empty()) return false;
    return item.senderId() == *own;
}

void MessagesViewController::receivedMessage(const HistoryItemPtr& received, int32_t position, bool itsSelf) {
    auto* item = asItem(received);
    if (!item) {
        LUM_LOG_INFO("a received item that is no message item was left out of the list");
        return;
    }
    const HistoryRange range = insertMessageTableItemsToList({received}, position, true);
    if (range.length == 0) return;
    // The offset is tested before the rows go in, because insertion can move it. Own messages, and
    // messages arriving while the reader is near the newest end, do not raise the badge.
    if (!isOwnMessage(*item) && offsetY() > kCountThreshold) {
        jumpToBottomButton_->OVView::setHidden(false);
        jumpToBottomButton_->setMessagesCount(jumpToBottomButton_->messagesCount() + 1);
        jumpToBottomButtonDisplay();
    }
    insertAndGoToEnd(range, itsSelf, {received});
    didUpdateTable();
    if (!itsSelf) LUM_LOG_INFO("a received message from %s is shown in the open conversation", item->senderId().c_str());
}

void MessagesViewController::receivedMessageList(const HistoryItems& items, HistoryRange range, bool itsSelf) {
    // The range's location is unsigned and the position is signed; the clamp keeps a huge location
    // from turning negative. Unlike receivedMessage, this path adds nothing to the badge.
    const HistoryRange inserted = insertMessageTableItemsToList1(items, int64_t(std::min<uint64_t>(range.location, INT64_MAX)), true);
    if (inserted.length == 0) return;
    insertAndGoToEnd(inserted, itsSelf, items);
    didUpdateTable();
}

// Ends in one of three ways: the list follows the newest end, the visible rows slide to make room,
// or the offset is corrected to keep the reader's place. The offset grows with the distance from
// the newest end.
void MessagesViewController::insertAndGoToEnd(HistoryRange range, bool forceEnd, const HistoryItems& items) {
    auto scroll = scrollView();
    // While batches are read up to a jumped-to text they do not slide the
    // list to the newest end.
    const bool atEnd = scroll->isScrollEndOfDocument() && serviceJump_ == 0;
    if (atEnd || serviceJump_ != 0) forceEnd = false;
    double height = 0;
    // The running sum is cut to a whole number before the next height is added, so just the last
    // item's fraction survives: 40.5 and 30.5 give 70.5, not 71.
    for (const auto& held : items)
        if (auto* item = asItem(held)) height = std::trunc(height) + item->viewSize().height;
    // Taken before the rows are inserted. For a reader at 900 and 60 of new height, the list is
    // later moved to 960, so the same messages stay in view.
    const double offsetBefore = offsetY();
    table_->beginUpdates();
    table_->insertRows(range.location, range.length, plat::RowAnimation::None);
    table_->endUpdates();
    if (height < 1) return;
    if (atEnd || forceEnd) {
        if (historyController_ && historyController_->prevState() != ChatHistoryController::kDone) {
            jumpToLastMessages();
            return;
        }
        scroll->scrollToEndWithAnimation(true);
    }
    const auto [first, count] = table_->visibleRows();
    bool allVisible = true;
    for (const auto& held : items) {
        const size_t index = indexOfObject(asItem(held));
        // A row equal to first + count still passes, one past the counted rows, which matches the
        // loop in slideRows. With first 0 and count 10, rows 0 to 10 pass. An item that is not in
        // the list fails.
        if (index == size_t(-1) || index < first || index > first + count) allVisible = false;
    }
    if (allVisible) slideRows(range, height);
    else if (!atEnd && !forceEnd) scroll->scrollToPoint({scroll->documentOffset().x, offsetBefore + height}, false);
}

// The rows from the inserted ones up to the last visible one slide up by
// the inserted height over 0.2 s.
void MessagesViewController::slideRows(HistoryRange range, double height) {
    const auto [first, count] = table_->visibleRows();
    for (size_t row = range.location; row < first + count + 1 && row < messages_.size(); ++row) {
        plat::View* container = table_->rowViewAtRow(row);
        if (!container) continue;
        container->setWantsLayer(true);
        auto layer = container->layer();
        const plat::Point to = layer->position();
        double fromY = to.y - height;
        // A row that is still sliding starts from where it is drawn now, so it does not jump; this
        // has to be read before removeAllAnimations. A resting row with y 120 and an inserted
        // height of 60 starts at 60.
        if (layer->animationForKey("position")) fromY = layer->presentationPosition().y;
        layer->removeAllAnimations();
        auto slide = plat::BasicAnimation::make("position");
        slide->setDuration(kSlideSeconds);
        slide->setTimingFunction(plat::TimingFunction::EaseOut);
        slide->setRemovedOnCompletion(true);
        slide->setFromValue(plat::Point{0, fromY});
        slide->setToValue(plat::Point{0, to.y});
        slide->setValue("type", 2);
        layer->addAnimation(slide, "position");
    }
}

void MessagesViewController::didAddIgnoredMessages(const HistoryItems& items) {
    setIgnoredCount(ignoredCount_ + int32_t(items.size()));
}

void MessagesViewController::setIgnoredCount(int32_t count) {
    ignoredCount_ = count;
    const std::string cancel = LocalizedStringTable::lookup("Profile.Cancel");
    if (count < 1) {
        filtredNavigationLeftView_->setStringValue(cancel);
    } else {
        const std::string counted = formatCount(LocalizedStringTable::lookup("Messages.scrollToBottomNewMessages"), count);
        filtredNavigationLeftView_->setStringValue(cancel + " (" + counted + ")");
    }
    // The order counts: the button is measured with its new text, the bar takes that size, and the
    // current right bar is then set again after the change.
    filtredNavigationLeftView_->sizeToFit();
    filtredRightBar_->setFrameSize(filtredNavigationLeftView_->frame().size);
    setRightNavigationBarView(rightNavigationBarView());
}

void MessagesViewController::updateScrollBtn() {
    auto scroll = scrollView();
    if (!scroll || !jumpToBottomButton_) return;
    const double y = offsetY();
    if (y < kCountThreshold) jumpToBottomButton_->setHidden(true);
    // A small move returns without storing the offset, so slow scrolling adds up against the last
    // stored value until it reaches kSettleStep. Hiding near the newest end comes before this test
    // and is not delayed by it.
    if (std::abs(int64_t(lastBottomScrollOffset_) - int64_t(y)) < int64_t(kSettleStep) || scroll->isAnimating()) return;
    lastBottomScrollOffset_ = int32_t(y);
    bool show = false;
    // Far up a long list the button shows even with no new messages, and with isMarkIsset_ it does
    // so from 1000. Otherwise the reader must be more than a screen height plus kCountThreshold
    // away and the badge must hold a count.
    if (scroll->documentSize().height > 5000 && y > 5000) show = true;
    else if (isMarkIsset_ && y > 1000) show = true;
    else if (y - scroll->frame().height() > kCountThreshold) show = jumpToBottomButton_->messagesCount() != 0;
    if (show == jumpToBottomButton_->isHidden()) {
        if (show) jumpToBottomButton_->OVView::setHidden(false);
        else jumpToBottomButton_->setHidden(true);
        jumpToBottomButtonDisplay();
    }
}

void MessagesViewController::jumpToBottomButtonDisplay() {
    // Measured first, because the width is needed to keep a margin of 30 on the right. In a view
    // 800 wide with a 60 high composer, a button 44 wide lands at x 726, y 90.
    jumpToBottomButton_->sizeToFit();
    const double width = jumpToBottomButton_->frame().width();
    jumpToBottomButton_->setFrameOrigin({view()->bounds().width() - width - 30, double(lastBottomOffsetY_) + 30});
}

void MessagesViewController::messageReadNotification(const NotificationEvent& event) {
    const auto* ids = event.userInfo ? event.userInfo->get<std::vector<int32_t>>(KEY_MESSAGE_ID_LIST) : nullptr;
    if (!ids) return;
    for (size_t row = 0; row < messages_.size(); ++row) {
        auto message = messages_[row]->message();
        if (!message || std::find(ids->begin(), ids->end(), message->n_id) == ids->end()) continue;
        if (auto* cell = dynamic_cast<MessageTableCellContainerView*>(cellForRow(row))) cell->checkActionState(true);
    }
}

// ---- List ----

void MessagesViewController::flushMessages() {
    locked_ = true;
    selectedMessages_.clear();
    messages_.clear();
    // The emptied list keeps one row, the typing item. It carries no message of the conversation,
    // so code that walks messages_ has to allow for a null message().
    messages_.push_back(std::make_shared<MessageTableItemTyping>());
    table_->reloadData();
    locked_ = false;
    didUpdateTable();
}

// Gives an item just when the id is unique in the list: with two matches the answer is null, the
// same as with none, so a caller cannot tell the two cases apart.
MessageTableItemPtr MessagesViewController::findMessageItemById(int32_t messageId) const {
    MessageTableItemPtr found;
    for (const auto& item : messages_) {
        auto message = item->message();
        if (!message || message->n_id != messageId) continue;
        if (found) return nullptr;
        found = item;
    }
    return found;
}

void MessagesViewController::didUpdateTable() {
    showNoMessages(false);
    normalNavigationLeftView_->setDisable(false);
    updateScrollBtn();
}

// Clears the selection in two places. The items hold the flag for messages that have no cell at
// the moment, and the cells on screen must be told separately. selectedMessages_ is emptied after
// its items have been reset.
void MessagesViewController::unSelectAll(bool animated) {
    setCellsEditButtonShow(false, animated);
    for (const auto& item : selectedMessages_) item->setIsSelected(false);
    selectedMessages_.clear();
    for (size_t row = 0; row < messages_.size(); ++row)
        if (auto* cell = dynamic_cast<MessageTableCellContainerView*>(cellForRow(row))) cell->setSelected(false, animated);
}

}  // namespace lumoro
