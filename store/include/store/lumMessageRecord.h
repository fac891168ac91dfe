#pragma once
// One row of the one-to-one message table or of the conversation-summary
// table. In a summary row `hasRead` holds the conversation's unread count.

#include <cstdint>
#include <optional>
#include <string>

#include "store/lumMessage.h"

namespace lumoro {

struct lumMessageRecord {
    int32_t ID = 0;
    int32_t userid = 0;
    std::string localUuid;
    std::string remoteUuid;
    int32_t msgId = 0;
    int32_t localMsgId = 0;
    int32_t msgType = 0;
    int32_t hasRead = 0;
    int32_t msgState = 0;
    int64_t createTime = 0;  // milliseconds since 1970
    std::string contact;
    std::string name;
    std::string callid;
    std::string content;
    std::string attachmentName;
    std::string localAvatar;
    std::string remoteAvatar;
    std::string localName;
    std::string remoteName;
    int32_t sipresultcode = 0;
    std::string sipresulttext;
    std::optional<lumMessage> messageObject;

    // The head-image operations answer the built-in default photo, whatever
    // the avatar fields hold.
    static constexpr const char* kDefaultHeadImage = "icon_chat_list_default_photo";
};

struct lumMessageDraft {
    int32_t ID = 0;
    int32_t userid = 0;
    int32_t msgType = 0;
    std::string contact;
    std::string content;
    std::string attachmentName;
};

}  // namespace lumoro
