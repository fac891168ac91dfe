#pragma once
// How the file store's answers are judged. A reply is a failure when it is a
// JSON object whose "errcode" has an integer value above 0 (numbers, numeric
// texts and booleans count by their integer value; anything else is 0); the
// error then carries that code and the "detail" -> "message" text. Any other
// reply, JSON or not, is no failure.

#include <optional>
#include <string>
#include <string_view>

#include "media/filestore/qorbUtils.h"
#include "platform/core/Value.h"

namespace lumoro::filestore {

struct JudgedReply {
    plat::Value parsed;                   // the reply as JSON; null when it is none
    std::optional<FileStoreError> error;  // set for an "errcode" above 0
};

// `text` is the reply body as received; it is percent-decoded first.
JudgedReply judgeReply(std::string_view text);
// The integer value of an "errcode" of any kind.
long long integerValue(const plat::Value& value);

}  // namespace lumoro::filestore
