/*
 * Runs the screen of one video conference: it places the call, shows the video and the member
 * list, and offers conference-wide switches and a call bar with microphone and keypad panels.
 * loadView builds the views from mConference_, then viewWillAppear places the call, whose id in
 * mCallid_ ties later telephony notices, keypad digits and the hang-up to it. A negative id means
 * there is no call. The screen closes through the exit button, a notice that the call was
 * disconnected, or a successful deletion of the conference. Member rows are VideoConferenceCell
 * objects that report back through the delegate methods at the end.
 */
#include "conference/video/VideoConferenceViewController.h"

#include <algorithm>
#include <filesystem>

#include "../screens/ConferenceScreenSupport.h"
#include "conference/ConferenceContext.h"
#include "foundation/FileUtilsHost.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/images/BundleImage.h"
#include "foundation/images/NamedImages.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "service/lumRestfulAPI.h"
#include "sipengine/engine/VideoDevices.h"
#include "store/sqlBase.h"
#include "telephony/CallRecord.h"
#include "telephony/TelephonyNames.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/screens/OVModalWindow.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {
namespace {

using namespace conference_screens;

constexpr int kCameraRotation = 90;
constexpr int kScreenOrientation = 1;
constexpr double kSmallButton = 30;
constexpr double kBarButton = 40;

phoneCallCenter* telephony() { return &ConferenceContext::telephonyService(); }

// The reply changes nothing on the screen, so the switches below show what was last asked for, not
// what the service confirmed.
RestCallback logReply() {
    return [](const plat::Value& reply, const std::optional<RestError>& error) {
        if (!error) LUM_LOG_INFO("%s", logText(reply).c_str());
    };
}

// A switch has no picture state of its own: "on" is drawn by swapping the pair, so the pressed
// picture shows at rest and the normal one appears on hover or press.
void showSwitch(OVImageButton& button, bool on, plat::ImagePtr nor, plat::ImagePtr pressed) {
    if (on) setImages(button, std::move(pressed), std::move(nor));
    else setImages(button, std::move(nor), std::move(pressed));
}

// One keypad key. The text is the digit sent to the call and also the lookup name in keys_ and
// tones_; the tag leads from a pressed button back to its text; the image name gets "_pressed"
// appended for the second picture.
struct KeySpec {
    const char* text;
    long tag;
    const char* image;
};

// Bottom row first, as the keys are built.
constexpr KeySpec kKeys[] = {{"*", 19, "keypad_asterisk"}, {"0", 20, "keypad_0"}, {"#", 21, "keypad_pound_sign"},
                             {"7", 16, "keypad_7"},        {"8", 17, "keypad_8"}, {"9", 18, "keypad_9"},
                             {"4", 13, "keypad_4"},        {"5", 14, "keypad_5"}, {"6", 15, "keypad_6"},
                             {"1", 10, "keypad_1"},        {"2", 11, "keypad_2"}, {"3", 12, "keypad_3"}};

// Tags do not follow the digits, hence the search: tag 20 gives "0" and tag 10 gives "1".
const char* keyTextForTag(long tag) {
    for (const KeySpec& key : kKeys)
        if (key.tag == tag) return key.text;
    // A tag outside the table, such as 9, gives null, and the caller has to test for it.
    return nullptr;
}

}  // namespace

// Builds no views: they need self(), which works only once a shared_ptr owns the screen.
VideoConferenceViewController::VideoConferenceViewController(ConferenceLinks links)
    : OVViewController(plat::Rect(0, 0, kWidth, kHeight)), links_(std::move(links)) {}

// The table was given a plain pointer to this screen, so it is cleared here in case the table
// outlives it. Without loadView there is no table, hence the test.
VideoConferenceViewController::~VideoConferenceViewController() {
    if (tableView_) tableView_->setDelegate(nullptr);
}

std::shared_ptr<VideoConferenceViewController> VideoConferenceViewController::self() {
    return std::static_pointer_cast<VideoConferenceViewController>(shared_from_this());
}

