// Sending one-to-one instant messages: stored first, kept in the sending
// list, posted to the instant-messaging service; the service's answer marks
// the row delivered or failed and ends the record's stay in the list. Rows
// an earlier run posted but never saw answered are posted again once this
// run can send, and settled by that answer. Rows whose post found no
// service are posted again, once, when it is back (the push socket opens
// again, or the registrar answers), across a log-out up to the same user's
// next sign-in of this run; a refused text waits for the user.

#include <algorithm>
#include <utility>

#include "CallCenterState.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "telephony/TelephonyNames.h"

namespace lumoro {

namespace {

bool serviceAccepted(const plat::Value& reply) {
    if (!reply.is_object() || !reply.contains("response") || !reply.at("response").is_object()) return false;
    const plat::Value& response = reply.at("response");
    return response.contains("status") && response.at("status").is_string() &&
           response.at("status").get<std::string>() == "ok";
}

void postCompleted(phoneCallCenter& center, const std::shared_ptr<lumMessageRecord>& record, bool accepted) {
    auto& impl = TelephonyInternals::of(center);
    {
        std::lock_guard guard(impl.listMutex);
        std::erase(impl.sending, record);
    }
    record->msgState = accepted ? phoneCallCenter::kStateDelivered : phoneCallCenter::kStateFailed;
    if (impl.context.store) impl.context.store->updateSendMessageState(record->ID, record->msgState);
    postDefault(ONMESSAGESTATUS, userInfoOf({{"status", record->msgState},
                                             {"id", record->ID},
                                             {"contact", record->contact},
                                             {"calllid", record->callid}}));
}

void keepForTheServiceBack(phoneCallCenter& center, int32_t rowId) {
    if (rowId <= 0) return;
    auto& impl = TelephonyInternals::of(center);
    const std::string own = impl.ownNumber();
    std::lock_guard guard(impl.listMutex);
    impl.failedWhileAwayOwner = own;
    auto& rows = impl.failedWhileAway;
    // Kept in row order, the order the texts were written in.
    const auto at = std::lower_bound(rows.begin(), rows.end(), rowId);
    if (at == rows.end() || *at != rowId) rows.insert(at, rowId);
}

// Lists the stored record as sending and posts it once the posts before it
// to the same conversation are answered: posted side by side, texts written
// one after another could reach the service, and so the peer, in another
// order. Its own answer settles it, then the next one goes.
void postStored(phoneCallCenter& center, const std::shared_ptr<lumMessageRecord>& record, const std::string& own,
                const std::string& remoteUuid) {
    auto& impl = TelephonyInternals::of(center);
    {
        std::lock_guard guard(impl.listMutex);
        impl.sending.push_back(record);
    }
    if (!impl.context.api) {
        postCompleted(center, record, false);
        return;
    }
    std::weak_ptr<phoneCallCenter> weak = center.weak_from_this();
    lumRestfulAPI* api = impl.context.api;
    impl.posts.post(remoteUuid, [weak, api, record, own, remoteUuid](OrderedPosts::Done done) {
        if (!weak.lock()) return done();
        api->sendWebSocketConfMessage(
            own, remoteUuid, record->content,
            [weak, record, done](const plat::Value& reply, const std::optional<RestError>& error) {
                auto self = weak.lock();
                if (!self) return done();
                const bool accepted = !error && serviceAccepted(reply);
                if (!accepted)
                    LUM_LOG_WARN("The service did not accept message %d to %s: %s", record->ID,
                                 record->contact.c_str(),
                                 error ? error->message.c_str() : plat::writeJson(reply).c_str());
                if (error) keepForTheServiceBack(*self, record->ID);
                postCompleted(*self, record, accepted);
                done();
            });
    });
}

std::vector<int32_t> takeFailedWhileAway(phoneCallCenter& center) {
    auto& impl = TelephonyInternals::of(center);
    std::lock_guard guard(impl.listMutex);
    return std::exchange(impl.failedWhileAway, {});
}

bool isSending(const phoneCallCenter::Impl& impl, int32_t rowId) {
    std::lock_guard guard(impl.listMutex);
    return std::any_of(impl.sending.begin(), impl.sending.end(),
                       [rowId](const auto& record) { return record->ID == rowId; });
}

}  // namespace

std::optional<lumMessageRecord> phoneCallCenter::sendMsgToPhone(const std::string& phone, const std::string& localUuid,
                                                                const std::string& remoteUuid,
                                                                const std::string& message, int32_t messageType,
                                                                const std::optional<lumMessage>& messageObject) {
    if (!impl_->uacSetup) {
        LUM_LOG_RAW(plat::log::Level::Info, "UAC not setup, skip Send message %s", message.c_str());
        return std::nullopt;
    }
    const std::string own = impl_->ownNumber();
    const int32_t rowId = impl_->context.store
                              ? impl_->context.store->saveSendMessage(phone, localUuid, remoteUuid, phone, own,
                                                                      message, messageObject, messageType)
                              : 0;
    auto record = std::make_shared<lumMessageRecord>();
    record->ID = rowId;
    record->contact = phone;
    record->callid = own;
    record->content = message;
    record->msgState = kStatePending;
    record->msgType = messageType;
    const lumMessageRecord sent = *record;
    postStored(*this, record, own, remoteUuid);
    return sent;
}

void phoneCallCenter::postInTurn(const std::string& remoteUuid, OrderedPosts::Post post) {
    impl_->posts.post(remoteUuid, std::move(post));
}

void phoneCallCenter::sendUnansweredMessages() {
    if (!impl_->uacSetup || !impl_->context.store) return;
    const std::string own = impl_->ownNumber();
    for (lumMessageRecord& row : impl_->context.store->getUnansweredSendMessages()) {
        if (isSending(*impl_, row.ID)) continue;
        // The same content, with the same local message id: a receiver that
        // has it already drops the second copy.
        LUM_LOG_INFO("Message %d to %s was never answered: it is posted again", row.ID, row.contact.c_str());
        auto record = std::make_shared<lumMessageRecord>(std::move(row));
        record->callid = own;
        postStored(*this, record, own, record->remoteUuid.empty() ? record->contact : record->remoteUuid);
    }
}

void phoneCallCenter::sendMessagesFailedWhileAway() {
    if (!impl_->uacSetup || !impl_->context.store) return;
    const std::vector<int32_t> rows = takeFailedWhileAway(*this);
    if (rows.empty()) return;
    const std::string own = impl_->ownNumber();
    for (const int32_t rowId : rows) {
        std::optional<lumMessageRecord> row = impl_->context.store->getMessageByID(rowId);
        // Deleted, or sent again by the user in the meantime: nothing is due.
        if (!row || row->msgState != kStateFailed || isSending(*impl_, rowId)) continue;
        LUM_LOG_INFO("Message %d to %s failed while the service was away: it is posted again", rowId,
                     row->contact.c_str());
        auto record = std::make_shared<lumMessageRecord>(std::move(*row));
        record->callid = own;
        record->msgState = kStatePending;
        impl_->context.store->updateSendMessageState(rowId, kStatePending);
        postDefault(ONMESSAGESTATUS, userInfoOf({{"status", kStatePending},
                                                 {"id", rowId},
                                                 {"contact", record->contact},
                                                 {"calllid", own}}));
        postStored(*this, record, own, record->remoteUuid.empty() ? record->contact : record->remoteUuid);
    }
}

}  // namespace lumoro
