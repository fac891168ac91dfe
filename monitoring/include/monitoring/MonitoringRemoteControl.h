#pragma once
// The call window's remote-control screens: the direction pad's "Move"
// window (a new one in front for each monitor-call state message; it closes
// when the call ends) and the room device's pad as a modal window.

#include <memory>

#include "calls/CallScreenLinks.h"
#include "monitoring/PeerCommandSender.h"

namespace lumoro {

class MoveDirectionWindowController;
class OVModalWindow;

class MonitoringRemoteControl final : public RemoteControlScreens {
public:
    explicit MonitoringRemoteControl(PeerCommandLinks links);

    void openDirectionWindow(const std::string& randomId, const std::string& callPhone) override;
    void presentRemoteControlPad(const std::string& randomId, const std::string& remoteUuid) override;

    const std::shared_ptr<MoveDirectionWindowController>& directionWindow() const { return direction_; }

private:
    PeerCommandLinks links_;
    std::shared_ptr<MoveDirectionWindowController> direction_;
    std::shared_ptr<OVModalWindow> pad_;
};

}  // namespace lumoro
