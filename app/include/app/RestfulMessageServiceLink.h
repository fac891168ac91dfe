#pragma once
// The store's two service look-ups for received messages (the card of an
// unknown sender, the group of an unknown group chat), made by the REST
// client; replies come back on the main thread.

#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "store/MessageLinks.h"

namespace lumoro {

class RestfulMessageServiceLink : public MessageServiceLink {
public:
    explicit RestfulMessageServiceLink(lumRestfulAPI& api) : api_(api) {}
    void getInboxBizcard(const std::string& cardUuid, ServiceReply callback) override {
        api_.getInboxBizcard(cardUuid, withErrorText(std::move(callback)));
    }
    // A group's record is a few kilobytes: a reply past kLargestGroupReply is
    // broken off and judged as no group (asking again would fetch it again);
    // a transport error or a 5xx is an error worth asking again.
    void webGetConferenceInfo(const std::string& groupUuid, const std::string& password, const std::string& userId,
                              ServiceReply callback) override {
        api_.webGetConferenceInfoWithStatus(
            groupUuid, password, userId, kLargestGroupReply,
            [callback = std::move(callback)](const plat::Value& reply, long status,
                                             const std::optional<RestError>& error) {
                if (error && error->isReplyTooLarge()) {
                    LUM_LOG_ERROR("The group's reply was larger than %zu bytes and is not read", kLargestGroupReply);
                    callback(nullptr, std::nullopt);
                } else if (error) {
                    callback(nullptr, error->message);
                } else if (status >= 500) {
                    callback(nullptr, "the service answered " + std::to_string(status));
                } else {
                    callback(reply, std::nullopt);
                }
            });
    }

private:
    static constexpr size_t kLargestGroupReply = 1024 * 1024;

    static RestCallback withErrorText(ServiceReply callback) {
        return [callback = std::move(callback)](const plat::Value& reply, const std::optional<RestError>& error) {
            callback(reply, error ? std::optional<std::string>(error->message) : std::nullopt);
        };
    }
    lumRestfulAPI& api_;
};

}  // namespace lumoro
