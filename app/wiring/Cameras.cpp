/*
 * Installs the picture takers' camera for the process and returns the preview, the remote pads and
 * the restart sheet's opener, the last two sharing one REST client.
 */
#include "wiring/Cameras.h"

#include "app/CameraStillPictureCamera.h"
#include "app/TelephonyCameraAdapter.h"
#include "monitoring/MonitoringRemoteControl.h"
#include "monitoring/RemoteControlSheet.h"
#include "store/sqlBase.h"
#include "wiring/CardsAndMedia.h"

namespace lumoro::wiring {

Cameras makeCameras(phoneCallCenter& center, const CardsAndMedia& media) {
    PictureCamera::install(std::make_shared<CameraStillPictureCamera>());
    // The opener callback captures this pointer rather than `media`, so it does not depend on that
    // struct's lifetime.
    lumRestfulAPI* api = &media.api;
    return {std::make_unique<TelephonyCameraAdapter>(center),
            std::make_shared<MonitoringRemoteControl>(PeerCommandLinks{api, &sqlBase::shareMyDdataBase(), {}}),
            [api] { openRemoteControlSheet(api); }};
}

}  // namespace lumoro::wiring
