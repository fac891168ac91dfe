// The in-call controls: hold, the mute button, the microphone level from the
// slider and the control interface, transfer, the layout window, the video
// resolution given back after a meeting, the microphone and keypad panel
// toggles, and the keypad's keys and tones.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "CallScreenSupport.h"
#include "calls/CallViewController.h"
#include "calls/CallWindow.h"
#include "calls/KeypadNumberField.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Slider.h"
#include "service/control/ResponseAgentStatus.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/controls/OVButton.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/screens/changeWindowController.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

using namespace callscreen;
using State = OVImageButton::State;

namespace {

// A text of the user info as plat::Value (a text, or a number written out).
std::optional<std::string> infoText(const NotificationEvent& event, const char* key) {
    // Missing user info, a missing key and a value of another type all give none. A number 1 comes
    // out as "1", so callers can compare texts whichever form was sent.
    if (!event.userInfo) return std::nullopt;
    const plat::Value* value = event.userInfo->get<plat::Value>(key);
    if (!value) return std::nullopt;
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number()) return plat::writeJson(*value);
    return std::nullopt;
}

// The number a text begins with, read the way a float value of a text is
// read: leading blanks, a sign, digits with a point, an exponent; 0 when
// the text begins with no number.
double leadingNumber(const std::string& text) {
    // The number's extent is found by hand and only that part goes to strtod, which would
    // otherwise also accept forms such as "0x10" or "inf". Here "0x10" gives 0 and " 12.5abc"
    // gives 12.5.
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    const size_t start = at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    size_t digits = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at, ++digits;
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at, ++digits;
    }
    // A sign or a point alone is no number: "-." ends here.
    if (digits == 0) return 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        // An exponent counts only if a digit follows it: "12e" is read as 12, "1e3x" as 1000.
        if (exponent < text.size() && std::isdigit(static_cast<unsigned char>(text[exponent]))) {
            at = exponent;
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
        }
    }
    const double value = std::strtod(text.substr(start, at - start).c_str(), nullptr);
    // An overflowing text such as "1e999" becomes a large finite value, so callers can clamp and
    // scale it.
    return std::isfinite(value) ? value : (value > 0 ? 1e300 : -1e300);
}

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The texts stand in tag order: the first tag gives "1", the tenth "*", the eleventh "0". The two
// tag constants must span exactly these twelve entries; a tag outside them gives null.
const char* keyTextForTag(long tag) {
    static const char* const kTexts[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
    if (tag < CallViewController::kFirstKeyTag || tag > CallViewController::kLastKeyTag) return nullptr;
    return kTexts[tag - CallViewController::kFirstKeyTag];
}

}  // namespace

// ---- Hold and mute --------------------------------------------------------------------------

void CallViewController::doHoldPhone() {
    // The flag flips first because the agent status, the button and the state line are all derived
    // from it. Coming off hold, mIsInCall_ picks between the two talk states.
    mIsHold_ = !mIsHold_;
    if (mIsHold_) setAgentStatus(agentStatus().IN_HOLD);
    else setAgentStatus(mIsInCall_ ? agentStatus().OUT_TALK : agentStatus().IN_TALK);
    showOwnHold();
    std::weak_ptr<CallViewController> weak = self();
    // The service is asked on a later turn of the main queue, after the screen has changed. The
    // request names the call but no wanted state, and a screen destroyed by then sends nothing.
    plat::dispatchMain([weak] {
        if (auto me = weak.lock()) me->telephony().doHoldUnhold(me->mCallid_);
    });
}

// The normal state shows the hold state as it is and all other button states show the opposite
// image, so both sets have to be swapped together.
void CallViewController::showOwnHold() {
    const char* normal = mIsHold_ ? "btn_voip_hold_selected" : "btn_voip_hold_nor";
    const char* others = mIsHold_ ? "btn_voip_hold_nor" : "btn_voip_hold_selected";
    if (holdButton_) {
        holdButton_->setBackgroundImage(image(normal), State::Normal);
        for (State state : {State::Hover, State::Pressed, State::Selected, State::SelectedHover})
            holdButton_->setBackgroundImage(image(others), state);
    }
    showHoldState();
}

