#pragma once
// The registration state of one person's devices as the presence replies
// give it: up to three mobile clients and three desk phones. The service's
// status texts are kept as sent ("online" is the one the views test).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Value.h"

namespace lumoro {

class lumUserEndpoint {
public:
    int32_t ID = 0;
    int32_t userId = 0;
    std::string lumUserId;
    std::string mobile1Ua, mobile1Device, mobile1Status;
    std::string mobile2Ua, mobile2Device, mobile2Status;
    std::string mobile3Ua, mobile3Device, mobile3Status;
    std::string hardphone1Ua, hardphone1Status;
    std::string hardphone2Ua, hardphone2Status;
    std::string hardphone3Ua, hardphone3Status;

    // Never fails: missing, null and wrongly typed values give the defaults.
    static std::shared_ptr<lumUserEndpoint> decodeUserEndpointFromDictionary(const plat::Value& endpoint);
};

}  // namespace lumoro
