// The dial pad's four call actions: the number from the field and the
// digit map's account; the rest is the shared OutgoingCallActions.

#include "CallScreenSupport.h"
#include "calls/CallLegEntry.h"
#include "calls/CallScreenNames.h"
#include "calls/CallViewController.h"
#include "calls/DialpadNumber.h"
#include "calls/DialpadView.h"
#include "calls/KeypadNumberField.h"
#include "calls/OutgoingCallActions.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "service/control/ResponseMessage.h"
#include "service/control/ResponseMessageQueue.h"
#include "service/lumRestfulAPI.h"
#include "sipengine/engine/UserAgent.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/screens/BlockAlert.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

using callscreen::localized;

namespace {
constexpr int32_t kOutgoingVoiceEvent = 102;
}  // namespace

// Returns the number to call, or nullopt when the field was empty and the press only recalled a
// number. Separators are stripped: "(212) 555-0100" comes back as "2125550100". An old failure
// message is cleared first, whichever way the press ends.
std::optional<std::string> DialpadView::takeNumber(const char* consoleLine) {
    LUM_LOG_INFO("%s", consoleLine);
    failureTextField_->setStringValue(std::string());
    const std::string text = phoneNumber_->stringValue();
    if (text.empty()) {
        // The last number only comes back into the field; a second press calls it.
        const std::optional<std::string> last = context_.store ? context_.store->getLastCallNumber() : std::nullopt;
        if (last && !last->empty()) phoneNumber_->setStringValue(*last);
        return std::nullopt;
    }
    return dialpadNumberFromText(text);
}

// ---- The four actions ---------------------------------------------------------------------

OutgoingCallActions& DialpadView::actions() {
    // Built at first use and then kept, since self() works only once a shared_ptr owns the view.
    // The dialpad_ hooks are copied at that moment, so a link replaced later does not reach these
    // actions.
    if (actions_) return *actions_;
    OutgoingCallActions::Rules rules;
    rules.forgetMeetingOnAnyStopReply = true;
    rules.peerToPeerOffUnlessAllowed = true;
    OutgoingCallActions::Hooks hooks;
    // actions_ belongs to this view, so hooks holding a strong pointer to it would form a cycle
    // and neither object would be freed.
    std::weak_ptr<DialpadView> weak = self();
    hooks.askToCloseMeeting = dialpad_.askToCloseMeeting;
    hooks.shareDesktop = dialpad_.shareDesktop;
    hooks.environment = dialpad_.environment;
    hooks.peerToPeerNumber = [weak](const std::string& number) {
        auto me = weak.lock();
        // Only numbers of exactly four characters are looked up: "1234" becomes its party's
        // userId, while "12345", or a four-character number without a party, passes unchanged.
        if (!me || number.size() != 4) return number;
        const std::optional<CallParty> party = me->partyFor(number);
        return party ? party->userId : number;
    };
    hooks.party = [weak](OutgoingCallActions::Kind, const std::string& number) -> std::optional<CallParty> {
        auto me = weak.lock();
        return me ? me->partyFor(number) : std::nullopt;
    };
    hooks.makeVideoCall = [weak](const std::string& number) {
        if (auto me = weak.lock()) me->makeVideoCall(number);
    };
    hooks.placed = [weak](OutgoingCallActions::Kind, const std::string&, int32_t callId) {
        if (auto me = weak.lock()) me->mCallId_ = callId;
    };
    // doHitKeyBoard sends its digits with mCallId_, so a retry has to replace the ID as well, or
    // the digits would still go out under the earlier call's ID.
    hooks.retried = [weak](const std::string&, int32_t callId) {
        if (auto me = weak.lock()) me->mCallId_ = callId;
    };
    hooks.opening = [weak](OutgoingCallActions::Kind kind, const std::string& number) {
        auto me = weak.lock();
        // The event goes out for voice calls alone, and is skipped when there is no queue to take
        // it.
        if (me && kind == OutgoingCallActions::Kind::Voice && me->context_.controlEvents)
            me->context_.controlEvents->push(ResponseMessage(kOutgoingVoiceEvent, number, 0));
    };
    hooks.failed = [weak](const std::string&) {
        // The message stays until the next action press clears it or a typed edit replaces it.
        if (auto me = weak.lock()) me->failureTextField_->setStringValue(localized("Dialpad.CallFailed"));
    };
    actions_ = OutgoingCallActions::make(context_, links_, rules, std::move(hooks));
    return *actions_;
}

const std::shared_ptr<CallWindow>& DialpadView::lastCallWindow() const {
    // The result is a reference, so the empty answer needs an object that outlives the call.
    // Asking for the window does not create the actions.
    static const std::shared_ptr<CallWindow> none;
    return actions_ ? actions_->lastCallWindow() : none;
}

void DialpadView::actionVoiceCall() {
    const std::optional<std::string> number = takeNumber("voice call...");
    if (!number) return;
    // The digit map index is stored before voiceCall starts, so the call finds the choice made for
    // its own number. The other three actions do not take this step.
    chooseDigitMapAccount(*number);
    actions().voiceCall(*number);
}

void DialpadView::actionVideoCall() {
    const std::optional<std::string> number = takeNumber("video call...");
    if (number) actions().videoCall(*number);
}

void DialpadView::makeVideoCall(const std::string& number) {
    LUM_LOG_INFO("makeVideoCall:(NSString *)phoneNumber");
    // Without telephony the count is 0 and the call goes straight to place. From kManyCameras up,
    // a chooser takes over the number and nothing is placed here; with no chooser the call still
    // goes ahead.
    const int cameras = context_.telephony ? context_.telephony->getCameraCount() : 0;
    if (cameras >= OutgoingCallActions::kManyCameras) {
        if (dialpad_.chooseCamera) return dialpad_.chooseCamera(number);
        LUM_LOG_INFO("%d cameras and no camera chooser: the call uses the current camera", cameras);
    }
    actions().place(OutgoingCallActions::Kind::Video, number);
}

void DialpadView::actionMonitorCall() {
    const std::optional<std::string> number = takeNumber("monitor call...");
    if (number) actions().monitorCall(*number);
}

void DialpadView::actionDesktopShare() {
    const std::optional<std::string> number = takeNumber("Desktop Share...");
    if (number) actions().desktopShare(*number);
}

// ---- Steps ------------------------------------------------------------------------------------

void DialpadView::chooseDigitMapAccount(const std::string& number) {
    if (!context_.store) return;
    phoneCallCenter* telephony = context_.telephony;
    // The matcher's telephony pointer is used only during this lookup. Without telephony it
    // answers 0, so only patterns containing "|", which are judged without the matcher, can fit.
    const int32_t index = digitMapIndexForNumber(
        number, context_.store->org_digitmapDict(), [telephony](const std::string& n, const std::string& pattern) {
            return telephony ? telephony->isPhoneNumberMatchPattern(n, pattern) : 0;
        });
    // Index 0 is also stored when nothing fits, so a choice made for an earlier number does not
    // linger.
    context_.store->setDigitmapNum(index);
}

std::optional<CallParty> DialpadView::partyFor(const std::string& number) const {
    if (!links_.directory) return std::nullopt;
    return links_.directory->userWithNumber(number);
}

}  // namespace lumoro
