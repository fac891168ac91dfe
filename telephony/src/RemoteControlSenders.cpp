#include "telephony/RemoteControlSenders.h"

#include <algorithm>

#include "CallCenterState.h"

namespace lumoro {

bool isRemoteControlPeerOrSelf(phoneCallCenter& center, const std::string& sender) {
    if (sender.empty()) return false;
    auto& impl = TelephonyInternals::of(center);
    if (sender == impl.ownNumber()) return true;
    std::lock_guard guard(impl.listMutex);
    return std::any_of(impl.remoteSessionPeers.begin(), impl.remoteSessionPeers.end(),
                       [&](const auto& entry) { return entry.second == sender; });
}

bool maySteerUsersCalls(phoneCallCenter& center, const std::string& sender) {
    if (isRemoteControlPeerOrSelf(center, sender)) return true;
    auto& impl = TelephonyInternals::of(center);
    std::lock_guard guard(impl.listMutex);
    return std::find(impl.agentDeskNumbers.begin(), impl.agentDeskNumbers.end(), sender) != impl.agentDeskNumbers.end();
}

}  // namespace lumoro
