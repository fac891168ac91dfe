// The view hierarchy of the call screen: the container and the top bar with
// the caller's picture, the status line and the row of controls with their
// captions, the microphone-device button and the end button, then the two
// hidden panels (microphone volume, keypad).

#include <cmath>

#include "CallScreenSupport.h"
#include "FocusableTextButton.h"
#include "KeypadKeys.h"
#include "calls/CallViewController.h"
#include "calls/KeypadNumberField.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Slider.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/images/OVImageUtils.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/ViewAdditions.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

using namespace callscreen;
using plat::Rect;
using State = OVImageButton::State;

namespace {

// The left margin gives way when the superview widens, so a button with this mask keeps its
// distance to the right edge.
constexpr unsigned kFlexibleLeft = plat::Autoresizing::MinXMargin;
// The margin below is free and the one above is not: when a panel makes the window taller, the
// container stays at the top and the panel takes the space under it.
constexpr unsigned kContainerMask =
    plat::Autoresizing::MinXMargin | plat::Autoresizing::MaxXMargin | plat::Autoresizing::MinYMargin;

const plat::Color kBlue = plat::Color::rgb255(29, 128, 204);
const plat::Color kLightGrey = plat::Color::rgb255(222, 222, 222);


// The stored microphone level: the text "%f" the slider writes, or a number.
double storedMicLevel(const plat::UserDefaults& defaults) {
    // Text such as "12.500000" gives 12.5. A missing entry, another type or text that is no number
    // all give 0, which buildMicPanel() replaces with its default.
    const plat::Value value = defaults.value("miclevel");
    if (value.is_number()) return value.get<double>();
    if (value.is_string()) return std::strtod(value.get<std::string>().c_str(), nullptr);
    return 0;
}

}  // namespace

// Makes a one-line label that is not yet in any view; the caller adds it. The text and font must
// be set before sizeToFit(), which measures them, and the key goes through localized(), so widths
// differ by language.
std::shared_ptr<OVTextField> CallViewController::makeCaption(const std::string& key, double fontSize,
                                                             plat::Point origin) {
    auto caption = label();
    caption->setStringValue(localized(key));
    caption->setFont(plat::Font::named("HelveticaNeue-Light", fontSize));
    caption->setTextColor(plat::Color::white(1));
    caption->sizeToFit();
    if (labelsWantLayer()) caption->setWantsLayer(true);
    caption->setFrameOrigin(origin);
    return caption;
}

// The second picture serves hover and press alike. Selected and SelectedHover get it only on
// request, for buttons that stay switched on. Like makeCaption(), this leaves adding the button to
// the caller.
std::shared_ptr<OVImageButton> CallViewController::makeImageButton(Rect frame, const std::string& normal,
                                                                   const std::string& others,
                                                                   bool selectedStatesToo) {
    auto button = OVView::make<OVImageButton>(Rect());
    button->setAutoresizingMask(kFlexibleLeft);
    button->setBackgroundImage(image(normal), State::Normal);
    button->setBackgroundImage(image(others), State::Hover);
    button->setBackgroundImage(image(others), State::Pressed);
    if (selectedStatesToo) {
        button->setBackgroundImage(image(others), State::Selected);
        button->setBackgroundImage(image(others), State::SelectedHover);
    }
    button->setFrameSize(frame.size);
    button->setFrameOrigin(frame.origin);
    return button;
}

// The order matters: buildTopBar() makes the view that the captions and buttons are added to, and
// buildEndButton() reads its width. The panels are added to the root view after the container.
void CallViewController::loadDefaultView() {
    // The flags must agree with the views: each says whether its panel is open, and the panels are
    // built hidden.
    showMicView_ = showKeypadView_ = mIsShareDesktop_ = false;
    buildTopBar();
    buildCaptions();
    buildTopBarButtons();
    buildEndButton();
    buildPanels();
    prepareTone();
    startAnimation();
}

void CallViewController::buildTopBar() {
    containerView_ = OVView::make(Rect(0, 0, kWindowWidth, kWindowHeight));
    containerView_->setAutoresizingMask(kContainerMask);
    view()->addSubview(containerView_);
    topBarView_ = OVView::make(Rect(0, 0, kWindowWidth, kWindowHeight));
    topBarView_->setAutoresizingMask(kAllMargins);
    containerView_->addSubview(topBarView_);
    containerView_->setBackgroundColor(plat::Color::black());
    containerView_->setAlphaValue(0.9);

    headImageView_ = std::make_shared<plat::ImageView>(Rect());
    // The placeholder goes in before the fetch, so something shows while the picture is on its
    // way, or for good when there is no user or directory.
    headImageView_->setImage(image("Contact_Icon1"));
    loadPicture();
    headImageView_->setFrameSize({60, 60});
    headImageView_->setFrameOrigin({20, 40});
    topBarView_->addSubview(headImageView_);

    // Whose call this is, above the picture: with several calls up, each window names its own.
    partyTextField_ = label();
    partyTextField_->setFont(plat::Font::named("HelveticaNeue", 14));
    partyTextField_->setTextColor(plat::Color::white(1));
    if (labelsWantLayer()) partyTextField_->setWantsLayer(true);
    partyTextField_->setFrameOrigin({20, 108});
    topBarView_->addSubview(partyTextField_);
    // The field has been given a place and a look but no text; showParty() runs last, when the
    // field is already in the bar.
    showParty();
}