// The order matters. The table must exist before reloadMembers, which returns without one, and
// createLoadView comes after the other controls so that its bar and panels lie over them.
// mConference_ has to be set beforehand, because the name and numbers are read just once while the
// views are built.
void VideoConferenceViewController::loadView() {
    OVViewController::loadView();
    const std::shared_ptr<OVView>& root = view();
    root->setBackgroundColor(plat::Color::rgb(1, 1, 1));

    auto videoArea = OVView::make(plat::Rect(420, 270, 260, 140));
    videoArea->setBackgroundColor(plat::Color::rgb255(40, 44, 52));
    root->addSubview(videoArea);
    videoView_ = videoArea;

    tableView_ = OVTableView::make(plat::Rect(20, 10, VideoConferenceCell::kWidth, 250));
    tableView_->setDelegate(this);
    root->addSubview(tableView_->containerView());

    createComposeUI();
    createConfInfo();
    createLoadView();
    reloadMembers();
    screenOrientation(kScreenOrientation);
    NotificationCenter::defaultCenter().addObserver(self(), &VideoConferenceViewController::callStateChanged,
                                                    CHANECALLSTATE);
    setCameraRotation(kCameraRotation);
}

// Closes the screen when its own call ends from outside. Notices without data, those arriving
// while no call exists and those for other calls are ignored.
void VideoConferenceViewController::callStateChanged(const NotificationEvent& event) {
    // Leaving by the exit button closes the window after its own delay.
    if (!event.userInfo || mCallid_ < 0 || leaving_) return;
    // The values come from a loosely typed notice, so presence and type are tested before each is
    // read; a notice lacking either one is dropped.
    const auto* callId = event.userInfo->get<plat::Value>(CallRecord::kCallId);
    const auto* state = event.userInfo->get<plat::Value>(CallRecord::kCallState);
    // With mCallid_ at 5, a notice for call 7 stops here, so the end of some other call does not
    // close this screen.
    if (!callId || !callId->is_number() || callId->get<int64_t>() != mCallid_) return;
    if (!state || !state->is_string()) return;
    const std::string name = state->get<std::string>();
    LUM_LOG_INFO("video conference call %d: %s", mCallid_, name.c_str());
    // Other states are logged and otherwise have no effect.
    if (name != "disconnected") return;
    // The far side (or the network) ended the conference call: nothing is
    // left to show, and the id now names no call of ours.
    mIsAudioStarted = false;
    mCallid_ = -1;
    goback();
}

// Builds the picture and the four conference-wide switches. Their handlers hold the screen weakly,
// since the screen owns the buttons and a strong hold would be a cycle.
void VideoConferenceViewController::createComposeUI() {
    const std::shared_ptr<OVView>& root = view();
    pictureView_ = std::make_shared<plat::ImageView>(plat::Rect(20, 320, 80, 80));
    pictureView_->setImage(imageNamed("icon_conference_invite_head"));
    root->addSubview(pictureView_);
    std::weak_ptr<VideoConferenceViewController> weak = self();
    auto forward = [weak](void (VideoConferenceViewController::*method)()) {
        return [weak, method] {
            if (auto screen = weak.lock()) ((*screen).*method)();
        };
    };
    muteConf_ = imageButton(plat::Rect(200, 270, kSmallButton, kSmallButton), image_icon_conference_member_mute_nor(),
                            image_icon_conference_member_mute_pressed(),
                            forward(&VideoConferenceViewController::muteConference));
    speak_ = imageButton(plat::Rect(240, 270, kSmallButton, kSmallButton), image_icon_conference_member_deaf_nor(),
                         image_icon_conference_member_deaf_pressed(),
                         forward(&VideoConferenceViewController::turnSpeakerConference));
    lockConf_ = imageButton(plat::Rect(280, 270, kSmallButton, kSmallButton), image_icon_conference_member_lock_nor(),
                            image_icon_conference_member_lock_pressed(),
                            forward(&VideoConferenceViewController::lockConference));
    deleteConf_ = imageButton(plat::Rect(320, 270, kSmallButton, kSmallButton),
                              image_icon_conference_member_delete_nor(), image_icon_conference_member_delete_pressed(),
                              forward(&VideoConferenceViewController::deleteConference));
    for (const auto& button : {muteConf_, speak_, lockConf_, deleteConf_}) root->addSubview(button);
}

