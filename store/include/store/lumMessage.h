#pragma once
// The least of a chat message that the store reads: the members of the
// "message" object of a message JSON text.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace lumoro {

struct lumMessage {
    int32_t mType = 0;                    // "msg_type"
    std::optional<std::string> mFromUUID; // "from_uuid"
    std::optional<std::string> mToUUID;   // "to_uuid"
    std::optional<std::string> mFilename; // "file_name"
    int64_t mCreateTime = 0;              // "create_time", milliseconds
    int32_t mIsGroupChat = -1;            // "is_group_chat": 1 group chat, 0 conference
    std::optional<std::string> mFromUserId;  // "fromuserid"
    plat::Value mFields = plat::Value::object();  // every member of "message"
    // The parsed content of invitations and notices; left null by the
    // decoding here, filled by the readers that act on it.
    plat::Value mContentDictionary;

    // Decodes `{"message": {...}}`; text that is not such JSON gives empty
    // fields (type 0, creation time 0).
    static lumMessage initWithContentString(const std::string& text);

    // A text member of mFields ("togroupuuid", "displayname", ...), absent when missing.
    std::optional<std::string> field(const char* key) const;
};

}  // namespace lumoro
