#pragma once
// What a history loader tells the conversation screen of changes to its
// list. Every call comes on the main queue except `didAddIgnoredMessages`,
// which comes on the chat stage queue.

#include <cstdint>
#include <vector>

#include "chat/store/HistoryFilterClass.h"

namespace lumoro {

// A stretch of the screen's list: where it starts and how many items.
struct HistoryRange {
    uint64_t location = 0;
    uint64_t length = 0;
    bool operator==(const HistoryRange&) const = default;
};

class MessagesDelegate {
public:
    virtual ~MessagesDelegate() = default;
    // One item for the list at `position` (negative: the newest end);
    // `itsSelf` when the user sent it.
    virtual void receivedMessage(const HistoryItemPtr& item, int32_t position, bool itsSelf) = 0;
    virtual void deleteMessages(const std::vector<int32_t>& ids) = 0;
    virtual void flushMessages() = 0;
    virtual void receivedMessageList(const HistoryItems& items, HistoryRange range, bool itsSelf) = 0;
    // Items filed in the caches that the active kind filter does not show.
    virtual void didAddIgnoredMessages(const HistoryItems& items) = 0;
};

}  // namespace lumoro