// Asks the directory for the picture and returns at once; the image view changes later, in the
// callback. Without a user nothing is asked for, and an unset directory is only logged.
void CallViewController::loadPicture() {
    if (!user_) return;
    if (!links_.directory) return logUnsetLink("CallScreenLinks.directory", "the caller's picture");
    std::weak_ptr<CallViewController> weak = self();
    links_.directory->fetchPicture(*user_, [weak](plat::ImagePtr picture) {
        // The answer is moved to the main queue before any view is touched. The controller is
        // locked only there, so a call screen closed in the meantime just drops the picture.
        plat::runOnMainQueue([weak, picture] {
            auto me = weak.lock();
            if (!me || !me->headImageView_) return;
            // A null picture and a rounding that yields nothing both end at the placeholder, so
            // the image view is never emptied.
            plat::ImagePtr shown = picture ? OVImageUtils::roundedImageNew(picture, picture->size()) : nullptr;
            me->headImageView_->setImage(shown ? shown : image("Contact_Icon1"));
            // The meeting icon wins over the fetched picture. Without this test, a slow answer
            // would overwrite the icon that showMeetingCaption() had already set.
            if (me->mMeetingKey_ || me->defaults().string("StartMeetingKey") == "1")
                me->headImageView_->setImage(image("meetingkey_icon"));
        });
    });
}

void CallViewController::buildCaptions() {
    statusTextField_ = makeCaption("Connecting...", 18, {20, 10});
    topBarView_->addSubview(statusTextField_);
}

void CallViewController::buildTopBarButtons() {
    std::weak_ptr<CallViewController> weak = self();
    // Turns a method without arguments into a press handler. The controller holds the buttons and
    // the buttons hold their handlers, so a strong pointer here would keep all of them alive for
    // good.
    auto on = [weak](void (CallViewController::*method)()) {
        return [weak, method](OVImageButton&) {
            if (auto me = weak.lock()) ((*me).*method)();
        };
    };
    // The controls stand in columns 60 points apart, at x 140, 200, 260 and 320. Each caption
    // starts 5 points left of its button at y 10, under the button at y 40; the layout caption is
    // thus at 315.
    layoutButton_ = makeImageButton(Rect(320, 40, 40, 40), "btn_voip_layout_nor", "btn_voip_layout_pressed", false);
    layoutButton_->setTag(kLayoutButtonTag);
    layoutButton_->addPressHandler(on(&CallViewController::doShowSwitchLayout));
    topBarView_->addSubview(layoutButton_);
    layoutButton_->setHidden(true);
    layerTextField_ = makeCaption("Layout", 12, {315, 10});
    topBarView_->addSubview(layerTextField_);
    // The button and its caption are separate views, so both are hidden here and both have to be
    // shown again together.
    layerTextField_->setHidden(true);

    micButton_ = makeImageButton(Rect(140, 40, 40, 40), "btn_voip_mute_nor", "btn_voip_mute_selected", true);
    micButton_->addPressHandler(on(&CallViewController::muteOrUnmuteAll));
    topBarView_->addSubview(micButton_);
    micphoneTextField_ = makeCaption("Mute", 12, {135, 10});
    topBarView_->addSubview(micphoneTextField_);

    muteSelf_ = makeImageButton(Rect(200, 40, 40, 40), "btn_voip_mute_nor", "btn_voip_mute_selected", true);
    muteSelf_->addPressHandler(on(&CallViewController::loadMicView));
    topBarView_->addSubview(muteSelf_);
    muteSelfField_ = makeCaption("Mute Self", 12, {195, 10});
    topBarView_->addSubview(muteSelfField_);

    holdButton_ = makeImageButton(Rect(260, 40, 40, 40), "btn_voip_hold_nor", "btn_voip_hold_selected", true);
    holdButton_->addPressHandler(on(&CallViewController::doHoldPhone));
    topBarView_->addSubview(holdButton_);
    holdonTextField_ = makeCaption("Hold On", 12, {255, 10});
    topBarView_->addSubview(holdonTextField_);
    // Whether the call is held, and by which side, above the buttons on the right.
    holdStateTextField_ = label();
    holdStateTextField_->setFont(plat::Font::named("HelveticaNeue", 13));
    holdStateTextField_->setTextColor(plat::Color::rgb255(255, 190, 60));
    if (labelsWantLayer()) holdStateTextField_->setWantsLayer(true);
    holdStateTextField_->setFrameOrigin({320, 100});
    topBarView_->addSubview(holdStateTextField_);

    // With three devices or fewer the button is not made and micSettingButton_ stays empty, so
    // code that uses it must test it first. The count is read once, while the bar is built.
    if (engine().audioDeviceCount() > 3) {
        micSettingButton_ =
            makeImageButton(Rect(142, 82, 35, 35), "microphone_setting", "microphone_setting", true);
        // This one needs the sender, which on() discards: micSettingButtonClicked() is told
        // whether the keyboard or the mouse set it off.
        micSettingButton_->addClickHandler([weak](OVImageButton& sender) {
            if (auto me = weak.lock()) me->micSettingButtonClicked(sender.activatedByKeyboard());
        });
        topBarView_->addSubview(micSettingButton_);
    }
}

