#pragma once
// One row of the group and conference message table.

#include <cstdint>
#include <optional>
#include <string>

#include "store/lumMessage.h"

namespace lumoro {

struct lumGroupMessageRecord {
    int32_t ID = 0;
    int32_t userid = 0;
    int32_t localMsgId = 0;
    int32_t msgType = 0;
    int32_t hasRead = 0;
    int32_t msgState = 0;
    int32_t createTime = 0;  // whole seconds since 1970
    std::string groupUUID;
    std::string senderUserId;
    std::string displayName;
    std::string content;
    std::string attachmentName;
    std::optional<lumMessage> messageObject;
};

}  // namespace lumoro
