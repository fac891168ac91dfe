#pragma once
// Turning a reply body into the value a completion block receives.

#include <string>

#include "platform/core/Value.h"

namespace lumoro::detail {

enum class ReplyDecoding {
    // The text the reply declares: UTF-8 unless it names ISO-8859-1 (JSON is UTF-8
    // by definition, so a reply that declares nothing is read as UTF-8).
    DeclaredCharset,
    // The bytes as UTF-8, whatever the reply declares.
    Utf8Bytes,
};

// The parsed JSON object or array, or null when the body is no such JSON.
plat::Value parseReply(const std::string& body, const std::string& contentType, ReplyDecoding decoding);

// The charset parameter of a Content-Type, lower-cased, or empty.
std::string declaredCharset(const std::string& contentType);

}  // namespace lumoro::detail
