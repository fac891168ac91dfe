#pragma once
// The page of a message row's author, opened by a click on the row's
// avatar or name: the chat user who wrote the message, or, for a message
// of the service (no chat author), the chat user whose number the
// author's directory record holds. With neither the request names user 0,
// which the application answers with "User nil".

#include <cstdint>

namespace lumoro {

class MessageTableItem;

// The chat user id the item's author page opens (0: none known).
int32_t authorPageUserId(const MessageTableItem& item);
// The id of the forwarded message's author (0: none).
int32_t forwardedAuthorPageUserId(const MessageTableItem& item);
// Asks the chat model to show that user's page.
void openUserPage(int32_t userId);

}  // namespace lumoro
