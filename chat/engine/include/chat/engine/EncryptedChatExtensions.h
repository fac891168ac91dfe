#pragma once
// A secret chat's other party and what follows from it: photo and title,
// and the chat as named in a request.

#include <memory>
#include <string>

#include "schema/Schema.h"

namespace lumoro {

// The user of admin_id, or of participant_id when admin_id is the account's
// own user id; null when the users cache does not know that user.
std::shared_ptr<SVUser> peerUser(const SVEncryptedChat& chat);
// The other party's profile photo locations (none when unknown).
std::shared_ptr<SVChatPhoto> photo(const SVEncryptedChat& chat);
// The other party's full name, empty when unknown.
std::string title(const SVEncryptedChat& chat);
std::shared_ptr<SVInputEncryptedChat> inputPeer(const SVEncryptedChat& chat);

}  // namespace lumoro
