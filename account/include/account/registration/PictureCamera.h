#pragma once
// The camera the picture takers can take a still from. The program installs
// one over its video capture; none is installed, or the installed one finds
// no camera, and the takers offer no camera source (that is no error).
// Main thread.

#include <functional>
#include <memory>

#include "platform/ui/Image.h"

namespace lumoro {

class PictureCamera {
public:
    // The still, or none when the camera gave no picture.
    using Taken = std::function<void(plat::ImagePtr still)>;

    virtual ~PictureCamera() = default;
    virtual bool available() const = 0;
    // Starts the camera for one still; false (and `taken` never runs) when
    // there is no camera or it cannot start.
    virtual bool take(Taken taken) = 0;

    // The installed camera when it has one to take from, else none.
    static PictureCamera* usable();
    static void install(std::shared_ptr<PictureCamera> camera);
};

}  // namespace lumoro
