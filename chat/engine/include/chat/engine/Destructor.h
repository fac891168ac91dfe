#pragma once
// A self-destruct timer of a secret chat: from message `max_id` on, a message
// lives `ttl` seconds once read. The chat store keeps one row per change.

#include <cstdint>

namespace lumoro {

struct Destructor {
    int32_t ttl = 0;
    int32_t max_id = 0;
    int32_t chat_id = 0;

    static Destructor initWithTLL(int32_t ttl, int32_t max_id, int32_t chat_id) { return {ttl, max_id, chat_id}; }
    bool operator==(const Destructor&) const = default;
};

}  // namespace lumoro
