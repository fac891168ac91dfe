#pragma once
// The store's two service look-ups for received messages (the card of an
// unknown sender, the group of an unknown group chat), made by the REST
// client; replies come back on the main thread.

#include "service/lumRestfulAPI.h"
#include "store/MessageLinks.h"

namespace lumoro {

class RestfulMessageServiceLink : public MessageServiceLink {
public:
    explicit RestfulMessageServiceLink(lumRestfulAPI& api) : api_(api) {}
    void getInboxBizcard(const std::string& cardUuid, ServiceReply callback) override {
        api_.getInboxBizcard(cardUuid, withErrorText(std::move(callback)));
    }
    void webGetConferenceInfo(const std::string& groupUuid, const std::string& password, const std::string& userId,
                              ServiceReply callback) override {
        api_.webGetConferenceInfo(groupUuid, password, userId, withErrorText(std::move(callback)));
    }

private:
    static RestCallback withErrorText(ServiceReply callback) {
        return [callback = std::move(callback)](const plat::Value& reply, const std::optional<RestError>& error) {
            callback(reply, error ? std::optional<std::string>(error->message) : std::nullopt);
        };
    }
    lumRestfulAPI& api_;
};

}  // namespace lumoro
