#pragma once
// One entry of the codec list the PBX hands out at login.

#include <cstdint>
#include <string>

#include "platform/core/Value.h"

namespace lumoro {

struct lumMobileCodec {
    std::string codec;
    int32_t priority = 0;

    // One element of the codec reply, with "codec" and "priority".
    static lumMobileCodec decodeMobileFromDictionary(const plat::Value& element);
};

}  // namespace lumoro