// Creates the four labels even without a conference, so the members are set in either case; only
// the texts are then left out.
void VideoConferenceViewController::createConfInfo() {
    const std::shared_ptr<OVView>& root = view();
    double y = 380;
    // Going through the addresses of the members lets one loop fill them all; y runs 380, 360,
    // 340, 320.
    for (auto* label : {&confName_, &confNumber_, &hostNumber_, &memberNumber_}) {
        *label = conference_screens::plainLabel();
        (*label)->setFrame(plat::Rect(110, y, 300, 20));
        root->addSubview(*label);
        y -= 20;
    }
    confName_->setFont(plat::Font::named("HelveticaNeue", 16));
    if (!mConference_) return;
    // Plain texts: markup in a conference name stays as typed.
    confName_->setStringValue(mConference_->confName.value_or(""));
    const std::string dialIn = mConference_->dialInNumber.value_or("");
    // rfind with position 0 looks at the first character only, so "4930" becomes "+4930" while
    // "+4930" stays as it is.
    confNumber_->setStringValue(dialIn.rfind('+', 0) == 0 ? dialIn : "+" + dialIn);
    hostNumber_->setStringValue(mConference_->hostAccess.value_or(""));
    memberNumber_->setStringValue(mConference_->guestAccess.value_or(""));
}

// Builds the call bar and the two panels it opens. The keypad panel is added last and so lies
// above everything else when shown. The field and keys must be in place before clear and
// prepareTone finish the setup.
void VideoConferenceViewController::createLoadView() {
    const std::shared_ptr<OVView>& root = view();
    const double height = root->frame().size.height;
    std::weak_ptr<VideoConferenceViewController> weak = self();
    auto forward = [weak](void (VideoConferenceViewController::*method)()) {
        return [weak, method] {
            if (auto screen = weak.lock()) ((*screen).*method)();
        };
    };
    using plat::Autoresizing::MaxXMargin;
    using plat::Autoresizing::MaxYMargin;
    using plat::Autoresizing::MinXMargin;
    using plat::Autoresizing::MinYMargin;
    // The bar is 140 high and starts at height - 140, which sets it flush with the upper edge of
    // the view.
    topBarView_ = OVView::make(plat::Rect(0, height - 140, 600, 140));
    topBarView_->setAutoresizingMask(MinXMargin | MaxXMargin | MinYMargin | MaxYMargin);
    backgroundImageView_ = std::make_shared<plat::ImageView>(plat::Rect(0, 0, 600, 140));
    backgroundImageView_->setImage(imageNamed("bg_voice_call"));
    headImageView_ = std::make_shared<plat::ImageView>(plat::Rect(10, 25, 100, 100));
    headImageView_->setImage(image_Contact_Icon1());
    topBarView_->addSubview(backgroundImageView_);
    topBarView_->addSubview(headImageView_);
    speaker_ = imageButton(plat::Rect(100, 50, kBarButton, kBarButton), image_btn_voip_speaker_nor(),
                           image_btn_voip_speaker_selected(), forward(&VideoConferenceViewController::doSpeakerPhone));
    mic_ = imageButton(plat::Rect(150, 50, kBarButton, kBarButton), image_btn_voip_mute_nor(),
                       image_btn_voip_mute_selected(), forward(&VideoConferenceViewController::loadMicView));
    hold_ = imageButton(plat::Rect(200, 50, kBarButton, kBarButton), image_btn_voip_hold_nor(),
                        image_btn_voip_hold_selected(), forward(&VideoConferenceViewController::doHoldPhone));
    keypad_ = imageButton(plat::Rect(250, 50, kBarButton, kBarButton), image_btn_voip_dial_nor(),
                          image_btn_voip_dial_selected(), forward(&VideoConferenceViewController::loadKeypadView));
    exit_ = imageButton(plat::Rect(300, 50, 90, kBarButton), image_bg_voice_call_end_nor(),
                        image_bg_voice_call_end_selected(), forward(&VideoConferenceViewController::doExitCall));
    // Keep this list in step with the buttons made above: one left out would never be added to the
    // bar.
    for (const auto& button : {speaker_, mic_, hold_, keypad_, exit_}) {
        button->setAutoresizingMask(MinXMargin);
        topBarView_->addSubview(button);
    }
    root->addSubview(topBarView_);

    // These flags must agree with the setHidden(true) calls below, because the toggles work from
    // the flags and never ask the views.
    showMicView = showKeypadView = false;
    micView_ = OVView::make(plat::Rect(20, 420, 600, 60));
    micView_->setBackgroundColor(plat::Color::rgb(1, 1, 1));
    micTextField_ = conference_screens::plainLabel();
    micTextField_->setStringValue(LocalizedStringTable::lookup("Mic Volume"));
    micTextField_->setFont(plat::Font::named("HelveticaNeue-Light", 15));
    micTextField_->setTextColor(plat::Color::rgb(0.2, 0.2, 0.2));
    // Has to follow the text and the font, and precede the slider, whose position is worked out
    // from the fitted width.
    micTextField_->sizeToFit();
    micTextField_->setFrameOrigin({35, 15});
    micView_->addSubview(micTextField_);
    // The label starts at 35 and the slider at 100 plus the label's width, so the gap is 65 for
    // any translation: a label 70 wide ends at 105 and the slider starts at 170.
    micSlider_ = std::make_shared<plat::Slider>(plat::Rect(100 + micTextField_->frame().size.width, 15, 250, 20));
    micSlider_->setMinValue(0);
    micSlider_->setMaxValue(30);
    // Reports while the knob is being dragged, so adjustMic runs many times in one movement.
    micSlider_->setContinuous(true);
    micSlider_->setIntValue(15);
    micSlider_->setAction([weak](plat::Slider& slider) {
        if (auto screen = weak.lock()) screen->adjustMic(slider);
    });
    micView_->addSubview(micSlider_);
    micView_->setHidden(true);
    root->addSubview(micView_);

    // The key block (320 x 420) is taller than the panel, so the panel takes
    // the block's height and the number line sits above the keys.
    keypadView_ = OVView::make(plat::Rect(70, 40, 600, 420));
    keypadView_->setBackgroundColor(plat::Color::rgb(1, 1, 1));
    // Centred in the panel: (600 - 320) / 2 = 140.
    keypadSubview_ = OVView::make(plat::Rect(140, 0, 320, 420));
    keypadSubview_->setAutoresizingMask(MinXMargin | MaxXMargin | MinYMargin | MaxYMargin);
    keypadView_->addSubview(keypadSubview_);
    // The top row of keys ends at 368 (see createKeys), which leaves 8 points below this field.
    phoneNumber_ = OVBlueInputTextField::make(plat::Rect(20, 376, 280, 35));
    phoneNumber_->setFont(plat::Font::named("HelveticaNeue", 13));
    phoneNumber_->setDrawsFocusRing(false);
    keypadSubview_->addSubview(phoneNumber_);
    createKeys();
    keypadView_->setHidden(true);
    root->addSubview(keypadView_);
    clear();
    prepareTone();
}

