#include "telephony/phoneCallCenter.h"

namespace lumoro {

UnsetLinks TelephonyLinks::missing() const {
    UnsetLinks unset;
    noteUnset(unset, "TelephonyLinks.screens", screens);
    if (screens) noteUnset(unset, screens->missing());
    noteUnset(unset, "TelephonyLinks.directory", directory);
    noteUnset(unset, "TelephonyLinks.provisioning", provisioning);
    return unset;
}

}  // namespace lumoro
