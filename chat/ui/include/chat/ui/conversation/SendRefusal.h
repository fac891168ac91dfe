#pragma once
// Why nothing may be sent into a conversation, as the text key an alert
// shows; none when it takes messages. A chat-model conversation refuses
// while its group is left or gone, its secret chat has no key, or its user
// is blocked; a group of the service's own refuses while it names no group.

#include <optional>
#include <string>

namespace lumoro {

class TL_conversation;

std::optional<std::string> sendRefusalKey(const TL_conversation& conversation);

}  // namespace lumoro
