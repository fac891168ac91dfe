#pragma once
// The room device's remote control: a keypad (1 to 9, star, 0, pound),
// arrows, OK and Back, mute and unmute, volume, layouts and a key that stops
// the conference. Each key sends one command word to the device whose id the
// monitor-call state message named, with the random id it announced; the
// password is read once, when the pad loads.

#include <memory>
#include <string>
#include <vector>

#include "monitoring/PeerCommandSender.h"
#include "platform/ui/PushButton.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

inline constexpr const char* kRemoteControlTitle = "\u8fdc\u7a0b\u9065\u63a7\u5668";

class remoteViewController : public OVViewController {
public:
    remoteViewController(plat::Rect frame, PeerCommandLinks links) : OVViewController(frame), links_(links) {}

    void loadView() override;
    void viewDidLoad();
    std::string title() const { return kRemoteControlTitle; }

    const std::string& mRemoteUUID() const { return remoteUuid_; }
    void setMRemoteUUID(std::string id) { remoteUuid_ = std::move(id); }
    const std::string& mRadomID() const { return randomId_; }
    void setMRadomID(std::string id) { randomId_ = std::move(id); }
    const std::string& myPassword() const { return password_; }

    void doEndAction() { doCmdAction("remote_control_stop_conf"); }
    void doMoveUpAction() { doCmdAction("remote_control_move_up"); }
    void doMoveLeftAction() { doCmdAction("remote_control_move_left"); }
    void doMoveRightAction() { doCmdAction("remote_control_move_right"); }
    void doMoveDownAction() { doCmdAction("remote_control_move_down"); }
    void doCmdOKAction() { doCmdAction("remote_control_ok"); }
    void doUnMuteAction() { doCmdAction("remote_control_unmute"); }
    void doMuteAction() { doCmdAction("remote_control_mute"); }
    void doVolumeUpAction() { doCmdAction("remote_control_volume_up"); }
    void doVolumeDownAction() { doCmdAction("remote_control_volume_down"); }
    void doBackAction() { doCmdAction("remote_control_back"); }
    // "remote_control_layout_mode_<tag>".
    void doSwitchLayout(long tag);
    // Tags 0 to 9 the digit, 10 star, 11 zero, 12 pound; others send nothing.
    void doDigitAction(long tag);
    void doCmdAction(const std::string& command);

    // The keypad's keys in their tag order 1 to 12, then the other keys.
    const std::vector<std::shared_ptr<plat::PushButton>>& keys() const { return keys_; }

private:
    void addKey(double x, double y, const std::string& title, std::function<void()> action);

    PeerCommandLinks links_;
    std::string remoteUuid_, randomId_, password_;
    std::vector<std::shared_ptr<plat::PushButton>> keys_;
};

}  // namespace lumoro
