#pragma once
// The parts of users and group chats that their pictures are found by: the
// id, and the small picture of the profile or chat photo, when there is one.

#include <cstdint>
#include <memory>

#include "uikit/images/SVFileLocation.h"

namespace lumoro {

struct SVAvatarPhoto {
    SVPictureLocationPtr photo_small;
};
using SVAvatarPhotoPtr = std::shared_ptr<SVAvatarPhoto>;

struct SVAvatarUser {
    int32_t n_id = 0;
    SVAvatarPhotoPtr photo;
};
using SVAvatarUserPtr = std::shared_ptr<SVAvatarUser>;

struct SVAvatarChat {
    int32_t n_id = 0;
    SVAvatarPhotoPtr photo;
};
using SVAvatarChatPtr = std::shared_ptr<SVAvatarChat>;

}  // namespace lumoro
