#pragma once
// The remote camera's direction pad: four buttons, each sending one command
// word to the monitoring device of the call ("remote_control_monitor_up",
// "..._down", "..._right", "..._left"). The values the call window sets
// (the device's number and the random id it announced) live in the shared
// pad, which every pad's buttons read.

#include <memory>
#include <string>

#include "monitoring/PeerCommandSender.h"
#include "platform/ui/PushButton.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class moveDirectionView : public OVView {
public:
    explicit moveDirectionView(plat::Rect frame = {}) : OVView(frame) {}
    void initialize() override;

    // The shared pad, made on first use.
    static moveDirectionView& shareMoveDirection();
    // Where the pads send (set once by the program).
    static void setLinks(PeerCommandLinks links);

    std::string mCallPhone() const;
    void setMCallPhone(const std::string& number);
    std::string mRadomID() const;
    void setMRadomID(const std::string& randomId);

    void upMove() { doCmdAction("remote_control_monitor_up"); }
    void downMove() { doCmdAction("remote_control_monitor_down"); }
    void rightMove() { doCmdAction("remote_control_monitor_right"); }
    void leftMove() { doCmdAction("remote_control_monitor_left"); }
    void doCmdAction(const std::string& command);

    // Up, down, right, left.
    const std::vector<std::shared_ptr<plat::PushButton>>& buttons() const { return buttons_; }

private:
    std::vector<std::shared_ptr<plat::PushButton>> buttons_;
};

}  // namespace lumoro