void CallViewController::buildEndButton() {
    exitButton_ = makeImageButton(Rect(), "bg_voice_call_end_nor", "bg_voice_call_end_selected", true);
    exitButton_->setFrameSize({90, 40});
    // The size has to be set first, because the place is worked out from it. In a bar 600 wide, x
    // is 600 - 90 - 10 = 500, which leaves 10 points at the right edge.
    exitButton_->setFrameOrigin({topBarView_->frame().width() - exitButton_->frame().width() - 10, 30});
    topBarView_->addSubview(exitButton_);
    // True only for a call that has a meeting key while the stored StartMeetingKey is not "1". It
    // is settled here once; a later change of either value does not reach it.
    exitEndsAtOnce_ = defaults().string("StartMeetingKey") != "1" && mMeetingKey_.has_value();
    std::weak_ptr<CallViewController> weak = self();
    exitButton_->addClickHandler([weak](OVImageButton& sender) {
        if (auto me = weak.lock()) me->exitButtonClicked(sender.activatedByKeyboard());
    });
}

// May run again on every state change, since it replaces its own caption. The key of this call
// comes first; the stored "meetingkey" is used only when the call has none.
void CallViewController::showMeetingCaption() {
    if (headImageView_) headImageView_->setImage(image("meetingkey_icon"));
    const std::string key = mMeetingKey_ ? *mMeetingKey_ : defaults().string("meetingkey");
    // The caption of an earlier state change goes: one caption shows at a time.
    if (meetingKeyTextField_) meetingKeyTextField_->removeFromSuperview();
    meetingKeyTextField_ = label();
    meetingKeyTextField_->setStringValue(localized("Meeting") + ": " + key);
    meetingKeyTextField_->setFont(plat::Font::named("HelveticaNeue-Light", 14));
    meetingKeyTextField_->setTextColor(plat::Color::white(1));
    meetingKeyTextField_->sizeToFit();
    if (labelsWantLayer()) meetingKeyTextField_->setWantsLayer(true);
    meetingKeyTextField_->setFrameOrigin({20, 100});
    // Before the bar exists the caption is made and kept, but not shown.
    if (topBarView_) topBarView_->addSubview(meetingKeyTextField_);
}

// ---- The panels ---------------------------------------------------------------------------

void CallViewController::buildPanels() {
    buildMicPanel();
    buildKeypadPanel();
}

// Besides building the panel, this applies the stored level to the telephony side, so the
// microphone is set even if the panel is never opened.
void CallViewController::buildMicPanel() {
    micView_ = OVView::make(Rect(0, 0, kWindowWidth, kMicPanelHeight));
    view()->addSubview(micView_);
    micView_->setHidden(true);
    micTextField_ = label();
    micTextField_->setStringValue(localized("Mic Volume"));
    micTextField_->setFont(plat::Font::named("HelveticaNeue-Light", 15));
    micTextField_->setTextColor(plat::Color::rgb255(51, 51, 51));
    micTextField_->sizeToFit();
    if (labelsWantLayer()) micTextField_->setWantsLayer(true);
    micTextField_->setFrameOrigin({95, 15});
    micView_->addSubview(micTextField_);

    micSlider_ = std::make_shared<plat::Slider>(Rect(170, 15, 210, 20));
    micSlider_->setMinValue(0);
    micSlider_->setMaxValue(30);
    micSlider_->setContinuous(true);
    double level = storedMicLevel(defaults());
    // 0 stands for nothing usable stored, and the middle of the slider's 0 to 30 range is taken
    // instead.
    if (level == 0) level = 15.0;
    telephony().doMuteUnmute(static_cast<float>(level));
    // Telephony gets the exact level, the slider only its whole part: a stored 12.7 is sent as
    // 12.7 and shown as 12. The action is attached afterwards, so placing the knob here does not
    // run adjustMic().
    micSlider_->setIntValue(static_cast<int>(std::trunc(level)));
    std::weak_ptr<CallViewController> weak = self();
    micSlider_->setAction([weak](plat::Slider&) {
        if (auto me = weak.lock()) me->adjustMic();
    });
    micView_->addSubview(micSlider_);
}

