// Instant messages carried by SIP MESSAGE ("onMessage", also fed by the
// offline fetch) and the delivery reports of sent ones ("onMessageStatus").
// Monitor-call and remote-control messages act only for senders allowed to
// steer this user's calls.

#include <algorithm>

#include "CallCenterState.h"
#include "InstantMessageChecks.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "store/sqlBase.h"
#include "telephony/RemoteControlSenders.h"
#include "telephony/TelephonyNames.h"

namespace lumoro {

namespace {

bool missingSender(const plat::Value& message) {
    if (!message.contains("fromuserid") || message.at("fromuserid").is_null()) return true;
    const std::optional<std::string> sender = memberText(message, "fromuserid");
    return !sender || sender->empty() || *sender == "null";
}

// Whether `sender` may steer this user's calls: a number the service names as
// the user's agent desk, or the peer of a live call the user placed with the
// purpose header (a remote-control or monitoring session). The sender id in
// the message, when it has one, must be the SIP sender too.
bool maySteerCalls(phoneCallCenter::Impl& impl, const std::string& sender, const plat::Value& message) {
    if (sender.empty()) return false;
    const std::optional<std::string> claimed = memberText(message, "fromuserid");
    if (claimed && *claimed != sender) return false;
    std::lock_guard guard(impl.listMutex);
    if (std::find(impl.agentDeskNumbers.begin(), impl.agentDeskNumbers.end(), sender) != impl.agentDeskNumbers.end())
        return true;
    return std::any_of(impl.remoteSessionPeers.begin(), impl.remoteSessionPeers.end(),
                       [&](const auto& entry) { return entry.second == sender; });
}

struct ReceivedValues {
    std::string body, remote, local, timestampText;
    lumoroMessage stored;
};

void handOver(phoneCallCenter& center, const ReceivedValues& received, const lumMessage& message, int32_t rowId) {
    center.onIncomingMessage(received.body, received.remote, message, rowId);
}

void receivedOnMain(phoneCallCenter& center, ReceivedValues received) {
    auto& impl = TelephonyInternals::of(center);
    lumMessage message = lumMessage::initWithContentString(received.body);
    message.mContentDictionary = contentJson(messageContent(message)).value_or(plat::Value::object());
    if (!message.mContentDictionary.is_object()) message.mContentDictionary = plat::Value::object();
    if (!message.mContentDictionary.contains("member")) {
        message.mContentDictionary["member"] = received.remote;
        message.mContentDictionary["remotecontact"] = received.remote;
    }
    const int32_t type = message.mType;
    if (type == phoneCallCenter::kNotifyMessage) return;
    if (type == phoneCallCenter::kConferenceInvite || type == phoneCallCenter::kGroupChatInvite) {
        impl.isConf = true;
        handOver(center, received, message, 0);
        return;
    }
    if (!received.timestampText.empty()) received.stored.timestamp = std::atoi(received.timestampText.c_str());
    sqlBase* store = impl.context.store;
    std::weak_ptr<phoneCallCenter> weak = center.weak_from_this();
    auto handOverLater = [weak, received, message](int rowId) {
        if (auto self = weak.lock()) handOver(*self, received, message, rowId);
    };
    if (message.field("togroupuuid").value_or("").empty()) {
        if (type == phoneCallCenter::kGroupInviteResponse || type == phoneCallCenter::kCardRequest ||
            type == phoneCallCenter::kLoginNotice) {
            message.mFromUserId = received.remote;
            if (impl.isOwnSessionsMessage(message)) {
                LUM_LOG_INFO("a message of type %d from this login session itself is dropped", type);
                return;
            }
            handOver(center, received, message, 0);
            return;
        }
        if (!store) return;
        store->saveReceivedMessage(received.stored, [handOverLater](int rowId) {
            if (rowId != 0) handOverLater(rowId);
        });
        return;
    }
    if (received.remote == received.local) return;  // the user's own message coming back
    if (type == phoneCallCenter::kGroupInviteResponse) {
        handOver(center, received, message, 0);
        return;
    }
    if (store) store->saveReceivedGroupMessage(received.stored, handOverLater);
}

}  // namespace

namespace dispatch {

int answerSipMessage(const char* mimeType, const char* body) {
    const int answer = sipMessageAnswer(mimeType ? mimeType : "", body ? body : "");
    if (answer != 200) return answer;
    // Taken only when it can be kept: the sender keeps it meanwhile.
    const std::shared_ptr<phoneCallCenter> target = engineTarget();
    sqlBase* store = target ? TelephonyInternals::of(*target).context.store : nullptr;
    if (store && !store->takesReceivedMessages()) {
        LUM_LOG_WARN("A SIP message is answered 503: the store takes no received messages now");
        return 503;
    }
    return answer;
}

void receivedMessage(phoneCallCenter& center, const char* const* p) {
    auto& impl = TelephonyInternals::of(center);
    ReceivedValues received;
    // The sender's name is outside text: stored and written back as JSON, so valid UTF-8 from here on.
    received.remote = plat::utf8::repaired(userPart(p[0]));
    received.local = plat::utf8::repaired(userPart(p[1]));
    received.timestampText = p[5];
    std::optional<plat::Value> document = checkedMessageDocument(p[4], "SIP");
    if (!document) return;
    plat::Value& message = document->at("message");
    bool rebuilt = false;
    if (missingSender(message) && !received.remote.empty()) {
        message["fromuserid"] = received.remote;
        rebuilt = true;
    }
    if (memberText(message, "msg_content") == std::string() && !received.remote.empty()) {
        message["msg_content"] = received.remote;
        rebuilt = true;
    }
    received.body = rebuilt ? plat::writeJson(plat::Value{{"message", message}}) : std::string(p[4]);

    const int32_t type = messageTypeOf(message).value_or(0);
    if (type == phoneCallCenter::kMonitorCallState || type == phoneCallCenter::kRemoteControl) {
        const bool fromSelf = type == phoneCallCenter::kRemoteControl && !received.remote.empty() &&
                              received.remote == impl.ownNumber();
        if (!fromSelf && !maySteerCalls(impl, received.remote, document->at("message"))) {
            LUM_LOG_WARN("A control message of type %d from \"%s\", who may not steer this user's calls, is dropped",
                         type, received.remote.c_str());
            return;
        }
    }
    if (type == phoneCallCenter::kMonitorCallState) {
        LUM_LOG_RAW(plat::log::Level::Info, "msg_type = %s", plat::writeJson(message).c_str());
        postDefault(MONITORCALLSTATE, userInfoOf(message));
        return;
    }
    if (type == phoneCallCenter::kRemoteControl) {
        const std::optional<plat::Value> command = contentJson(memberText(message, "msg_content").value_or(""));
        UserInfoPtr info = command && command->is_object() ? userInfoOf(*command) : nullptr;
        // Set last, so a member of that name in the content cannot stand in for the sender.
        if (info) info->set(kRemoteControlSenderKey, plat::Value(received.remote));
        postDefault(REMOTECONTROLHANDLE, info);
    }
    received.stored.remoteContact = received.remote;
    received.stored.localContact = received.local;
    received.stored.mimeType = plat::utf8::repaired(p[3]);
    received.stored.messageBody = received.body;
    received.stored.timestamp = received.timestampText.empty() ? 0 : std::atoi(received.timestampText.c_str());
    onMain(center, [received](phoneCallCenter& self) { receivedOnMain(self, received); });
}

void messageStatus(phoneCallCenter& center, const char* const* p) {
    auto& impl = TelephonyInternals::of(center);
    LUM_LOG_RAW(plat::log::Level::Info,
                "receive send message status, return code:%d status code:%d reason:%s toContact:%s content:%s",
                std::atoi(p[0]), std::atoi(p[1]), p[4], p[2], p[3]);
    const std::string contact = userPart(p[2]);
    std::shared_ptr<lumMessageRecord> record;
    {
        std::lock_guard guard(impl.listMutex);
        auto found = std::find_if(impl.sending.begin(), impl.sending.end(), [&](const auto& candidate) {
            return candidate->contact == contact && candidate->content == p[3];
        });
        if (found == impl.sending.end()) return;
        record = *found;
        impl.sending.erase(found);
    }
    LUM_LOG_RAW(plat::log::Level::Info, "Found msg record, update DB");
    const int32_t state = std::string(p[0]) != "0" ? phoneCallCenter::kStateDelivered : phoneCallCenter::kStateFailed;
    if (impl.context.store) impl.context.store->updateSendMessageState(record->ID, state);
    const plat::Value status{{"status", state}, {"id", record->ID}, {"contact", record->contact}, {"calllid", record->callid}};
    onMain(center, [status](phoneCallCenter&) { postDefault(ONMESSAGESTATUS, userInfoOf(status)); });
}

}  // namespace dispatch

}  // namespace lumoro
