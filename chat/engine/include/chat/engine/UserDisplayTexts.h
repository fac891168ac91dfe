#pragma once
// The prepared texts of a user: the display name (at most 30 UTF-16 units,
// never cut inside a character), the whole name the secret-chat title bar
// shows, the five attributed names of the screens, the dialog name, the
// phone in international form, the online test and the last-seen line. The
// users cache rebuilds the names whenever a user enters it or changes;
// readers on any thread get the kept texts.

#include <cstdint>
#include <memory>
#include <string>

#include "schema/Schema.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

inline constexpr size_t kUserNameLength = 30;

// Builds and keeps the display name and the whole name from the names
// (trimmed, on one line, "<" and ">" escaped), and the five attributed names.
void rebuildNames(const std::shared_ptr<SVUser>& user);

// The kept attributed names (null before `rebuildNames`), shared by the
// views that show them: a selected row switches one to its selected look in
// place. The dialog row's (dark grey for a contact, else blue; white and
// near-white when selected), a secret chat's dialog row's (the lock, then
// the title-bar name in green), the chat information lists' (grey), the
// conversation title bar's (the display name, or the phone for a user of
// the other kind; centred) and a secret chat's title bar's (the black lock,
// then the whole name; centred).
using UserTitle = std::shared_ptr<OVMutableAttributedString>;
UserTitle dialogTitle(const std::shared_ptr<SVUser>& user);
UserTitle dialogTitleEncrypted(const std::shared_ptr<SVUser>& user);
UserTitle chatInfoTitle(const std::shared_ptr<SVUser>& user);
UserTitle titleForMessage(const std::shared_ptr<SVUser>& user);
UserTitle encryptedTitleForMessage(const std::shared_ptr<SVUser>& user);
// The kept display name (the one `rebuildNames` made; empty before).
std::string fullName(const std::shared_ptr<SVUser>& user);
// The kept whole name, as the secret chat's title bar shows it.
std::string encryptedTitleName(const std::shared_ptr<SVUser>& user);
// The title-bar name: the formatted phone for a user of the other kind,
// else the display name.
std::string titleName(const std::shared_ptr<SVUser>& user);
// The trimmed first name, else the last name, else "User.Deleted"; on one
// line and cut to 30 units.
std::string dialogFullName(const SVUser& user);
// "+<phone>" in international form; "User.Hidden" without a phone.
std::string phoneWithFormat(const SVUser& user);

// The signed-in user always; otherwise while now is before the status time.
bool isOnline(const std::shared_ptr<SVUser>& user);
// "Account.Online", "Account.Invisible", "Account.Offline" or
// "Time.last_seen" with the relative time.
std::string lastSeen(const std::shared_ptr<SVUser>& user);
// The same with the signed-in user's id already at hand, for lists that
// would otherwise ask the stage queue for it once per row.
bool isOnline(const std::shared_ptr<SVUser>& user, int32_t selfId);
// The same at a time already read, for counting a whole list at one instant.
bool isOnline(const std::shared_ptr<SVUser>& user, int32_t selfId, int32_t now);
std::string lastSeen(const std::shared_ptr<SVUser>& user, int32_t selfId);

// The request object naming the user, by its kind.
std::shared_ptr<SVInputUser> inputUser(const std::shared_ptr<SVUser>& user);
// The peer object naming the user in a request: a contact by its id, any
// other user by its id and access hash. (The user's dialog is
// `dialogForUser`, whether it is blocked `BlockedUsersManager::isBlocked`.)
std::shared_ptr<SVInputPeer> inputPeer(const std::shared_ptr<SVUser>& user);

}  // namespace lumoro