// Takes over a hold that was made elsewhere: only the flag and the display change. Going through
// doHoldPhone() would send a further hold request and change the agent status. A screen already on
// hold ignores the event.
void CallViewController::heldForAnotherCall(const NotificationEvent& event) {
    CallRecordPtr record = recordOf(event);
    if (closed_ || !record || !isOwnCall(record->callId()) || mIsHold_) return;
    mIsHold_ = true;
    showOwnHold();
}

void CallViewController::farSideHoldChanged(const NotificationEvent& event) {
    CallRecordPtr record = recordOf(event);
    if (!record || !isOwnCall(record->callId())) return;
    // Any text other than "YES", a missing one included, counts as not held.
    mIsHeldByFarSide_ = record->text(CallRecord::kRemoteHoldState) == "YES";
    showHoldState();
}

// One line serves three messages: the own hold wins over the far side's, and with neither the
// transfer notice comes back. If both sides hold, releasing the own hold uncovers the far side's
// message.
void CallViewController::showHoldState() {
    if (!holdStateTextField_) return;
    const char* key = mIsHold_ ? "Call.OnHold" : mIsHeldByFarSide_ ? "Call.HeldByOtherSide" : nullptr;
    holdStateTextField_->setStringValue(key ? localized(key) : transferNotice_);
    holdStateTextField_->sizeToFit();
}

// Shared by all screens and holding them weakly, so being listed keeps no screen alive.
// controlledScreen() takes later entries as newer, so screens must be appended in the order they
// open.
std::vector<std::weak_ptr<CallViewController>>& CallViewController::screensInOrder() {
    static auto* const screens = new std::vector<std::weak_ptr<CallViewController>>();
    return *screens;
}

// Picks the newest open screen with a call that is not on hold, or the newest with a call when all
// are held; null when there is none. With A and B talking and C, the latest, on hold, the result
// is B.
std::shared_ptr<CallViewController> CallViewController::controlledScreen() {
    auto& screens = screensInOrder();
    // Entries of destroyed screens are dropped here, so the list does not grow with every call.
    screens.erase(std::remove_if(screens.begin(), screens.end(), [](const auto& s) { return s.expired(); }),
                  screens.end());
    std::shared_ptr<CallViewController> newest, newestUp;
    for (const auto& weak : screens) {
        const auto screen = weak.lock();
        if (!screen || screen->closed_ || screen->mCallid_ < 0) continue;
        newest = screen;
        if (!screen->mIsHold_) newestUp = screen;
    }
    return newestUp ? newestUp : newest;
}

void CallViewController::holdStatus() {
    if (!closed_) doHoldPhone();
}

void CallViewController::muteOrUnmuteAll() {
    isMuteAll_ = !isMuteAll_;
    if (isMuteAll_) engine().muteAllByConference();
    else engine().unmuteAllByConference();
    if (micButton_) micButton_->setSelected(isMuteAll_);
}

void CallViewController::muteOrUnmuteSelf() {
    isMuteSelf_ = !isMuteSelf_;
    // The service gets the new state even when there is no button to repaint.
    telephony().mute_unmute_multi_party_caller(mCallid_, true, isMuteSelf_);
    if (!muteSelf_) return;
    const std::string shown = isMuteSelf_ ? "icon_mic_mute_nor" : "icon_mic_unmute_nor";
    const std::string other = isMuteSelf_ ? "icon_mic_unmute_nor" : "icon_mic_mute_nor";
    muteSelf_->setBackgroundImage(image(shown), OVImageButton::State::Normal);
    for (auto state : {OVImageButton::State::Hover, OVImageButton::State::Pressed, OVImageButton::State::Selected,
                       OVImageButton::State::SelectedHover})
        muteSelf_->setBackgroundImage(image(other), state);
}

