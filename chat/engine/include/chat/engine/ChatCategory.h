#pragma once
// What a group chat knows beyond its wire fields: its kind, its dialog, its
// title cut for display, its attributed titles and its member lines. The
// kind and the two attributed titles are kept on the chat object.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "schema/Schema.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

// Chat kinds.
namespace chat_type {
inline constexpr int32_t kNormal = 0;
inline constexpr int32_t kForbidden = 1;
inline constexpr int32_t kEmpty = 2;
}  // namespace chat_type

// The kept kind, else rebuildType.
int32_t type(const std::shared_ptr<SVChat>& chat);
// Works the kind out from the class and keeps it.
int32_t rebuildType(const std::shared_ptr<SVChat>& chat);
void setType(const std::shared_ptr<SVChat>& chat, int32_t kind);

// The chat's dialog in the dialogs cache.
std::shared_ptr<TL_conversation> dialog(const SVChat& chat);

// The title cut to its first 50 UTF-16 units, never inside a character.
inline constexpr size_t kChatTitleLength = 50;
std::string cropTitle(const SVChat& chat);

// Titles of dialog rows and of the conversation title bar, built anew on
// every call and kept on the chat; the chat-information title, plain.
std::shared_ptr<OVMutableAttributedString> dialogTitle(const std::shared_ptr<SVChat>& chat);
std::shared_ptr<OVMutableAttributedString> titleForMessage(const std::shared_ptr<SVChat>& chat);
std::shared_ptr<OVMutableAttributedString> titleForChatInfo(const SVChat& chat);
std::shared_ptr<OVMutableAttributedString> getDIALOGTITLE(const std::shared_ptr<SVChat>& chat);
std::shared_ptr<OVMutableAttributedString> getTITLEFORMESSAGE(const std::shared_ptr<SVChat>& chat);

// "n members[, o online]" of search rows and of the conversation title bar;
// the online part only when the full-chat cache knows more than 0 online.
std::shared_ptr<OVMutableAttributedString> statusForSearchTableView(const SVChat& chat);
std::shared_ptr<OVMutableAttributedString> statusForMessagesHeaderView(const SVChat& chat);
// The status line a status field shows when no screen chose another.
std::shared_ptr<OVMutableAttributedString> statusAttributedString(const SVChat& chat);

}  // namespace lumoro
