#pragma once
// A device of the company directory (a desk phone, a room system), as
// the directory reply lists it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Value.h"
#include "platform/ui/Image.h"

namespace lumoro {

class lumDirectoryDevice {
public:
    int32_t ID = 0;
    int32_t groupId = 0;
    std::string lumoroId, name, deviceStatus, deviceName, picture;

    static std::shared_ptr<lumDirectoryDevice> decodeDeviceFromDictionary(const plat::Value& device);
    // Devices have no pictures of their own: nothing is returned and the
    // completion is never called.
    plat::ImagePtr getPicture(std::function<void(plat::ImagePtr)> completion) const {
        (void)completion;
        return nullptr;
    }
};

}  // namespace lumoro
