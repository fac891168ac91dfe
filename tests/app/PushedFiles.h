#pragma once
// File messages from bob to alice as the chat service pushes them: the
// message's own wire form with the sender, the receiver and the local id.

#include <string>

#include "platform/core/Value.h"
#include "store/lumMessage.h"

namespace apptest {

// A file message (2 photo, 3 document) naming its file.
inline lumoro::lumMessage fileMessage(int32_t type, const std::string& content, const std::string& name) {
    lumoro::lumMessage message;
    message.mType = type;
    message.mContent = content;
    message.mFilename = name;
    return message;
}

inline std::string pushedFromBob(const lumoro::lumMessage& message, const std::string& localId, int64_t createTime) {
    lumoro::lumMessage stamped = message;
    stamped.mCreateTime = createTime;
    plat::Value frame = plat::readJson(stamped.encodeToString().value()).value();
    frame["message"]["fromuserid"] = "7881000002";
    frame["message"]["touserid"] = "7881000001";
    frame["message"]["type"] = "friend";
    frame["message"]["local_msg_id"] = localId;
    frame["im_type"] = 0;
    return plat::writeJson(frame);
}

}  // namespace apptest
