#pragma once
// The picture takers' camera: the still the composer's attach menu takes,
// from the machine's default camera, as a picture.

#include "account/registration/PictureCamera.h"

namespace lumoro {

class CameraStillPictureCamera : public PictureCamera {
public:
    bool available() const override;
    bool take(Taken taken) override;
};

}  // namespace lumoro
