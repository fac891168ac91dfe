#include "telephony/phoneCallCenter.h"

namespace lumoro {

TelephonyLinks::TelephonyLinks(std::shared_ptr<TelephonyScreens> screens, std::shared_ptr<TelephonyDirectory> directory,
                               std::shared_ptr<SipProvisioningSource> provisioning,
                               std::shared_ptr<plat::DesktopNotifications> notifications)
    : screens(std::move(screens)),
      directory(std::move(directory)),
      provisioning(std::move(provisioning)),
      notifications(std::move(notifications)) {}

TelephonyLinks TelephonyLinks::unlinked() { return {nullptr, nullptr, nullptr, nullptr}; }

UnsetLinks TelephonyLinks::missing() const {
    UnsetLinks unset;
    noteUnset(unset, "TelephonyLinks.screens", screens);
    if (screens) noteUnset(unset, screens->missing());
    noteUnset(unset, "TelephonyLinks.directory", directory);
    noteUnset(unset, "TelephonyLinks.provisioning", provisioning);
    return unset;
}

}  // namespace lumoro
