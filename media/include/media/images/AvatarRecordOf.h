#pragma once
// The avatar's view of the chat model's users and group chats: id, names or
// title and the two photo locations (none for an empty photo). Downloaded
// photos are kept in the media folder under their cache key.

#include <memory>

#include "media/images/OVAvatarImageView.h"

namespace lumoro {

class SVUser;
class SVChat;
class SVFileLocation;

// The picture location of a file location of the chat model, kept in the
// media folder under its cache key; none for none.
SVPictureLocationPtr pictureLocationOf(const std::shared_ptr<SVFileLocation>& location);
AvatarRecordPtr avatarRecordOfUser(const SVUser& user);
AvatarRecordPtr avatarRecordOfChat(const SVChat& chat);

}  // namespace lumoro
