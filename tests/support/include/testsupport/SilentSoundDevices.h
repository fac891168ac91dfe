#pragma once
// The engine's sound devices for machines without sound hardware: no device
// is listed and every open gives a silent device, so calls run anywhere.
// Header only: whoever includes it links the engine already.

#include <memory>
#include <vector>

#include "sipengine/engine/SoundDevices.h"
#include "sipengine/media/SoundDevice.h"

namespace testsupport {

inline lumoro::SoundDeviceCatalog silentSoundDeviceCatalog(std::vector<lumoro::media::SoundDeviceInfo> listed = {}) {
    lumoro::SoundDeviceCatalog devices;
    devices.list = [listed] { return listed; };
    devices.open = [](int, int) { return std::make_unique<lumoro::media::NullSoundDevice>(); };
    return devices;
}

inline void useSilentSoundDevices() { lumoro::engine_set_sound_device_catalog(silentSoundDeviceCatalog()); }

}  // namespace testsupport
