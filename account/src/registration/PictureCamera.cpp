/*
 * Keeps one process-wide camera for picture taking: install replaces it, and usable returns it
 * only while it reports itself available, otherwise null.
 */
#include "account/registration/PictureCamera.h"

namespace lumoro {

namespace {

std::shared_ptr<PictureCamera>& installedCamera() {
    static std::shared_ptr<PictureCamera> camera;
    return camera;
}

}  // namespace

PictureCamera* PictureCamera::usable() {
    PictureCamera* camera = installedCamera().get();
    return camera && camera->available() ? camera : nullptr;
}

void PictureCamera::install(std::shared_ptr<PictureCamera> camera) { installedCamera() = std::move(camera); }

}  // namespace lumoro
