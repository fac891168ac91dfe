#pragma once
// The parts of users and group chats that their pictures are found by: the
// id, and the small picture of the profile or chat photo, when there is one.

#include <cstdint>
#include <memory>

#include "uikit/images/SVFileLocation.h"

namespace lumoro {

struct SVPhoto {
    SVFileLocationPtr photo_small;
};
using SVPhotoPtr = std::shared_ptr<SVPhoto>;

struct SVUser {
    int32_t n_id = 0;
    SVPhotoPtr photo;
};
using SVUserPtr = std::shared_ptr<SVUser>;

struct SVChat {
    int32_t n_id = 0;
    SVPhotoPtr photo;
};
using SVChatPtr = std::shared_ptr<SVChat>;

}  // namespace lumoro
