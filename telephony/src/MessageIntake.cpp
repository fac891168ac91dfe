// Where received instant messages enter the application: the push channel,
// the end of the SIP road, the offline fetch; the announcement, the desktop
// notice and the per-type actions (conference invitation, forced logout).

#include "CallCenterState.h"
#include "InstantMessageChecks.h"
#include "foundation/JsonExtensions.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "telephony/TelephonyNames.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

namespace {

// Fetches the conference the invitation names, then shows the invitation screen on the main
// thread. The reply can come after the call center is gone, so the callback holds it weakly and
// gives up if the lock fails.
void openConferenceInvitation(phoneCallCenter& center, const lumMessage& message) {
    auto& impl = TelephonyInternals::of(center);
    const std::optional<std::string> own = impl.context.store ? impl.context.store->mCallId() : std::nullopt;
    // Skipped only when both ids are known and equal; with either one missing, the invitation
    // counts as another user's.
    if (message.mFromUserId && own && *message.mFromUserId == *own) return;  // the user's own invitation
    const plat::Value& content = message.mContentDictionary;
    const std::string groupUuid = memberText(content, "group_uuid").value_or("");
    const std::string password = memberText(content, "password").value_or("");
    const std::string inviter = memberText(content, "remotecontact").value_or("");
    if (!impl.context.api) return;
    std::weak_ptr<phoneCallCenter> weak = center.weak_from_this();
    impl.context.api->webGetConferenceInfo(
        groupUuid, password, inviter, [weak, inviter](const plat::Value& reply, const std::optional<RestError>& error) {
            LUM_LOG_RAW(plat::log::Level::Info, "get conf info...");
            auto self = weak.lock();
            if (!self) return;
            // An error is logged but does not stop the invitation: the screen still opens with
            // whatever the reply held, at least the inviter.
            if (error) LUM_LOG_WARN("The invitation's conference could not be fetched: %s", error->message.c_str());
            // The fallback is an empty object and not null, so the inviter can be added below and
            // the screen gets a dictionary in either case.
            plat::Value conference = reply.is_object() && reply.contains("conference") && reply.at("conference").is_object()
                                         ? reply.at("conference")
                                         : plat::Value::object();
            conference["lumoro_id"] = inviter;
            // The conference is captured by copy because the reply belongs to the callback and may
            // be gone when the main thread runs this.
            onMain(*self, [conference](phoneCallCenter& center) {
                if (auto screens = TelephonyInternals::of(center).screens()) {
                    screens->showConferenceInvitation(conference);
                } else {
                    logUnsetLink("TelephonyLinks.screens", "the conference invitation");
                }
            });
        });
}

// Signs this session out when the same user has logged in elsewhere. Three conditions must hold in
// turn: the notice names a session, that session is not this one, and its sender is the signed-in
// user.
void forcedLogout(phoneCallCenter& center, const lumMessage& message) {
    auto& impl = TelephonyInternals::of(center);
    // A notice naming no session cannot tell a newer login from this one: it signs nobody out.
    if (!message.mFromUUID || message.mFromUUID->empty()) {
        LUM_LOG_WARN("a login notice without a session UUID is dropped");
        return;
    }
    if (impl.isOwnSessionsMessage(message)) {
        LUM_LOG_INFO("this session's own login notice is dropped");
        return;
    }
    const std::optional<std::string> own = impl.context.store ? impl.context.store->mCallId() : std::nullopt;
    // A missing id on either side counts as a mismatch, so an incomplete notice signs nobody out.
    if (!message.mFromUserId || !own || *message.mFromUserId != *own) {
        LUM_LOG_INFO("a login notice of another user is ignored");
        return;
    }
    if (auto screens = impl.screens()) screens->showForcedLogoutAlert();
    else logUnsetLink("TelephonyLinks.screens", "the forced-logout alert");
    // Sent whether or not a screen could show the alert, so the logout does not depend on the user
    // interface being linked.
    Notification::performData(LOGOUT_EVENT);
}

}  // namespace

void phoneCallCenter::SRWebSocketDidOpen() {
    LUM_LOG_RAW(plat::log::Level::Info, "开启成功");
    // An open socket shows the service is back, so rows whose post had failed are posted again;
    // without a set-up UAC or a store the call returns at once and the rows stay kept.
    sendMessagesFailedWhileAway();
}

std::optional<plat::Value> phoneCallCenter::convertjsonStringToDict(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return plat::readJson(*text);
}