// Lays the keys out in three columns, filling rows upward from the bottom in the order of kKeys.
// With a width of 320 and four margins of 20, each side is (320 - 80) / 3 = 80, giving columns at
// 20, 120 and 220 and rows at 30, 116, 202 and 288. Index 4, the "8", is column 1, row 1 and lands
// at (120, 116).
void VideoConferenceViewController::createKeys() {
    constexpr int kMargin = 20, kGap = 6, kBottom = 30;
    constexpr int kSide = (320 - 4 * kMargin) / 3;
    std::weak_ptr<VideoConferenceViewController> weak = self();
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        const KeySpec& spec = kKeys[i];
        const int column = int(i % 3), row = int(i / 3);
        const double x = column == 0 ? kMargin : column == 1 ? kSide + 2 * kMargin : 2 * kSide + 3 * kMargin;
        const double y = kBottom + row * (kSide + kGap);
        // No plain action is passed, because the press handler below receives the button itself
        // and can read its tag; one handler body thus serves all the keys.
        auto button = imageButton(plat::Rect(x, y, kSide, kSide), imageNamed(spec.image),
                                  imageNamed(std::string(spec.image) + "_pressed"), nullptr);
        // doHitKeyBoard finds the digit by this tag, so without it the key would do nothing.
        button->setTag(spec.tag);
        button->setAutoresizingMask(plat::Autoresizing::MinXMargin);
        button->addPressHandler([weak](OVImageButton& sender) {
            if (auto screen = weak.lock()) screen->doHitKeyBoard(sender);
        });
        keypadSubview_->addSubview(button);
        keys_[spec.text] = button;
    }
}

// Gives null for a text that is not on the keypad, and for any text before createKeys has run.
std::shared_ptr<OVImageButton> VideoConferenceViewController::key(const std::string& text) const {
    auto found = keys_.find(text);
    return found == keys_.end() ? nullptr : found->second;
}

// The call is placed here rather than in loadView. It hands videoView_ to the service, so the
// views must have been built by this point.
void VideoConferenceViewController::viewWillAppear(bool) {
    view();
    // While it is up, the conference window alone takes clicks and keys.
    if (plat::Window* window = view()->window()) window->setApplicationModal(true);
    makeVideoConfCall();
}

