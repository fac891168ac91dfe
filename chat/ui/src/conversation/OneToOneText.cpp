/*
 * Builds a one-to-one text and hands it to the telephony service; without a service, or when that
 * returns no record, it saves the text itself as failed. Either way the caller gets a row id and a
 * state to show.
 */
#include "chat/ui/conversation/OneToOneText.h"

#include "platform/core/Log.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"

namespace lumoro {

namespace {
// The same value as kStoredFailed in StoredMessageStates.h; both are states of stored messages and
// have to change together.
constexpr int32_t kOneToOneStoredFailed = 4;
}

lumMessage OneToOneText::message(const std::string& text, const std::string& own, const std::string& peer) {
    lumMessage message = lumMessage::initTextMessageWithContent(text);
    message.mFromUUID = own;
    message.mToUUID = peer;
    return message;
}

OneToOneText OneToOneText::send(phoneCallCenter* telephony, sqlBase& store, const std::string& own,
                                const std::string& peer, const std::string& localUuid, const std::string& remoteUuid,
                                const std::string& json, const lumMessage& message, int32_t messageType) {
    OneToOneText sent;
    std::optional<lumMessageRecord> record;
    if (telephony) record = telephony->sendMsgToPhone(peer, localUuid, remoteUuid, json, messageType, message);
    else LUM_LOG_WARN("no telephony service: the text to %s is kept as failed", peer.c_str());
    if (!record) {
        sent.rowId = store.saveSendMessage(peer, localUuid, remoteUuid, peer, own, json, message, messageType);
        // The row must exist before it can be marked, as saving yields its id. An id of 0 means
        // there is no row to update; the state returned is still failed.
        if (sent.rowId != 0) store.updateSendMessageState(sent.rowId, kOneToOneStoredFailed);
        sent.state = kOneToOneStoredFailed;
        return sent;
    }
    sent.rowId = record->ID;
    // The answer may already be in (no REST service at all).
    const auto stored = record->ID > 0 ? store.getMessageByID(record->ID) : std::nullopt;
    // The stored row wins because it may be newer than the record in hand. Without a positive id,
    // or when no row is found, the record's own state is used.
    sent.state = stored ? stored->msgState : record->msgState;
    return sent;
}

}  // namespace lumoro
