#pragma once
// What a message knows beyond its wire fields: the signed peer id and the
// peer of its dialog, its history-filter mask, and its dialog (found in the
// dialogs cache, read from the chat store or made, then kept on the message).

#include <cstdint>
#include <memory>

#include "schema/Schema.h"

namespace lumoro {

// History-filter bits: a filter of mask F keeps a message whose mask shares a bit with F.
namespace filter_bit {
inline constexpr int32_t kAll = 0x2;
inline constexpr int32_t kPhoto = 0x8;
inline constexpr int32_t kVideo = 0x10;
inline constexpr int32_t kAudio = 0x20;
inline constexpr int32_t kDocument = 0x40;
inline constexpr int32_t kText = 0x80;
inline constexpr int32_t kContact = 0x100;
}  // namespace filter_bit

// A chat: its chat id for a secret chat or broadcast list (exact classes),
// else negated; otherwise the other user (the recipient of an outgoing
// message, the sender of an incoming one).
int32_t peer_id(const SVMessage& message);
std::shared_ptr<SVPeer> peer(const SVMessage& message);
int32_t filterType(const SVMessage& message);

// The message's dialog, looked up once and kept on the message: the dialogs
// cache, else the chat store's record (added to the cache), else a new
// placeholder. Null only when neither the cache nor the store is installed.
std::shared_ptr<TL_conversation> dialog(const std::shared_ptr<SVMessage>& message);
std::shared_ptr<TL_conversation> getDDialog(const std::shared_ptr<SVMessage>& message);
// Null removes the kept dialog.
void setDDialog(const std::shared_ptr<SVMessage>& message, const std::shared_ptr<TL_conversation>& dialog);

}  // namespace lumoro