void VideoConferenceViewController::makeVideoConfCall() {
    // One call per screen: showing the window again keeps the call it has.
    if (callPlaced_) return;
    phoneCallCenter* center = telephony();
    if (!center) {
        LUM_LOG_ERROR("no telephony service to place the video conference call");
        return;
    }
    // Set before the outcome is known, so a call that fails is not tried again when the window
    // next appears.
    callPlaced_ = true;
    mCallid_ = center->videoCallConference(mConfNum_);
    // The service reports a call it could not place with a negative id, and the later hang-up code
    // tests for the same thing.
    mIsAudioStarted = mCallid_ >= 0;
    if (!mIsAudioStarted) LUM_LOG_ERROR("the video conference call to %s was not placed", mConfNum_.c_str());
    // This view is not added to the screen's own views here; it is only handed to the service
    // together with the video area.
    previewView_ = plat::View::make(plat::Rect(150, 700, 30, 50));
    center->setViewParentWindow(mCallid_, videoView_, previewView_);
}

// ---- Conference-wide controls --------------------------------------------------------------

void VideoConferenceViewController::muteConference() {
    if (!mConference_) return;
    // Flipped first, so the picture and the request both carry the new state: the first click
    // turns false into true, shows the pressed picture and sends true. The two switches below work
    // the same way.
    mIsMuteConf = !mIsMuteConf;
    showSwitch(*muteConf_, mIsMuteConf, image_icon_conference_member_mute_nor(), image_icon_conference_member_mute_pressed());
    ConferenceContext::restApi().muteUnmuteConference(mConference_->serverConfName.value_or(""), mIsMuteConf, logReply());
}

void VideoConferenceViewController::turnSpeakerConference() {
    if (!mConference_) return;
    mIsDeafConf = !mIsDeafConf;
    showSwitch(*speak_, mIsDeafConf, image_icon_conference_member_deaf_nor(), image_icon_conference_member_deaf_pressed());
    ConferenceContext::restApi().deafUndeafConference(mConference_->serverConfName.value_or(""), mIsDeafConf, logReply());
}

void VideoConferenceViewController::lockConference() {
    if (!mConference_) return;
    mIsLockCOnf = !mIsLockCOnf;
    showSwitch(*lockConf_, mIsLockCOnf, image_icon_conference_member_lock_nor(), image_icon_conference_member_lock_pressed());
    ConferenceContext::restApi().lockUnlockConference(mConference_->serverConfName.value_or(""), mIsLockCOnf, logReply());
}

void VideoConferenceViewController::deleteConference() {
    // Only the owner may delete the conference.
    if (!mIsHost || !mConference_ || !links_.shell) return;
    std::weak_ptr<VideoConferenceViewController> weak = self();
    ConferenceDeletion deletion;
    // The pointer leads into the screen's own conference and does not keep it alive, so it is
    // meant for use at once and not for storing.
    deletion.conference = [weak]() -> const lumConference* {
        auto screen = weak.lock();
        return screen && screen->mConference_ ? &*screen->mConference_ : nullptr;
    };
    deletion.webDeleteArrived = [weak](const plat::Value& reply, bool failed) {
        if (auto screen = weak.lock()) screen->webDeleteArrived(reply, failed);
    };
    // Comes independently of the web reply and may run before or after it.
    deletion.callEnded = [weak] {
        if (auto screen = weak.lock()) screen->restoreConferenceDefaultState();
    };
    confirmConferenceDeletion(*links_.shell, std::move(deletion));
}

// Finishes the deletion on this side, and only once the web service has answered "ok". On any
// other outcome the stored conference, its messages and the screen are left alone.
void VideoConferenceViewController::webDeleteArrived(const plat::Value& reply, bool failed) {
    if (failed || !mConference_ || !replyOk(reply)) {
        LUM_LOG_ERROR("the conference was not deleted at the service; the local conference stays");
        return;
    }
    // Goes out before anything is removed, since the notice needs the group's id and the member
    // list.
    notifyDeleteConference();
    // If callEnded came first, the flag is already false and the call is not ended a second time.
    if (mIsAudioStarted) leaveAudioSession();
    sqlBase& store = *ConferenceContext::current().store;
    store.deleteGroupMessagesTab(mConference_->groupUuid.value_or(""));
    store.deleteConferenceInfo(mConference_->groupUuid.value_or(""));
    if (links_.shell) links_.shell->backOrClose();
    else logUnsetLink("ConferenceLinks.shell", "leaving the deleted conference's screen");
    // Sent last, so a listener that reads the store in response no longer finds the conference.
    Notification::performData(WHATSUP_UPDATE);
}

