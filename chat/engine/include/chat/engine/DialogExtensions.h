#pragma once
// A dialog's kind and what it points at: its input peer, the group chat or
// secret chat of its peer in the chats cache, its user in the users cache;
// its unread count's steps and the key its kept state is found under.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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
// The users cache's entry under the peer's user id; null for a dialog of a chat.
std::shared_ptr<SVUser> user(const SVDialog& dialog);

// The unread count set, a negative one as 0; one more; one less, never below 0.
void setUnreadCount(SVDialog& dialog, int32_t count);
void addUnread(SVDialog& dialog);
void subUnread(SVDialog& dialog);

// Whether a dialog is the one of that peer id (the peer's signed peer id).
std::function<bool(const SVDialog&)> predicateForPeer(int32_t peerId);
// "<kind>_<chat id>_<user id>": the key under which a dialog's kept state
// (its unsent text, its history loader's answers) is found again.
std::string cacheKey(const SVDialog& dialog);
// A 64-bit hash of that key: the kind and the peer id side by side, so equal
// keys hash alike and two different keys never do.
uint64_t cacheHash(const SVDialog& dialog);

}  // namespace lumoro
