#pragma once
// One entry of the codec list the PBX hands out at login.

#include <cstdint>
#include <string>

#include "platform/core/Value.h"

namespace lumoro {

struct lumMobileCodec {
    std::string codec;
    int32_t priority = 0;

    // The priority of an element that names none.
    static constexpr int32_t kDefaultPriority = 200;

    // One element of the codec reply, with "codec" and "priority": a missing
    // name is empty, a missing priority kDefaultPriority, one that is not a
    // number 0; anything but an object gives an empty entry of priority 0.
    static lumMobileCodec decodeMobileFromDictionary(const plat::Value& element);
};

}  // namespace lumoro
