#pragma once
// The rules a conversation record answers for the screens: whether it is
// muted, whether a message may be sent and which text stands in the input
// field when not, its broadcast list, and when it joins the dialog list.

#include <functional>
#include <memory>
#include <string>

#include "schema/Schema.h"

namespace lumoro {

// A mute lasts a year from the moment it is asked for.
inline constexpr int32_t kMuteSeconds = 31536000;

// A secret chat is never muted; otherwise muted while mute_until is later
// than now. No settings count as mute_until 0.
bool isMute(const TL_conversation& dialog);

// A mute of a year from now, or none. The dialog's settings are read and
// written on the stage queue, which owns them; the dialog then takes the
// new mute_until, the chat store its row (a placeholder with no message
// yet is not stored), PUSHNOTIFICATION_UPDATE is posted, and the
// completion runs on the main thread with the muted state after the
// change. The notify-settings request is made but not sent: this client
// has no service for it.
using MuteCompletion = std::function<void(bool muted)>;
void mute(const std::shared_ptr<TL_conversation>& dialog, MuteCompletion completion = {});
void unmute(const std::shared_ptr<TL_conversation>& dialog, MuteCompletion completion = {});
// Unmute when the stored mute_until is not 0, else mute.
void muteOrUnmute(const std::shared_ptr<TL_conversation>& dialog, MuteCompletion completion = {});

// Keeps the settings (written on the stage queue, waited for) and posts
// PUSHNOTIFICATION_UPDATE {"peer_id", "is_mute"}.
void updateNotifySettings(const std::shared_ptr<TL_conversation>& dialog,
                          std::shared_ptr<SVPeerNotifySettings> settings);

// A user dialog and a broadcast list: yes. A group chat: only a normal chat
// not left (a chat the cache lacks counts as normal). A secret chat: only
// with its key state established.
bool canSendMessage(const TL_conversation& dialog);
// The text shown in place of the input field, "" when there is none.
std::string blockedText(const TL_conversation& dialog);

// The broadcast list of the dialog's peer, or null.
std::shared_ptr<TL_broadcast> broadcast(const TL_conversation& dialog);

// A secret chat always; otherwise once it has a date and is no placeholder.
bool isAddToList(const TL_conversation& dialog);

// Once the dialog has a top message it is no placeholder any more and is
// written to the chat store, so that it is there after a restart.
void save(const std::shared_ptr<TL_conversation>& dialog);

}  // namespace lumoro
