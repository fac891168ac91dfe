#pragma once
// Spreads what one service response carries over the caches and the chat
// store: messages (made local, delivery state received) to the messages
// cache and the store, users to the users cache (not stored here), chats to
// the chats cache and the store. Each cache queues its own part.

#include <memory>
#include <vector>

#include "schema/Schema.h"

namespace lumoro {

struct GlobalResponse {
    std::vector<std::shared_ptr<SVMessage>> messages;
    std::vector<std::shared_ptr<SVMessage>> n_messages;
    std::vector<std::shared_ptr<SVUser>> users;
    std::vector<std::shared_ptr<TLObject>> chats;  // group chats and secret chats
};

// Converts the message lists in place.
void proccessGlobalResponse(GlobalResponse& response);

}  // namespace lumoro
