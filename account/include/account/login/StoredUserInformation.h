#pragma once
// The signed-in user's PBX record kept on disk as
// "last_successful_user_info.json" in the card folder (local folder kind 1),
// so that an offline session and other screens can rebuild the directory
// record without the service. The file holds the "user" object as one JSON
// object without layout, written whole and atomically, readable by the user
// alone. The TURN user name and password do not go into it: they are kept in
// the secret store and put back when the file is read.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace lumoro {

class LocalFolderSet;
class SecretStore;
struct AccountContext;

class StoredUserInformation {
public:
    inline static constexpr const char* kFileName = "last_successful_user_info.json";
    inline static constexpr int kFolderKind = 1;
    // The secret-store item that holds the TURN credentials of the file.
    inline static constexpr const char* kTurnSecretKind = "Lumoro Phone TURN credentials";

    StoredUserInformation(const LocalFolderSet* folders, SecretStore* secrets);
    explicit StoredUserInformation(const AccountContext& context);

    // Empty when no folder set is known.
    std::filesystem::path path() const;
    // Replaces the file with `user` (an object); false, logged, when it is
    // no object or cannot be written; the previous file then stays.
    bool write(const plat::Value& user) const;
    // The stored object with its TURN credentials, or nothing when the file
    // is missing or holds no JSON object.
    std::optional<plat::Value> read() const;

private:
    const LocalFolderSet* folders_;
    SecretStore* secrets_;
};

// What a user-information reply ("response"."user") does to the session.
namespace user_information {

// The full login step: the file, the telephony service's STUN and TURN
// values, the directory record, then (with `sessionValues`) the call-center,
// ring-group, permission, peer-to-peer and digit-map values. Re-provisioning
// and the PBX login window pass false and leave those five as they are.
// False when the reply is not "ok" with a user object (nothing changes).
bool applyReply(AccountContext& context, const plat::Value& reply, bool sessionValues);
// The offline session's read-back: the directory record and the session's
// call id from the stored file, then the company directory. False when the
// file reads as nothing (nothing changes).
bool restoreForOfflineSession(AccountContext& context);

}  // namespace user_information

}  // namespace lumoro
