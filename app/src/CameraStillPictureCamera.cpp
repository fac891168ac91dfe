#include "app/CameraStillPictureCamera.h"

#include "chat/ui/messagelist/CameraStill.h"

namespace lumoro {

bool CameraStillPictureCamera::available() const { return CameraStill::available(); }

bool CameraStillPictureCamera::take(Taken taken) {
    return CameraStill::take([taken](std::optional<std::string> png) {
        if (taken) taken(png ? plat::Image::fromData(*png) : nullptr);
    });
}

}  // namespace lumoro
