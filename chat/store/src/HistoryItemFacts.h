#pragma once
// What the history loaders read of an item: a service item (no schema
// message) reads 0 for its id, date and kind.

#include <memory>
#include <optional>
#include <string>

#include "chat/engine/MessageCategory.h"
#include "chat/store/HistoryFilterClass.h"
#include "schema/local/TL_conversation.h"
#include "store/DirectoryUserRecord.h"

namespace lumoro::historyitem {

inline int32_t idOf(const HistoryItem& item) {
    auto message = item.message();
    return message ? message->n_id : 0;
}
inline int32_t dateOf(const HistoryItem& item) {
    auto message = item.message();
    return message ? message->date : 0;
}
inline int32_t filterTypeOf(const HistoryItem& item) {
    auto message = item.message();
    return message ? filterType(*message) : 0;
}
inline std::shared_ptr<TL_localMessage> localMessageOf(const HistoryItem& item) {
    return std::dynamic_pointer_cast<TL_localMessage>(item.message());
}
// Newer than (date, id): a later date, or the same date and a greater id.
inline bool isNewer(const HistoryItem& item, int32_t date, int32_t id) {
    const int32_t itemDate = dateOf(item);
    return itemDate > date || (itemDate == date && idOf(item) > id);
}

// What names a service item's message: its sender and the "local_msg_id"
// the sender drew for it. None for a schema item or a message without one.
inline std::optional<std::string> serviceMessageNameOf(const HistoryItem& item) {
    auto message = item.message1();
    if (!message) return std::nullopt;
    const std::optional<std::string> localId = message->field("local_msg_id");
    if (!localId || localId->empty()) return std::nullopt;
    return message->mFromUserId.value_or("") + '\n' + *localId;
}

// A messaging group's id: the service addresses the group's messages to it.
constexpr size_t kMessagingGroupIdLength = 32;

// The messaging group a message of the service's format is written in: its
// addressee when that is a group's id (received: "touserid", own: "to_uuid").
inline std::optional<std::string> messagingGroupOf(const lumMessage& message) {
    for (const char* key : {"touserid", "to_uuid"}) {
        std::optional<std::string> to = message.field(key);
        if (to && to->size() == kMessagingGroupIdLength) return to;
    }
    return std::nullopt;
}

// The messaging group a conversation of the service shows, by either id.
inline std::optional<std::string> messagingGroupOf(const TL_conversation& conversation) {
    if (conversation.wType != 1) return std::nullopt;
    if (conversation.mRemoteUUID.size() == kMessagingGroupIdLength) return conversation.mRemoteUUID;
    if (conversation.mLocalUUID.size() == kMessagingGroupIdLength) return conversation.mLocalUUID;
    return std::nullopt;
}

// Whether a message of the service's format belongs to the conversation
// with that party, of that conference or of that messaging group: a
// conference message by its group UUID, a messaging group's by the group it
// is addressed to (never a member's one-to-one conversation), another by
// either end's number.
inline bool belongsTo(const lumMessage& message, const DirectoryUserRecord* user,
                      const std::optional<std::string>& groupUuid,
                      const std::optional<std::string>& messagingGroup = std::nullopt) {
    if (message.mToGroupUUID && !message.mToGroupUUID->empty()) return groupUuid && *message.mToGroupUUID == *groupUuid;
    const std::optional<std::string> writtenIn = messagingGroupOf(message);
    if (writtenIn || messagingGroup) return writtenIn == messagingGroup;
    if (!user) return false;
    const std::string party = user->lumUserId();
    return message.mFromUserId == party || message.field("touserid") == party;
}

// Stage queue: takes these very items out of every kind's list and map.
void removeItemsFromEveryKind(const HistoryItems& items);

}  // namespace lumoro::historyitem
