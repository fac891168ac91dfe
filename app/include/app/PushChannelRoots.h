#pragma once
// The push channel's instant-messaging host and token, as the REST client
// holds them after the login's data-centre lookup and token step.

#include "service/lumRestfulAPI.h"
#include "store/PushChannelLink.h"

namespace lumoro {

class PushChannelRoots : public ServiceRootsLink {
public:
    explicit PushChannelRoots(lumRestfulAPI& api) : api_(api) {}
    std::string instantMessagingHost() const override { return api_.mUim(); }
    std::string accessToken() const override { return api_.mToken(); }

private:
    lumRestfulAPI& api_;
};

}  // namespace lumoro
