#pragma once
// The toolbar's number pad: a number field, twelve keys and four call
// buttons ("Voice Call", "Video Call", "Monitor Call", "Desktop Share").
// The keys type into the field, sound their tone and send themselves as
// DTMF to the last call placed from the pad; typing in the field keeps only
// digits, grouped the way the locale writes phone numbers. The call buttons
// take the number (or recall the last called one into an empty field), ask
// to close the user's own open meeting first, and place the call through the
// telephony service, opening the call window for it. Only the voice call
// chooses the SIP account by the organisation's digit map and settles
// peer-to-peer audio. A placement that fails is shown in the pad instead of
// opening a window; a failed call the service places once more opens the
// window, which takes the second attempt's call id. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calls/CallScreenLinks.h"
#include "calls/CallWindow.h"
#include "telephony/TelephonyLinks.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class KeypadNumberField;
class OVButton;
class OVImageButton;
class OVTextField;
class OutgoingCallActions;
class ShowDailPadToolbarViewController;

// What the pad needs beyond the call screens' links; each may be left unset.
struct DialpadLinks {
    // Groups the field's digits (unset: the locale's grouping, dialpadFormatterForLocale()).
    std::function<std::string(const std::string& digits)> formatter;
    // Asks whether to close the user's open meeting (unset: a three-button alert).
    std::function<void(std::function<void(MeetingCloseChoice)>)> askToCloseMeeting;
    // The camera chooser for a video call with many cameras, and the
    // desktop-share picker; each places the call itself (unset: logged only).
    std::function<void(const std::string& number)> chooseCamera;
    std::function<void(const std::string& number)> shareDesktop;
    // The call windows' timers and main screen (unset: the standard ones).
    std::shared_ptr<CallWindowEnvironment> environment;
};

// The locale's grouping of dial pad digits: North American numbers for a
// locale of the United States or Canada (or none set), the digits as they
// are elsewhere. The application wires the phone-format table's pattern
// instead (dialpadFormatterForPattern).
std::function<std::string(const std::string&)> dialpadFormatterForLocale();
// The country whose numbers the dial pad groups: the locale's territory
// (LC_ALL, LC_TELEPHONE, LANG) in lower case, "us" when none is set.
std::string dialpadCountry();
// Groups digits in the country's national pattern (formatWithPattern);
// without a pattern, the digits as typed.
std::function<std::string(const std::string&)> dialpadFormatterForPattern(const std::optional<std::string>& pattern);

class DialpadView : public OVView {
public:
    static constexpr double kMargin = 24;
    static constexpr double kFieldHeight = 35;
    static constexpr double kCallButtonHeight = 47;
    static constexpr long kFirstKeyTag = 10;
    static constexpr long kLastKeyTag = 21;

    DialpadView(plat::Rect frame, CallScreenContext context, CallScreenLinks links = CallScreenLinks::unlinked(), DialpadLinks dialpad = {});
    // Builds the pad and loads its tones.
    void initialize() override;

    // ---- Keys and field ------------------------------------------------------------
    void doHitKeyBoard(const OVImageButton& key);
    void prepareTone();
    void playTone(const std::string& key);
    // Empties the field and gives it its frame colours again.
    void clear();
    bool becomeFirstResponder() override;
    // The field's change handler: digits only, at most 25, grouped.
    void controlTextDidChange();

    // ---- Call actions ----------------------------------------------------------------
    void actionVoiceCall();
    void actionVideoCall();
    void makeVideoCall(const std::string& number);
    void actionMonitorCall();
    void actionDesktopShare();

    // ---- State ---------------------------------------------------------------------------
    ShowDailPadToolbarViewController* controller() const { return controller_; }
    void setController(ShowDailPadToolbarViewController* controller) { controller_ = controller; }
    int32_t mCallId() const { return mCallId_; }
    void setMCallId(int32_t callId) { mCallId_ = callId; }
    const std::shared_ptr<KeypadNumberField>& phoneNumber() const { return phoneNumber_; }
    const std::map<std::string, std::string>& mToneDictionary() const { return mToneDictionary_; }
    // The twelve keys, bottom row first, left to right.
    const std::vector<std::shared_ptr<OVImageButton>>& keys() const { return keys_; }
    std::shared_ptr<OVImageButton> keyWithText(const std::string& text) const;
    // The four call buttons in their order.
    const std::vector<std::shared_ptr<OVButton>>& callButtons() const { return callButtons_; }
    // The line that tells a placement failed; empty while none did.
    const std::shared_ptr<OVTextField>& failureTextField() const { return failureTextField_; }
    // The window of the last call the pad placed, or none.
    const std::shared_ptr<CallWindow>& lastCallWindow() const;

private:

    void buildField();
    void buildCallButtons();
    void buildKeys();
    // Step one of every action: the number, or none when the action ends here.
    std::optional<std::string> takeNumber(const char* consoleLine);
    // The meeting question, peer-to-peer audio and the placement, made on first use.
    OutgoingCallActions& actions();
    void chooseDigitMapAccount(const std::string& number);
    std::optional<CallParty> partyFor(const std::string& number) const;
    std::shared_ptr<DialpadView> self();

    CallScreenContext context_;
    CallScreenLinks links_;
    DialpadLinks dialpad_;
    ShowDailPadToolbarViewController* controller_ = nullptr;
    std::shared_ptr<KeypadNumberField> phoneNumber_;
    std::shared_ptr<OVImageButton> tenButton_;  // declared by the layout, never made
    std::vector<std::shared_ptr<OVImageButton>> keys_;
    std::vector<std::shared_ptr<OVButton>> callButtons_;
    std::shared_ptr<OVTextField> failureTextField_;
    std::shared_ptr<OutgoingCallActions> actions_;
    std::shared_ptr<void> buttonTarget_ = std::make_shared<int>(0);
    std::map<std::string, std::string> mToneDictionary_;
    int32_t mCallId_ = 0;
};

}  // namespace lumoro
