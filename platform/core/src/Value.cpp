/*
 * Writes and reads JSON, reporting unreadable text through an empty result and an optional
 * message. Nesting is measured before parsing, so no Value deeper than the limit is built from
 * text.
 */
#include "platform/core/Value.h"

namespace plat {
namespace {

// Nesting depth of the text, counted outside strings; stops counting once
// past the limit.
bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // An escaped quote must not end the string, or brackets after it would be counted.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            // {"a":[1]} reaches depth 2, which a limit of 2 still allows.
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace

std::string writeJson(const Value& value, int indent) {
    // Invalid UTF-8 in strings becomes U+FFFD; the library's default would throw.
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Value> readJson(std::string_view text, std::string* error) {
    if (nestsDeeperThan(text, kMaxJsonDepth)) {
        if (error) *error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return std::nullopt;
    }
    try {
        return Value::parse(text);
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace plat
