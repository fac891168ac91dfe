/*
 * Shows a centred login notice in one of two forms: a message with a link that asks the controller
 * to send the code by SMS, or a countdown that ends in a call request. setIsAppCodeSent puts up
 * the link, while startTimer and its ticks put up the countdown. Both write to the same text
 * field, so the later one replaces the other. The controller is looked up at each use and may be
 * absent.
 */
#include "account/signup/LoginBottomView.h"

#include "account/common/CountdownText.h"
#include "account/common/LocalizedText.h"
#include "account/common/LoginStyle.h"
#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {
namespace {

// The field keeps its delegate alive; this one holds the view weakly.
class LinkForwarder : public OVHyperlinkTextFieldDelegate {
public:
    explicit LinkForwarder(std::weak_ptr<plat::View> view) : view_(std::move(view)) {}
    void handleURLClick(OVHyperlinkTextField&, const std::string& url) override {
        if (auto view = std::static_pointer_cast<LoginBottomView>(view_.lock())) view->handleURLClick(url);
    }

private:
    std::weak_ptr<plat::View> view_;
};

// Every run of the message in the notice font, centred.
plat::AttributedString finishMessage(const OVMutableAttributedString& message) {
    plat::AttributedString centred;
    // A run gives its length but not its start, so the start is the sum of the lengths before it:
    // runs of 5, 1 and 8 begin at 0, 5 and 6. The style is copied and only its font and alignment
    // change.
    int64_t at = 0;
    for (const auto& run : message.runs()) {
        plat::TextStyle style = run.style;
        style.font = loginstyle::helvetica(13);
        style.alignment = static_cast<int>(plat::TextAlignment::Center);
        centred.appendText(message.text().substr(at, run.length), style);
        at += run.length;
    }
    return centred;
}

}  // namespace

LoginBottomView::~LoginBottomView() {
    if (timer_) timer_->invalidate();
}

void LoginBottomView::initialize() {
    callTextField_ = std::make_shared<OVHyperlinkTextField>(plat::Rect(0, 0, bounds().width(), kMessageHeight));
    callTextField_->setBordered(false);
    callTextField_->setBezeled(false);
    callTextField_->setWantsLayer(true);
    callTextField_->setEditable(false);
    callTextField_->setSelectable(false);
    callTextField_->setAlignment(plat::TextAlignment::Center);
    callTextField_->setDrawsBackground(false);
    callTextField_->setTextColor(loginstyle::grey());
    callTextField_->setFont(loginstyle::helvetica(13));
    addSubview(callTextField_);
    // weak_from_this yields a usable pointer only once a shared pointer owns the view, so this has
    // to run after construction.
    callTextField_->setUrlDelegate(std::make_shared<LinkForwarder>(weak_from_this()));
}

void LoginBottomView::setIsAppCodeSent(bool flag) {
    isAppCodeSent_ = flag;
    // Clearing the flag is recorded but leaves the present text standing.
    if (!flag) return;
    OVMutableAttributedString message;
    message.appendString(localizedText("Login.EnterCodeFromApp"), loginstyle::grey());
    message.appendString(std::string("\n"));
    plat::TextRange link = message.appendString(localizedText("Login.SendSmsIfNotReceivedAppCode"), loginstyle::blue());
    message.setLink(kSendSmsLink, link);
    callTextField_->setAttributedStringValue(finishMessage(message));
}

void LoginBottomView::handleURLClick(const std::string&) {
    // The notice holds a single link, so the URL need not be examined.
    if (auto controller = loginController()) controller->sendSmsCode();
}

void LoginBottomView::startTimer(int32_t seconds) {
    if (timer_) timer_->invalidate();
    // One second is added because timerTick runs at once below and subtracts before it shows
    // anything. For 60, the member starts at 61, the first tick shows 1 minute and "00", and the
    // call request follows 60 seconds later.
    timeToCall_ = seconds + 1;
    std::weak_ptr<plat::View> weak = weak_from_this();
    timer_ = plat::Timer::scheduled(1.0, true, [weak](plat::Timer& timer) {
        auto self = std::static_pointer_cast<LoginBottomView>(weak.lock());
        if (self) self->timerTick();
        else timer.invalidate();
    });
    timerTick();
}

void LoginBottomView::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void LoginBottomView::timerTick() {
    --timeToCall_;
    if (timeToCall_ <= 0) {
        // Stopped before the request goes out, so no further tick can send a second one.
        stopTimer();
        if (auto controller = loginController()) controller->sendCallRequest();
        return;
    }
    int minutes = timeToCall_ / 60;
    int seconds = timeToCall_ % 60;
    // Padded to two digits: 65 seconds left gives 1 and "05".
    showCountdown(minutes, (seconds < 10 ? "0" : "") + std::to_string(seconds));
}

void LoginBottomView::showCountdown(int minutes, const std::string& seconds) {
    OVMutableAttributedString message;
    message.appendString(localizedText("Login.WeSendSms"), loginstyle::grey());
    message.appendString(std::string("\n"));
    message.appendString(formatIntegerAndText(localizedText("Login.willCallYou"), minutes, seconds), loginstyle::grey());
    callTextField_->setAttributedStringValue(finishMessage(message));
}

}  // namespace lumoro