void CallViewController::doSpeakerPhone() { mIsSpeakerOn_ = !mIsSpeakerOn_; }

void CallViewController::recordScreenClick() {
    if (!recorder_) return;
    // Read before the recorder is switched, since the images below depend on what this press did
    // and not on the recorder's later state.
    const bool stopping = recorder_->isRecording();
    if (stopping) recorder_->stopRecording();
    else recorder_->startRecording();
    if (!recordVideoCall_) return;
    const std::string images = stopping ? "btn_voip_endRecordScreen" : "btn_voip_beginRecordScreen";
    recordVideoCall_->setBackgroundImage(image(images + "_nor"), State::Normal);
    for (State state : {State::Hover, State::Pressed, State::Selected, State::SelectedHover})
        recordVideoCall_->setBackgroundImage(image(images + "_pressed"), state);
}

// ---- The microphone level ---------------------------------------------------------------------

void CallViewController::setMicVolume(const NotificationEvent& event) {
    // Maps 0 to 255 onto slider steps 0 to 30, cutting off the fraction: 128 gives 15.06 and so
    // 15, while 300 is clamped to 255 and gives 30. A missing or unreadable value counts as 0. The
    // level sent is read back from the slider, so sound and display agree; unlike adjustMic(),
    // nothing is stored.
    if (closed_ || !micSlider_) return;
    const double volume = std::clamp(leadingNumber(infoText(event, "MicValue").value_or("")), 0.0, 255.0);
    micSlider_->setIntValue(static_cast<int>(volume / 255.0 * 30.0));
    LUM_LOG_RAW(plat::log::Level::Info, "[self.micSlider intValue] = %d", micSlider_->intValue());
    telephony().doMuteUnmute(micSlider_->floatValue());
}

void CallViewController::doMuteOrUnmute(const NotificationEvent& event) {
    if (closed_ || !micSlider_) return;
    // The control interface names the switch "mute"; "transferNum" is read too.
    std::optional<std::string> mute = infoText(event, "mute");
    if (!mute) mute = infoText(event, "transferNum");
    // Muting keeps the slider's level in value_ and unmuting restores it: 12 goes to 0 and returns
    // to 12. Any other text, or none, changes nothing.
    if (mute == "1") {
        value_ = micSlider_->intValue();
        micSlider_->setIntValue(0);
        telephony().doMuteUnmute(0);
    } else if (mute == "0") {
        micSlider_->setIntValue(value_);
        telephony().doMuteUnmute(static_cast<float>(value_));
    }
}

// Sends the slider's level and stores it as text in the user defaults, where 12 is written
// "12.000000".
void CallViewController::adjustMic() {
    if (!micSlider_) return;
    telephony().doMuteUnmute(micSlider_->floatValue());
    char text[64];
    std::snprintf(text, sizeof text, "%f", micSlider_->floatValue());
    defaults().set("miclevel", std::string(text));
    defaults().synchronize();
}

// ---- Transfer -------------------------------------------------------------------------------------

// The number asked for: a colleague's as the directory knows it, any other
// without its blanks and punctuation.
std::string CallViewController::transferTargetOf(const std::string& number) const {
    // The test sees the text as given, before any blanks are dropped. Numbers taking this branch
    // always get a party, if only the placeholder; others are just cleaned, so "(555) 0100"
    // becomes "5550100".
    if (number.rfind("788", 0) == 0 || number.rfind("799", 0) == 0 || number.size() == 4) {
        const std::optional<CallParty> user = directoryUserOrPlaceholder(number);
        return user ? user->userId : number;
    }
    return RemoveSpecialCharacter(trimmed(number));
}

