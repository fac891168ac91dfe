// Sending one-to-one instant messages: stored first, kept in the sending
// list, posted to the instant-messaging service; the service's answer marks
// the row delivered or failed and ends the record's stay in the list.

#include <algorithm>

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
    {
        std::lock_guard guard(impl_->listMutex);
        impl_->sending.push_back(record);
    }
    const lumMessageRecord sent = *record;
    if (!impl_->context.api) {
        postCompleted(*this, record, false);
        return sent;
    }
    std::weak_ptr<phoneCallCenter> weak = weak_from_this();
    impl_->context.api->sendWebSocketConfMessage(
        own, remoteUuid, message, [weak, record](const plat::Value& reply, const std::optional<RestError>& error) {
            auto self = weak.lock();
            if (!self) return;
            const bool accepted = !error && serviceAccepted(reply);
            if (!accepted)
                LUM_LOG_WARN("The service did not accept message %d to %s: %s", record->ID, record->contact.c_str(),
                             error ? error->message.c_str() : plat::writeJson(reply).c_str());
            postCompleted(*self, record, accepted);
        });
    return sent;
}

}  // namespace lumoro
