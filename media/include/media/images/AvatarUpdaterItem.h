#pragma once
// One photo update in progress: the upload of the new photo. Held by the
// avatar showing it and by the process-wide table of running updates.

#include <memory>

#include "media/images/AvatarPhotoUpload.h"

namespace lumoro {

struct AvatarUpdaterItem {
    std::shared_ptr<AvatarPhotoUpload> operation;
};
using AvatarUpdaterItemPtr = std::shared_ptr<AvatarUpdaterItem>;

}  // namespace lumoro
