#pragma once
// The least the per-conversation and per-user event names need of a chat
// conversation and a chat user. The chat schema's types implement these.

#include <cstdint>

namespace lumoro {

class NotificationDialog {
public:
    virtual ~NotificationDialog() = default;
    // Conversation kind: 0 one-to-one, 1 group chat, 2 secret chat, 3 broadcast.
    virtual int32_t type() const = 0;
    virtual int32_t peerChatId() const = 0;
    virtual int32_t peerUserId() const = 0;
};

class NotificationUser {
public:
    virtual ~NotificationUser() = default;
    virtual int32_t n_id() const = 0;
};

}  // namespace lumoro