// A pushed text is its socket's account's: stored for it, whoever is signed
// in by then, and shown only while that account is signed in.
void phoneCallCenter::SRWebSocketDidReceiveMsessage(const NotificationEvent& event) {
    // The pointer form of any_cast gives null for another payload type where the reference form
    // would throw.
    const PushedFrame* frame = std::any_cast<PushedFrame>(&event.object);
    if (!frame) return;
    const std::string* text = &frame->text;
    const int32_t account = frame->account;
    sqlBase* store = impl_->context.store;
    LUM_LOG_RAW(plat::log::Level::Info, "SRWebSocketDidReceiveMsg:%s", text->c_str());
    // The raw text is checked before a message object is built from it, so the code below can rely
    // on a "message" object of known type.
    const std::optional<plat::Value> document = checkedMessageDocument(*text, "pushed");
    if (!document) return;
    const lumMessage message = lumMessage::initWithContentString(*text);
    if (message.field("type") == "system") return;
    if (message.mType == kLoginNotice) {
        LUM_LOG_INFO("a pushed login notice is dropped: login notices act only when they come by SIP MESSAGE");
        return;
    }
    // Content that is JSON is treated as a group drawing: it is posted to observers and neither
    // stored nor announced.
    if (const std::optional<plat::Value> content = contentJson(messageContent(message))) {
        if (store && !store->isSessionOf(account)) return;  // a drawing of a session that has ended
        postDefault(DRAWPICTUREGROUPCHAT,
                    content->is_object() ? userInfoOf(*content) : userInfoOf({{kContentObjectKey, *content}}));
        return;
    }
    const plat::Value& fields = document->at("message");
    const std::string sender = memberText(fields, "fromuserid").value_or("");
    if (!store) return;
    const std::string localMsgId = memberText(fields, "local_msg_id").value_or("");
    // A sender that saw no answer posts the same text again with the same local id, and this drops
    // the second copy. A message without an id cannot be compared and is stored each time.
    if (!localMsgId.empty() && store->hasMessageWithLocalMsgId(localMsgId)) {
        LUM_LOG_INFO("A pushed message already stored (%s) is dropped", localMsgId.c_str());
        return;
    }
    LUM_LOG_RAW(plat::log::Level::Info, "receive msg time = %lld \n", static_cast<long long>(message.mCreateTime));
    lumoroMessage stored;
    stored.remoteContact = memberText(fields, "fromuserid");
    stored.localContact = memberText(fields, "touserid");
    stored.messageBody = *text;
    std::weak_ptr<phoneCallCenter> weak = weak_from_this();
    // Copied for the callback, since the text belongs to the event and saving may finish after the
    // event is gone.
    const std::string body = *text;
    store->saveReceivedMessageFor(account, stored, [weak, account, body, sender, message](int rowId) {
        auto self = weak.lock();
        if (!self) return;
        // Asked again after saving, because the account may have changed in between; the row is
        // kept for its owner either way.
        if (sqlBase* owner = self->impl_->context.store; owner && !owner->isSessionOf(account)) {
            LUM_LOG_INFO("a text that came while its account signed out is stored for it, not shown");
            return;
        }
        self->onIncomingMessage(body, sender, message, rowId);
    });
}

void phoneCallCenter::onIncomingMessage(const std::optional<std::string>& text, const std::string& remoteNumber,
                                        const lumMessage& message, int32_t recordId) {
    LUM_LOG_RAW(plat::log::Level::Info, "onIncomingMessage:%s", text ? text->c_str() : "(null)");
    if (!text) return;
    // A text that comes while its account signs out is only stored for it:
    // no notice, no screen of it opens over the login window.
    if (impl_->context.store && impl_->context.store->signingOut()) {
        LUM_LOG_INFO("a text that came while its account signed out is stored for it, not shown");
        return;
    }
    // Reset before the receive event goes out, since a later reset would wipe a read mark set by
    // one of its handlers.
    impl_->incomingReadState = 0;
    auto info = std::make_shared<UserInfo>();
    if (!remoteNumber.empty()) info->set("number", plat::Value(remoteNumber));
    info->set("message", plat::Value(*text));
    if (sqlBase* store = impl_->context.store) {
        // Group and one-to-one messages are looked up separately, so the same row id can mean
        // different messages; a non-empty group id picks the lookup.
        if (!message.field("togroupuuid").value_or("").empty()) {
            if (auto row = store->getGroupMessageByID(recordId)) info->set("messagerecord", *row);
        } else if (auto row = store->getMessageByID(recordId)) {
            info->set("messagerecord", *row);
        }
    }
    {
        // The lock covers this one assignment and is released before the events below, so their
        // handlers do not run under it.
        std::lock_guard guard(impl_->stateMutex);
        impl_->incomingContact = remoteNumber;
    }
    // Invitations are left out of the chat events, but they still get the desktop notice and go on
    // to showMessage.
    if (message.mType != kConferenceInvite && message.mType != kGroupChatInvite) {
        Notification::performData(MESSAGE_RECEIVE_EVENT, info);
        Notification::performData(WHATSUP_UPDATE);
    }
    showNotification(remoteNumber, noticeBody(message));
    showMessage("New message", message, impl_->incomingReadState == 0);
}

