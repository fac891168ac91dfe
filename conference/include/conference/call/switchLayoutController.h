#pragma once
// The layout picker of the video-conference screen: eight choices, each of
// which sets one of the conference layout modes 0 to 7 through the telephony
// service and closes the picker. The service applies modes other than 0 only
// for the meeting's host; the picker closes in every case.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "conference/links/ConferenceTelephony.h"
#include "platform/ui/PushButton.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class switchLayoutController : public OVViewController {
public:
    static constexpr int kModeCount = 8;
    using DismissHandler = std::function<void(switchLayoutController&)>;

    switchLayoutController(plat::Rect frame, std::shared_ptr<ConferenceTelephony> telephony);

    void loadView() override;
    void viewDidLoad();
    const std::string& title() const { return title_; }

    void layoutZero() { choose(0); }
    void layoutOne() { choose(1); }
    void layoutTwo() { choose(2); }
    void layoutThree() { choose(3); }
    void layoutFour() { choose(4); }
    void layoutFive() { choose(5); }
    void layoutSix() { choose(6); }
    void layoutSeven() { choose(7); }

    // The call whose layout is chosen, kept for the presenter.
    int32_t callid() const { return callid_; }
    void setCallid(int32_t callId) { callid_ = callId; }
    // How the presenter takes the picker away; without one its popover closes.
    void setDismissHandler(DismissHandler handler) { dismiss_ = std::move(handler); }
    const std::array<std::shared_ptr<plat::PushButton>, kModeCount>& choiceButtons() const { return buttons_; }

private:
    void choose(int32_t mode);
    void dismissViewController();

    std::shared_ptr<ConferenceTelephony> telephony_;
    std::string title_;
    int32_t callid_ = -1;
    DismissHandler dismiss_;
    std::array<std::shared_ptr<plat::PushButton>, kModeCount> buttons_;
};

}  // namespace lumoro
