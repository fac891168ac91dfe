#pragma once
// A message the search found, as its result row needs it, whichever store
// it came from: the id to open the conversation at, its text and date, who
// wrote it and the conversation it belongs to.

#include <cstdint>
#include <memory>
#include <string>

#include "schema/Schema.h"

namespace lumoro {

class lumDirectoryUser;

struct SearchMessage {
    // The message to jump to: the chat store's id, or the local store's row.
    int32_t id = 0;
    std::string text;
    // Seconds since 1970.
    int64_t date = 0;
    // The chat's title for a group, else the row user's full name.
    std::string title;
    bool group = false;
    // The signed-in user sent it; the row's user is then the recipient.
    bool fromSelf = false;
    // The sender is someone other than the row's user (a group member).
    bool fromOther = false;
    // The sender's short name when it is not the signed-in user.
    std::string senderName;
    std::shared_ptr<TL_conversation> dialog;
    // The chat store's kind of the dialog (0 a user or the service path, 1 a
    // group chat, 2 a secret chat, 3 a broadcast list) and what its title
    // names: the group chat, the secret chat's other party or the list.
    int32_t dialogType = 0;
    std::shared_ptr<SVChat> chat;
    std::shared_ptr<SVUser> user;
    std::shared_ptr<TL_broadcast> broadcast;
    // The other party in the directory, when known.
    std::shared_ptr<lumDirectoryUser> lumUser;
};

}  // namespace lumoro