void phoneCallCenter::showMessage(const std::string&, const lumMessage& message, bool) {
    {
        std::lock_guard guard(impl_->stateMutex);
        impl_->incomingMessage = message;
    }
    // The message is kept for every type, but just these two types start an action. Pushed login
    // notices are dropped earlier and do not get this far.
    if (message.mType == kConferenceInvite) {
        openConferenceInvitation(*this, message);
    } else if (message.mType == kLoginNotice) {
        forcedLogout(*this, message);
    }
}

// The mark holds until the next incoming message sets it back to 0.
void phoneCallCenter::setIncomingMessageRead() { impl_->incomingReadState = 1; }

void phoneCallCenter::getOfflineMessage(OfflineMessagesCallback completion) {
    LUM_LOG_RAW(plat::log::Level::Info, "getOfflineMessage()...");
    if (!impl_->context.api) return;
    std::weak_ptr<phoneCallCenter> weak = weak_from_this();
    impl_->context.api->getOfflineMessage([weak, completion](const plat::Value& reply, const std::optional<RestError>& error) {
        auto self = weak.lock();
        if (!self) return;
        if (error) {
            LUM_LOG_RAW(plat::log::Level::Error, "call getOfflineMessage error: %s", error->message.c_str());
            return;
        }
        // A reply without a message list ends with none, which lets the caller tell it from an
        // empty list.
        if (!reply.is_object() || !reply.contains("messages") || !reply.at("messages").is_array()) {
            LUM_LOG_RAW(plat::log::Level::Info, "getOfflineMessageerror return nil");
            if (completion) completion(std::nullopt);
            return;
        }
        LUM_LOG_RAW(plat::log::Level::Info, "getOfflineMessage successful");
        const plat::Value& messages = reply.at("messages");
        LUM_LOG_INFO("%zu offline messages are handed on", messages.size());
        for (const plat::Value& entry : messages) {
            const std::optional<std::string> content = memberText(entry, "content");
            // One bad entry is skipped and the rest are still delivered. The object test also
            // guards entry.value() below, which throws on anything but an object.
            if (!entry.is_object() || !content) {
                LUM_LOG_WARN("An offline message without content is skipped");
                continue;
            }
            const std::string from = memberText(entry, "from").value_or("");
            const std::string to = memberText(entry, "to").value_or("");
            const plat::Value stamp = entry.value("timestamp", plat::Value());
            // A missing or non-numeric stamp is handed on as "0".
            const std::string timestamp =
                std::to_string(stamp.is_number() ? static_cast<int32_t>(stamp.get<int64_t>()) : 0);
            // The pointers refer to strings of this loop turn, so they are valid only during the
            // call below; a handler must copy what it wants to keep. The order of the eight places
            // is fixed by the event.
            const char* params[8] = {from.c_str(), to.c_str(), "", "text/html", content->c_str(), timestamp.c_str(), "", ""};
            self->handleEngineEvent("onMessage", params);
        }
        // Called after the events have been handed on, with the list as received, so entries
        // skipped above are still in it.
        if (completion) completion(messages);
    });
}

void phoneCallCenter::inviteMemberToConference(const ConferenceInvite& invite) {
    for (const ConferenceInviteMember& member : invite.members) {
        // The inviter and contacts who are not members get no message.
        if (member.isMyOwn || !member.isLumoroMember) continue;
        const auto record = sendMsgToPhone(member.lumUserId, "", "", invite.encodedMessage, kConferenceInvite,
                                           invite.messageObject);
        // The returned record is a copy taken before posting, so pending means the message was
        // queued, not delivered. No record comes back when the UAC is not set up.
        LUM_LOG_RAW(plat::log::Level::Info, "%s", record && record->msgState == kStatePending ? "sendSuccess" : "sendFailed");
    }
}

}  // namespace lumoro
