#pragma once
// The message sender's id sources: local message ids and random ids.

#include <cstdint>

namespace lumoro {

class MessageSender {
public:
    // The next local message id, from the counter kept in the standard user
    // defaults (see LocalIdCounter).
    static int32_t getFakeMessageId();
    // The next id of a local service message of a secret chat (from
    // 800000001 on, "store_secret_message_id").
    static int32_t getFutureMessageId();
    // Gets the counter ready in the background (ChatEngine::start does).
    static void prepareFakeMessageIds();
};

// 64 bits from the system's cryptographic random source (drawn in batches
// per thread, each value handed out once).
int64_t rand_long();

}  // namespace lumoro
