#pragma once
// The cameras wiring (cameras, remote control): the toolbar's local camera
// preview on the telephony service's discovery, the picture takers' camera,
// the call windows' remote pads for monitoring and room devices and the
// account tab's restart sheet for the monitoring boxes.

#include <functional>
#include <memory>

#include "app/TelephonyCameraAdapter.h"

namespace lumoro {
class phoneCallCenter;
class RemoteControlScreens;
}  // namespace lumoro

namespace lumoro::wiring {

struct CardsAndMedia;

struct Cameras {
    std::unique_ptr<TelephonyCameraAdapter> preview;
    std::shared_ptr<RemoteControlScreens> remoteControl;
    // "Account.Control": the monitoring boxes the user may restart.
    std::function<void()> openRemoteControl;
};

Cameras makeCameras(phoneCallCenter& center, const CardsAndMedia& media);

}  // namespace lumoro::wiring
