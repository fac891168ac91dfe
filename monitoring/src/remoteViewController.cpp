#include "monitoring/remoteViewController.h"

#include "store/sqlBase.h"
#include "uikit/views/OVView.h"

namespace lumoro {

namespace {

constexpr double kKeySize = 50;
constexpr double kKeyStep = 60;

}  // namespace

void remoteViewController::loadView()
{
    OVViewController::loadView();
    view()->setIsFlipped(true);
    const char* keypad[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
    for (long tag = 1; tag <= 12; ++tag) {
        const long column = (tag - 1) % 3, row = (tag - 1) / 3;
        addKey(20 + kKeyStep * double(column), 20 + kKeyStep * double(row), keypad[tag - 1],
               [this, tag] { doDigitAction(tag); });
    }
    const double right = 220;
    addKey(right + kKeyStep, 20, "\u25B2", [this] { doMoveUpAction(); });
    addKey(right, 80, "\u25C0", [this] { doMoveLeftAction(); });
    addKey(right + kKeyStep, 80, "OK", [this] { doCmdOKAction(); });
    addKey(right + 2 * kKeyStep, 80, "\u25B6", [this] { doMoveRightAction(); });
    addKey(right + kKeyStep, 140, "\u25BC", [this] { doMoveDownAction(); });
    addKey(right, 200, "Back", [this] { doBackAction(); });
    addKey(right + kKeyStep, 200, "Mute", [this] { doMuteAction(); });
    addKey(right + 2 * kKeyStep, 200, "Unmute", [this] { doUnMuteAction(); });
    addKey(20, 260, "Vol+", [this] { doVolumeUpAction(); });
    addKey(20 + kKeyStep, 260, "Vol-", [this] { doVolumeDownAction(); });
    for (long layout = 1; layout <= 3; ++layout)
        addKey(20 + kKeyStep * double(1 + layout), 260, "L" + std::to_string(layout),
               [this, layout] { doSwitchLayout(layout); });
    addKey(right + 2 * kKeyStep, 260, "End", [this] { doEndAction(); });
    viewDidLoad();
}

void remoteViewController::addKey(double x, double y, const std::string& title, std::function<void()> action)
{
    auto key = std::make_shared<plat::PushButton>(plat::Rect{x, y, kKeySize, kKeySize});
    key->setTitle(title);
    key->setAction(std::move(action));
    keys_.push_back(key);
    view()->addSubview(key);
}

void remoteViewController::viewDidLoad()
{
    if (links_.store) password_ = peerCommandPassword(*links_.store);
}

void remoteViewController::doSwitchLayout(long tag) { doCmdAction("remote_control_layout_mode_" + std::to_string(tag)); }

void remoteViewController::doDigitAction(long tag)
{
    if (tag < 0 || tag > 12) return;
    if (tag <= 9) doCmdAction("remote_control_digit_" + std::to_string(tag));
    else if (tag == 10) doCmdAction("remote_control_digit_star");
    else if (tag == 11) doCmdAction("remote_control_digit_0");
    else doCmdAction("remote_control_digit_pound");
}

void remoteViewController::doCmdAction(const std::string& command)
{
    sendPeerCommand(links_, command, remoteUuid_, remoteUuid_, randomId_, password_, PeerCommandSuccess::AnyReply);
}

}  // namespace lumoro