// Resets the flags only; the button pictures and mCallid_ stay as they are. With mIsHost false,
// deleteConference returns at its first check from then on.
void VideoConferenceViewController::restoreConferenceDefaultState() {
    mIsHold = mIsAudioStarted = mIsHost = false;
    mIsMuteConf = mIsDeafConf = mIsLockCOnf = false;
}

// Leaves mCallid_ in place, so a "disconnected" notice for this call is still recognised and
// closes the window if it is open.
void VideoConferenceViewController::leaveAudioSession() {
    if (phoneCallCenter* center = telephony(); center && mCallid_ >= 0) center->endCall(mCallid_, true);
    mIsAudioStarted = false;
}

// Tells the members that the whole conference is gone. One text serves them all, but each gets a
// message of their own.
void VideoConferenceViewController::notifyDeleteConference() {
    if (!mConference_) return;
    const std::string text = noticeText(mConference_->groupUuid.value_or(""), "removeall");
    for (const std::string& id : mConference_->getConfMembersPhoneNum()) sendToMember(id, text, kNoticeType);
}

// ---- Panels, keypad and tones --------------------------------------------------------------

void VideoConferenceViewController::loadMicView() {
    // At most one panel is open. The two toggles call each other, yet this ends after one step:
    // while the keypad is open the microphone panel is closed, so loadKeypadView does not call
    // back.
    if (showKeypadView) loadKeypadView();
    // Uses the flag before it flips: a closed panel has false, which unhides it, and the flag then
    // becomes true.
    micView_->setHidden(showMicView);
    showMicView = !showMicView;
}

// Clears the number line on opening and on closing alike, so digits from an earlier use do not
// reappear.
void VideoConferenceViewController::loadKeypadView() {
    if (showMicView) loadMicView();
    clear();
    keypadView_->setHidden(showKeypadView);
    showKeypadView = !showKeypadView;
}

// Passes on the slider's value as it stands, from 0 to 30, without scaling it.
void VideoConferenceViewController::adjustMic(plat::Slider& slider) {
    LUM_LOG_INFO("%f", slider.doubleValue());
    LUM_LOG_INFO("[self.micSlider intValue] = %d", slider.intValue());
    if (phoneCallCenter* center = telephony()) center->doMuteUnmute(slider.floatValue());
}

// One press does three things: it appends the digit to the number line, plays its tone locally and
// sends it into the call. With "12" in the line, the key tagged 20 makes it "120". A button with
// an unknown tag is ignored.
void VideoConferenceViewController::doHitKeyBoard(const OVImageButton& key) {
    const char* text = keyTextForTag(key.tag());
    if (!text) return;
    phoneNumber_->setStringValue(phoneNumber_->stringValue() + text);
    playTone(text);
    if (phoneCallCenter* center = telephony()) center->dialdtmf(text, mCallid_);
}

// Records only the tones whose files exist, so a missing file costs a warning here and a silent
// key later, while the digit is still sent. The error_code overload keeps a failing file check
// from throwing.
void VideoConferenceViewController::prepareTone() {
    tones_.clear();
    const std::filesystem::path folder = plat::bundle::resourcesFolder();
    for (const char* key : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "#", "*"}) {
        const std::string name = std::string("dtmf_") + key;
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / (name + ".wav"), error)) tones_[key] = name;
        else LUM_LOG_WARN("the key tone %s.wav is missing", name.c_str());
    }
}

void VideoConferenceViewController::playTone(const std::string& key) {
    auto found = tones_.find(key);
    // The stored name has no extension, for example "dtmf_5"; the type goes along as a separate
    // argument.
    if (found != tones_.end()) FileUtilsHost::current()->playSound(found->second, "wav");
}

// Needs phoneNumber_, so it can run only after createLoadView has made the field.
void VideoConferenceViewController::clear() {
    phoneNumber_->setOutlineColors(plat::Color::rgb(29 / 255.0, 128 / 255.0, 0.8), plat::Color::rgb255(222, 222, 222));
    phoneNumber_->setStringValue("");
}

