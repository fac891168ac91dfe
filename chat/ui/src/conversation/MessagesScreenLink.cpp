/*
 * Forwards the history loaders' calls to the screen, locking the weak pointer for each one. Once
 * the screen is gone a call does nothing, or returns an empty list where items are expected. Most
 * calls run on the caller's thread; didAddIgnoredMessages and updateLoading move to the main queue
 * themselves.
 */
#include "MessagesScreenLink.h"

#include "chat/ui/conversation/MessagesViewController.h"
#include "conference/lumConference.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

void MessagesScreenLink::receivedMessage(const HistoryItemPtr& item, int32_t position, bool itsSelf) {
    if (auto screen = screen_.lock()) screen->receivedMessage(item, position, itsSelf);
}

void MessagesScreenLink::deleteMessages(const std::vector<int32_t>& ids) {
    if (auto screen = screen_.lock()) screen->deleteMessages(ids);
}

void MessagesScreenLink::flushMessages() {
    if (auto screen = screen_.lock()) screen->flushMessages();
}

void MessagesScreenLink::receivedMessageList(const HistoryItems& items, HistoryRange range, bool itsSelf) {
    if (auto screen = screen_.lock()) screen->receivedMessageList(items, range, itsSelf);
}

// Entered on the stage queue: the count changes on the main thread.
void MessagesScreenLink::didAddIgnoredMessages(const HistoryItems& items) {
    // Captures copies of the weak pointer and the items rather than this, so the block stays valid
    // if the link or the caller's list goes first.
    plat::runOnMainQueue([weak = screen_, items] {
        if (auto screen = weak.lock()) screen->didAddIgnoredMessages(items);
    });
}

HistoryItems MessagesScreenLink::messageTableItemsFromMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages) {
    // The local shared pointer keeps the screen alive until the items are built, even if its owner
    // lets go of it on another thread meanwhile.
    auto screen = screen_.lock();
    return screen ? screen->messageTableItemsFromMessages(messages) : HistoryItems{};
}

HistoryItems MessagesScreenLink::messageTableItemsFromMessages1(const std::vector<lumMessage>& messages) {
    auto screen = screen_.lock();
    return screen ? screen->messageTableItemsFromMessages1(messages) : HistoryItems{};
}

std::optional<std::string> MessagesScreenLink::conferenceGroupUuid(const TL_conversation& conversation) const {
    // Answered from the conversation alone, so it works without a screen.
    if (!conversation.conference) return std::nullopt;
    return conversation.conference->groupUuid;
}

void MessagesScreenLink::updateLoading() {
    plat::runOnMainQueue([weak = screen_] {
        if (auto screen = weak.lock()) screen->updateLoading();
    });
}

}  // namespace lumoro
