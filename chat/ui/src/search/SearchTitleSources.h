#pragma once
// What a search result's name field shows for a chat-store conversation:
// the group chat's row title, the secret chat's other party in the
// secret-chat look, the broadcast list's row title.

#include <memory>

#include "schema/Schema.h"
#include "uikit/text/OVNameTextFieldSources.h"

namespace lumoro {

OVNameChatPtr searchTitleOf(const std::shared_ptr<SVChat>& chat);
OVNameUserPtr searchSecretTitleOf(const std::shared_ptr<SVUser>& user);
OVNameBroadcastPtr searchTitleOf(const std::shared_ptr<TL_broadcast>& broadcast);

}  // namespace lumoro