void VideoConferenceViewController::doSpeakerPhone() {
    mIsSpeakerOn = !mIsSpeakerOn;
    showSwitch(*speaker_, mIsSpeakerOn, image_btn_voip_speaker_nor(), image_btn_voip_speaker_selected());
}

void VideoConferenceViewController::doHoldPhone() {
    mIsHold = !mIsHold;
    showSwitch(*hold_, mIsHold, image_btn_voip_hold_nor(), image_btn_voip_hold_selected());
}

// Hangs up and closes the window after kExitDelaySeconds. leaving_ must be set before the call is
// ended, because the "disconnected" notice that may follow would otherwise close the window at
// once and cut the delay short.
void VideoConferenceViewController::doExitCall() {
    // A call that was never placed leaves nothing to end (a negative id would end another call).
    leaving_ = true;
    if (phoneCallCenter* center = telephony(); center && mCallid_ >= 0) center->endVideoConference(mCallid_);
    mIsAudioStarted = false;
    std::weak_ptr<VideoConferenceViewController> weak = self();
    // Held weakly, as the screen may already be gone when the delay runs out.
    links_.delays().after(kExitDelaySeconds, [weak] {
        if (auto screen = weak.lock()) screen->goback();
    });
}

// The window is held weakly, so a call after it has gone does nothing.
void VideoConferenceViewController::goback() {
    if (auto window = modalWindow_.lock()) window->dismiss();
}

// ---- Members --------------------------------------------------------------------------------

void VideoConferenceViewController::reloadMembers() {
    // Without loadView there is no table to fill; loadView calls this itself once the table
    // exists.
    if (!tableView_) return;
    // Stays empty when there is no conference or no member list, and the table is then simply
    // emptied. The rows are always rebuilt in full from the conference's list, which is the one
    // source for them.
    std::vector<OVRowItemPtr> items;
    if (mConference_ && mConference_->confMembers)
        for (const auto& member : *mConference_->confMembers) items.push_back(std::make_shared<VideoConferenceMemberItem>(member));
    tableView_->removeAllItems(false);
    tableView_->insert(items, 0, false);
    tableView_->reloadData();
}

// Makes a new cell on each call. The delegate, the conference and mIsHoster are set before
// setContent, because setContent picks "Host User" or "Member" from that flag and does not look at
// it again.
std::shared_ptr<OVRowView> VideoConferenceViewController::viewForRow(uint64_t, const OVRowItemPtr& item) {
    auto memberItem = std::dynamic_pointer_cast<VideoConferenceMemberItem>(item);
    auto cell = OVView::make<VideoConferenceCell>(plat::Rect(0, 0, VideoConferenceCell::kWidth, VideoConferenceCell::kHeight),
                                                  links_);
    cell->setIdentifier("member");
    cell->delegate = self();
    cell->mConference = mConference_;
    if (memberItem && mConference_) {
        cell->mIsHoster = memberItem->member()->lumUserId == mConference_->lumUserID;
        cell->setContent(memberItem->member());
    }
    return cell;
}

// Called by a row after the web service has confirmed the deletion, so only the local list and the
// table are left to update.
void VideoConferenceViewController::deleteConfMember(VideoConferenceCell&, const lumConferenceMemberPtr& member) {
    if (!mConference_ || !mConference_->confMembers) return;
    auto& members = *mConference_->confMembers;
    // Compares the pointers, not the ids, so the row has to pass the very object that is in the
    // list.
    auto found = std::find(members.begin(), members.end(), member);
    // Reached when the member has already been removed, for example by an earlier reply to the
    // same request; the table then needs no rebuild.
    if (found == members.end()) return;
    members.erase(found);
    reloadMembers();
}

// Asks the service to switch the conference video to this member. Nothing is recorded locally, and
// the reply is only logged.
void VideoConferenceViewController::changeShowVideoConfMember(VideoConferenceCell&, const lumConferenceMemberPtr& member) {
    if (!mConference_ || !member) return;
    ConferenceContext::restApi().setVcastConferenceAttendee(mConference_->serverConfName.value_or(""), member->lumUserId.value_or(""),
                                     [](const plat::Value& reply, const std::optional<RestError>& error) {
                                         LUM_LOG_INFO("%s -- %s", logText(reply).c_str(),
                                                      error ? error->message.c_str() : "(null)");
                                     });
}

}  // namespace lumoro
