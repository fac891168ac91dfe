// Card-group notices and the share records of a card, through the card service.

#include "bizcard/businessCardUtils.h"
#include "platform/core/Log.h"
#include "platform/core/Value.h"
#include "service/bizcardRestfullAPI.h"

namespace lumoro {

void businessCardUtils::notifyGroup(const std::string& groupUuid, const std::string& action, const char* operation) {
    if (!parts_.cards) return;
    const std::string userId = parts_.cards->mActiveNumber();
    lumMessage notice = lumMessage::initGroupInviteResponseMessage(groupUuid, userId, action);
    const std::optional<std::string> text = notice.encodeToString();
    if (!text) return;
    // Copied because the reply may come after the caller's pointer is gone. The callback touches
    // no member, so it needs no check that the helper still lives.
    const std::string name = operation;
    parts_.cards->sendGroupMessageWithUUID(userId, groupUuid, *text,
                                           [name](const plat::Value&, const std::optional<RestError>& error) {
                                               if (error)
                                                   LUM_LOG_ERROR("%s Call API error, %s", name.c_str(), error->message.c_str());
                                               else
                                                   LUM_LOG_INFO("%s call API successful.", name.c_str());
                                           });
}

bool businessCardUtils::getBizcardShareRecords(const std::string& cardName, RecordsDone done) {
    if (!parts_.cards) return false;
    // Once the helper is gone the token has expired and the reply is dropped without calling done.
    std::weak_ptr<int> alive = alive_;
    parts_.cards->getBizcardShareRecords(cardName, [alive, cardName, done](const plat::Value& reply,
                                                                          const std::optional<RestError>& error) {
        if (alive.expired()) return;
        if (error) {
            LUM_LOG_ERROR("call getBizcardShareRecords error: %s", error->message.c_str());
            return;
        }
        // A missing status is read as a default Value, which does not equal "ok", so such a reply
        // counts as refused.
        const bool ok = reply.is_object() && reply.value("status", plat::Value()) == "ok";
        if (!ok) {
            LUM_LOG_ERROR("getBizcardShareRecords %s error. Response: %s", cardName.c_str(),
                          reply.is_object() && reply.contains("response") ? plat::writeJson(reply["response"]).c_str() : "none");
            if (done) done(std::nullopt);
            return;
        }
        LUM_LOG_INFO("getBizcardShareRecords for bizcard %s successful", cardName.c_str());
        // Each level is checked before the next is entered. The pointer looks into reply and holds
        // only within this callback.
        const plat::Value* data = reply.contains("response") && reply["response"].is_object() &&
                                          reply["response"].contains("data")
                                      ? &reply["response"]["data"]
                                      : nullptr;
        if (!done) return;
        // An empty "records" list is still handed on as a list; only a reply without the key gives
        // none.
        if (data && data->is_object() && data->contains("records"))
            done((*data)["records"]);
        else
            done(std::nullopt);
    });
    return true;
}

// A good reply hands its "data" on: the caller asked for the shared cards,
// and dropping them would answer nothing at all.
bool businessCardUtils::getBizcardShareRecords(SharedCardsDone done) {
    if (!parts_.cards) return false;
    std::weak_ptr<int> alive = alive_;
    parts_.cards->getSharedCards([alive, done](const plat::Value& reply, const std::optional<RestError>& error) {
        if (alive.expired()) return;
        if (error) {
            LUM_LOG_ERROR("call getSharedCards error: %s", error->message.c_str());
            return;
        }
        const bool ok = reply.is_object() && reply.value("status", plat::Value()) == "ok";
        // Looked up before the status is judged, since the failure log prints it too.
        const plat::Value* response = reply.is_object() && reply.contains("response") ? &reply["response"] : nullptr;
        if (!ok) {
            LUM_LOG_ERROR("getSharedCards error. Response: %s", response ? plat::writeJson(*response).c_str() : "none");
            if (done) done(std::nullopt, std::nullopt);
            return;
        }
        LUM_LOG_INFO("getSharedCards successful");
        if (!done) return;
        // "data" goes on whole, whatever its type; the second argument stays empty on every path
        // here.
        if (response && response->is_object() && response->contains("data"))
            done((*response)["data"], std::nullopt);
        else
            done(std::nullopt, std::nullopt);
    });
    return true;
}

}  // namespace lumoro