std::string CallViewController::RemoveSpecialCharacter(const std::optional<std::string>& text) {
    if (!text) return {};
    std::string result;
    const std::string& t = *text;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == ' ' || c == '-' || c == '(' || c == ')') continue;
        // A no-break space is two bytes in UTF-8, C2 A0, and both go together. Other characters
        // that begin with C2 are kept whole.
        if (c == '\xC2' && i + 1 < t.size() && t[i + 1] == '\xA0') {
            ++i;
            continue;
        }
        result += c;
    }
    return result;
}

// A directory entry wins over the placeholder. Without one, or without a directory, a number of at
// most four characters (an empty one too) or one beginning with 788 or 799 still gets a party made
// from the number itself; any other gives none.
std::optional<CallParty> CallViewController::directoryUserOrPlaceholder(const std::string& number) const {
    if (!links_.directory)
        logUnsetLink("CallScreenLinks.directory", "the directory user of a number");
    else if (std::optional<CallParty> found = links_.directory->userWithNumber(number))
        return found;
    if (number.size() <= 4 || number.rfind("788", 0) == 0 || number.rfind("799", 0) == 0)
        return CallParty{number, number, number, true};
    return std::nullopt;
}

// ---- Layout and video settings -------------------------------------------------------------------

void CallViewController::doShowSwitchLayout() {
    // Held in a member because a local controller would be destroyed on return; another press
    // replaces the earlier one.
    windowControl_ = std::make_shared<changeWindowController>();
    windowControl_->showWindow();
}

// Only the two exact setting texts change the size; a missing store, no setting or any other text
// leaves 640 by 480.
void CallViewController::setVideoResolution() {
    const std::optional<std::string> setting =
        context_.store ? context_.store->getSetting("Video Resolution") : std::nullopt;
    LUM_LOG_RAW(plat::log::Level::Info, "videoResoluton:%s", setting.value_or("(null)").c_str());
    int width = 640, height = 480;
    if (setting == "QVGA(320x240)") width = 320, height = 240;
    else if (setting == "WXGA(1280x720)") width = 1280, height = 720;
    telephony().videoSetSettings(width, height, 15, 0);
}

// ---- Panels ----------------------------------------------------------------------------------------

plat::Rect CallViewController::windowFrame() const {
    if (callWindow_) return callWindow_->contentRect();
    // Without a call window the view's size stands in, or frameInit()'s before the view is loaded;
    // the origin is then 0, 0.
    const plat::Size size = isViewLoaded() ? const_cast<CallViewController*>(this)->view()->frame().size : frameInit().size;
    return plat::Rect(0, 0, size.width, size.height);
}

// Without a call window only the size is used, and the position asked for is dropped.
void CallViewController::setWindowFrame(const plat::Rect& frame) {
    if (!callWindow_) {
        view()->setFrame(plat::Rect(0, 0, frame.width(), frame.height()));
        return;
    }
    callWindow_->setContentRect(frame);
    // A call window's change of height moves the call windows below it.
    if (auto* window = dynamic_cast<CallWindow*>(callWindow_.get())) window->restackFollowing();
}

// Opening moves the bottom edge down by `delta` and sets the full height, so the top stays only if
// the window had its base height before: with base 400 at y 300 and a panel of 100, it becomes y
// 200, height 500, top still 700. Callers therefore close other panels first. Closing ignores both
// numbers.
void CallViewController::resizeForPanel(bool open, double openHeight, double delta) {
    if (!open) {
        shrinkToBaseKeepingTop();
        return;
    }
    const plat::Rect now = windowFrame();
    setWindowFrame(plat::Rect(now.minX(), now.minY() - delta, kWindowWidth, openHeight));
    if (callWindow_ && callWindow_->contentView()) callWindow_->contentView()->setWantsLayer(true);
}