// The keys sit in a fixed 220 by 360 block centred in the panel. From the bottom up it holds the
// video button (y 10 to 57), the keys (from y 70) and the number field (y 294 to 329).
void CallViewController::buildKeypadPanel() {
    keypadView_ = OVView::make(Rect(0, 0, kWindowWidth, kKeypadPanelHeight));
    view()->addSubview(keypadView_);
    keypadView_->setHidden(true);
    keypadSubview_ = OVView::make(Rect(0, 0, 220, 360));
    setCenterByView(*keypadSubview_, keypadView_.get());
    keypadSubview_->setAutoresizingMask(kAllMargins);
    keypadView_->addSubview(keypadSubview_);

    std::weak_ptr<CallViewController> weak = self();
    auto call = OVView::make<FocusableTextButton>(Rect(70, 10, 80, 47));
    call->setAutoresizingMask(kFlexibleLeft);
    call->setText(localized("Video Call"));
    call->setTextFont(plat::Font::named("HelveticaNeue", 12));
    call->setTextOffset({0, 0});
    call->setBgColor(plat::Color::rgb255(253, 253, 253));
    call->setBackgroundColor(plat::Color::rgb255(253, 253, 253));
    call->setTextColor(kBlue, 0);
    call->setTextColor(plat::Color::rgb255(70, 127, 176), 1);
    call->setTextColor(plat::Color::rgb255(46, 97, 140), 2);
    // The handler holds the controller weakly, for the same reason as the top bar's buttons.
    call->setTarget(buttonTarget_, [weak] {
        if (auto me = weak.lock()) me->actionVideoCall();
    });
    call->setNeedsDisplay(true);
    videoButton_ = call;
    keypadSubview_->addSubview(videoButton_);
    videoButton_->setHidden(true);

    phoneNumber_ = std::make_shared<KeypadNumberField>(Rect(20, 294, 180, 35));
    phoneNumber_->useKeypadLook();
    // Tab is passed to the controller with its direction, because the neighbour to focus lies
    // outside the field.
    phoneNumber_->setTabHandler([weak](bool forward) {
        if (auto me = weak.lock()) me->focusNumberFieldNeighbour(forward);
    });
    keypadSubview_->addSubview(phoneNumber_);
    phoneNumber_->setActiveFieldColor(kBlue);
    phoneNumber_->setInactiveFieldColor(kLightGrey);
    buildKeypadKeys();
}

void CallViewController::buildKeypadKeys() {
    constexpr int kPanelWidth = 220, kMargin = 20, kGap = 6, kBottom = 70;
    // Three keys and four margins fill the width: (220 - 80) / 3 is 46 in whole numbers. Column 2
    // starts at 20 + 2 * 66 = 152 and ends at 198, so the division leaves 2 points over at the
    // right.
    constexpr int kSide = (kPanelWidth - 4 * kMargin) / 3;
    std::weak_ptr<CallViewController> weak = self();
    // Row 0 is the lowest. Rows are 46 + 6 = 52 points apart, so row 3 covers y 226 to 272 and
    // stays clear of the number field at 294. A further row would run into it.
    for (const KeypadKey& spec : kKeypadKeys) {
        const std::string pressed = std::string(spec.image) + "_pressed";
        auto key = OVView::make<OVImageButton>(Rect(kMargin + spec.column * (kSide + kMargin),
                                                    kBottom + spec.row * (kSide + kGap), kSide, kSide));
        key->setAutoresizingMask(kFlexibleLeft);
        key->setTag(spec.tag);
        key->setBackgroundImage(image(spec.image), State::Normal);
        for (State state : {State::Hover, State::Pressed, State::Selected, State::SelectedHover})
            key->setBackgroundImage(image(pressed), state);
        // One method serves the whole keypad, so the pressed button is handed on to tell which key
        // it was.
        key->addPressHandler([weak](OVImageButton& sender) {
            if (auto me = weak.lock()) me->doHitKeyBoard(sender);
        });
        keypadSubview_->addSubview(key);
        keypadKeys_.push_back(key);
    }
}

}  // namespace lumoro
