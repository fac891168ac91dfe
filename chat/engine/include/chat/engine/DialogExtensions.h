#pragma once
// A dialog's kind and what it points at: its input peer, and the group chat
// or secret chat of its peer in the chats cache.

#include <cstdint>
#include <memory>

#include "schema/Schema.h"

namespace lumoro {

// Dialog types.
namespace dialog_type {
inline constexpr int32_t kUser = 0;
inline constexpr int32_t kChat = 1;
inline constexpr int32_t kSecret = 2;
inline constexpr int32_t kBroadcast = 3;
}  // namespace dialog_type

// 0 a user (no chat id, or no peer), 1 a group chat, 2 a secret chat, 3 any
// other chat peer (a broadcast list).
int32_t type(const SVDialog& dialog);
// A group-chat input peer with the chat id when the peer has one, else the empty one.
std::shared_ptr<SVInputPeer> inputPeer(const SVDialog& dialog);
// The chats cache's entry under the peer's chat id; null for a user dialog.
std::shared_ptr<SVChat> chat(const SVDialog& dialog);
std::shared_ptr<SVEncryptedChat> encryptedChat(const SVDialog& dialog);

}  // namespace lumoro
