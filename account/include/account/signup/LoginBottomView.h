#pragma once
// The notice strip of the code step: either "the code went to your app" with
// a link that asks for an SMS instead, or "we sent an SMS" with a countdown
// after which the login controller is asked to request a call.

#include <cstdint>
#include <memory>
#include <string>

#include "account/signup/SignUpLoginController.h"
#include "platform/ui/Timer.h"
#include "uikit/text/OVHyperlinkTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class LoginBottomView : public OVView {
public:
    static constexpr double kMessageHeight = 53;
    // The link value of the SMS line.
    static constexpr const char* kSendSmsLink = "sendSms";

    using OVView::OVView;
    ~LoginBottomView() override;
    void initialize() override;

    bool isAppCodeSent() const { return isAppCodeSent_; }
    // Set: shows the app-code message with the SMS link. Cleared: only the flag changes.
    void setIsAppCodeSent(bool flag);
    // Counts down from `seconds` (shown at once); at zero asks for the call, once.
    void startTimer(int32_t seconds);
    void stopTimer();
    // One step of the countdown (the timer's tick).
    void timerTick();
    // A link of the message was clicked: the SMS is asked for, whatever the link.
    void handleURLClick(const std::string& url);

    const std::shared_ptr<OVHyperlinkTextField>& callTextField() const { return callTextField_; }
    void setCallTextField(std::shared_ptr<OVHyperlinkTextField> field) { callTextField_ = std::move(field); }
    int32_t timeToCall() const { return timeToCall_; }
    void setTimeToCall(int32_t seconds) { timeToCall_ = seconds; }
    // Held weakly: the controller is the screen that owns this view.
    std::shared_ptr<SignUpLoginController> loginController() const { return loginController_.lock(); }
    void setLoginController(const std::shared_ptr<SignUpLoginController>& c) { loginController_ = c; }
    const plat::TimerPtr& timer() const { return timer_; }

private:
    void showCountdown(int minutes, const std::string& seconds);

    std::shared_ptr<OVHyperlinkTextField> callTextField_;
    bool isAppCodeSent_ = false;
    int32_t timeToCall_ = 0;
    std::weak_ptr<SignUpLoginController> loginController_;
    plat::TimerPtr timer_;
};

}  // namespace lumoro