// A running camera share only loses its stop bar here; its stream goes on and the camera button
// brings the bar back. The list functions are toggles, so each is called only while its list is
// open, or it would open it.
void CallViewController::stopSharesAndCloseLists() {
    if (mIsOnvif_) {
        mIsStopOnvifView_ = false;
        stopOnvifShareView();
    }
    if (mIsSharing_) {
        mIsStopDesktopShareView_ = false;
        stopShareDesktopView();
    }
    if (mIsOnvifView_) loadOnvifShareView();
    if (mIsShowAllUser_) loadAllUserDetailView();
}

void CallViewController::closeOtherViewsForMic() {
    stopSharesAndCloseLists();
    if (showKeypadView_) loadKeypadView(nullptr);
}

void CallViewController::closeOtherViewsForKeypad() {
    stopSharesAndCloseLists();
    if (mIsShareDesktop_) loadShareDesktopView();
    if (showMicView_) loadMicView();
}

// The flag flips last, as the lines before need its old value. While this panel opens it still
// reads false, so closing the keypad, which in turn checks for an open microphone panel, does not
// come back here.
void CallViewController::loadMicView() {
    closeOtherViewsForMic();
    resizeForPanel(!showMicView_, kWindowHeight + kMicPanelHeight, kMicPanelHeight);
    micView_->setHidden(showMicView_);
    showMicView_ = !showMicView_;
}

// A toggle like loadMicView(), with the same order of steps. A null sender comes from code that
// closes the panel; only the button tagged kLayoutButtonTag gives the "Call Anyone" hint and the
// video button, and any other toggle hides that button again. The typed number is lost on every
// opening and closing.
void CallViewController::loadKeypadView(const OVImageButton* sender) {
    closeOtherViewsForKeypad();
    clear();
    resizeForPanel(!showKeypadView_, kWindowHeight + kKeypadPanelHeight, kKeypadPanelHeight);
    keypadView_->setHidden(showKeypadView_);
    showKeypadView_ = !showKeypadView_;
    const bool callAnyone = sender && sender->tag() == kLayoutButtonTag;
    phoneNumber_->setPlaceholderTitle(callAnyone ? localized("Call Anyone") : " ");
    videoButton_->setHidden(!callAnyone);
}

// ---- Keypad -------------------------------------------------------------------------------------------

void CallViewController::clear() {
    if (!phoneNumber_) return;
    phoneNumber_->setActiveFieldColor(plat::Color::rgb255(29, 128, 204));
    phoneNumber_->setInactiveFieldColor(plat::Color::rgb255(222, 222, 222));
    phoneNumber_->setStringValue("");
}

void CallViewController::doHitKeyBoard(const OVImageButton& key) {
    const char* text = keyTextForTag(key.tag());
    if (!text) return;
    // Setting the text from code does not run the field's change handler, so the key is appended
    // as it is. The tone and the DTMF go out even without a field.
    if (phoneNumber_) phoneNumber_->setStringValue(phoneNumber_->stringValue() + text);
    playTone(text);
    telephony().dialdtmf(text, mCallid_);
}

// Records only the tone files that exist, so a key without a file stays silent in playTone(). It
// has to run before the first key press, as the engine is later given just the file name loaded
// here.
void CallViewController::prepareTone() {
    mToneDictionary_.clear();
    const std::filesystem::path folder = plat::bundle::resourcesFolder();
    std::vector<std::string> files;
    for (const char* key : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "#", "*"}) {
        const std::string file = std::string("dtmf_") + key + ".wav";
        std::error_code error;
        // The overload with an error code does not throw; a path that cannot be read counts as a
        // missing file.
        if (!std::filesystem::is_regular_file(folder / file, error)) continue;
        mToneDictionary_[key] = file;
        files.push_back(file);
    }
    engine().loadKeypadTones(folder.string(), files);
}

void CallViewController::playTone(const std::string& key) {
    auto found = mToneDictionary_.find(key);
    if (found != mToneDictionary_.end()) engine().playKeypadTone(found->second);
}

}  // namespace lumoro
