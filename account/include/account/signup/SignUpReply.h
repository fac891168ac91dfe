#pragma once
// How the sign-up screens read a verification reply: a reply counts as a
// success when it arrived as a JSON object that carries no error ("error"
// or "errors" set, "status" of "error" or "fail", "success" false). A
// failure comes with a one-line reason fit for the error line.

#include <optional>
#include <string>

#include "platform/core/Value.h"
#include "service/RestError.h"

namespace lumoro {

struct SignUpReply {
    bool ok = false;
    std::string reason;

    static SignUpReply judge(const plat::Value& reply, const std::optional<RestError>& error);
    // A text of the reply for `key`, if it has one.
    static std::string text(const plat::Value& reply, const std::string& key);
};

}  // namespace lumoro
