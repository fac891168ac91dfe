/*
 * Runs the bar in which messages are written, showing one of three views: the text input with its
 * buttons, the actions for selected messages, or a line of notice text. setState chooses the view,
 * each is built on first use and then kept, and showStateView brings it forward and hides the one
 * before. The input reports text and height changes through ComposerDelegate, and the bar passes
 * them on through callbacks such as typing_, send_ and height_. setDialog applies a state itself
 * only for a secret chat; for other kinds the caller must follow it with setState.
 */
#include "chat/ui/messagelist/MessagesBottomView.h"

#include <cmath>

#include "chat/engine/ConversationRules.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/EncryptedParams.h"
#include "chat/store/ConversationHistoryController.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "foundation/StringUtils.h"
#include "foundation/images/NamedImages.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"
#include "store/SettingsArchiver.h"

namespace lumoro {

using namespace plat::Autoresizing;

// The input's growing delegate: every report goes to the bar.
class ComposerDelegate : public OVGrowingTextViewDelegate {
public:
    explicit ComposerDelegate(MessagesBottomView* bar) : bar_(bar) {}
    void growingTextViewHeightChanged(OVGrowingTextView&, int height, bool cleared) override {
        bar_->inputHeightChanged(height, cleared);
    }
    bool growingTextViewCommandOrControlPressed(OVGrowingTextView&, bool isCommandPressed) override {
        return bar_->commandOrControlPressed(isCommandPressed);
    }
    void growingTextViewTextDidChange(OVGrowingTextView&) override { bar_->inputDidChange(); }
    void growingTextViewFirstResponder(OVGrowingTextView&, bool) override {}

private:
    // A plain pointer, since the bar keeps this delegate in inputDelegate_ and an owning pointer
    // back would keep both alive for ever. The delegate must not be called once the bar is gone.
    MessagesBottomView* bar_;
};

namespace {

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5)
// alone would give -2.
double roundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// y of a view of height h centred in a bar of height H.
double centredY(double barHeight, double height) { return roundHalfAway((barHeight - height) / 2); }

const plat::Color kBarBackground = plat::Color::rgb255(250, 250, 250);
const plat::Color kTopLine = plat::Color::rgb255(228, 228, 228);
const plat::Color kInfoGrey = plat::Color::rgb255(161, 161, 161);

// The record button: a release anywhere ends the recording it started (the
// toolkit hands the release to the pressed button wherever the pointer is).
class RecordAudioButton : public OVImageButton {
public:
    using OVImageButton::OVImageButton;
    std::function<void(plat::Point inWindow)> released;
    void mouseUp(const plat::Event& e) override {
        OVImageButton::mouseUp(e);
        if (released) released(e.locationInWindow);
    }
};

// The button takes the size of its active image, or 24 by 24 without one, so the normal and hover
// images do not affect its frame. The active image serves for pressed, selected and selected with
// hover; a missing hover image leaves that state unset.
template <typename Button = OVImageButton>
std::shared_ptr<Button> imageButtonOf(const plat::ImagePtr& normal, const plat::ImagePtr& hovered,
                                      const plat::ImagePtr& active) {
    auto button = OVView::make<Button>(plat::Rect({0, 0}, active ? active->size() : plat::Size{24, 24}));
    button->setBackgroundImage(normal, OVImageButton::State::Normal);
    if (hovered) button->setBackgroundImage(hovered, OVImageButton::State::Hover);
    for (auto state : {OVImageButton::State::Pressed, OVImageButton::State::Selected, OVImageButton::State::SelectedHover})
        button->setBackgroundImage(active, state);
    return button;
}

// The view starts at the bar's origin and ends `lower` points short of its height, which leaves
// the top line painted by drawRect uncovered. It follows the bar's size from then on, so the bar's
// bounds matter only at the moment of building.
std::shared_ptr<OVView> stateView(plat::Size bar, double lower) {
    auto view = OVView::make<OVView>(plat::Rect(0, 0, bar.width, bar.height - lower));
    view->setAutoresizesSubviews(true);
    view->setAutoresizingMask(WidthSizable | HeightSizable);
    return view;
}

// The key exchange of a secret chat's conversation (its peer's chat id).
std::shared_ptr<EncryptedParams> secretParams(const TL_conversation& dialog) {
    // A conversation without a peer is looked up under id 0, so the pointer is not followed when
    // null.
    return EncryptedParams::findAndCreate(dialog.peer ? dialog.peer->chat_id : 0);
}

// The count format's one "%lu" filled in.
std::string withCount(std::string format, uint64_t count) {
    // Only the first "%lu" is replaced: "%lu messages" with 3 becomes "3 messages". A translation
    // without the mark comes back unchanged.
    const size_t at = format.find("%lu");
    if (at != std::string::npos) format.replace(at, 3, std::to_string(count));
    return format;
}

}  // namespace

MessagesBottomView::~MessagesBottomView() {
    Notification::removeObserver(this);
    // The timer's tick holds the bar weakly, so a timer left running would keep firing with
    // nothing to update.
    if (recordTimer_) recordTimer_->invalidate();
}

// Works only while a shared_ptr already owns the bar; shared_from_this throws otherwise. That is
// why the set-up that needs self() sits in initialize and cannot move into the constructor.
std::shared_ptr<MessagesBottomView> MessagesBottomView::self() {
    return std::static_pointer_cast<MessagesBottomView>(shared_from_this());
}

void MessagesBottomView::initialize() {
    setWantsLayer(true);
    layer()->setBackgroundColor(kBarBackground);
    setBackgroundColor(kBarBackground);
    // With no conversation set yet this resolves to the normal state, so the input and its buttons
    // are built here, from the bar's bounds at this moment.
    setState(BottomStateNormal, false);
    std::weak_ptr<MessagesBottomView> weak = self();
    Notification::addObserver(self(), USER_BLOCK, [weak](const NotificationEvent&) {
        if (auto bar = weak.lock()) bar->didChangeBlockedUser();
    });
}

// State views start hidden; showStateView is what uncovers them. A view can thus be built early,
// as setForwardEnabled does with the actions, without appearing.
void MessagesBottomView::addHidden(const std::shared_ptr<plat::View>& view) {
    addSubview(view);
    view->setHidden(true);
}

// ---- The state views ----

const std::shared_ptr<OVView>& MessagesBottomView::normalView() {
    if (normalView_) return normalView_;
    const plat::Size bar = bounds().size;
    // Stored before its parts are built, so a call to normalView() from a callback during the
    // building gets this view instead of starting a second one.
    normalView_ = stateView(bar, 3);
    normalView_->setWantsLayer(true);
    // The order matters: buildInput places the text between the attach and send buttons and so
    // reads their frames, and its closing textDidChange needs the send and record buttons to
    // exist. The record layers go into the view's layer, hence setWantsLayer first.
    buildNormalButtons(normalView_, bar);
    buildInput(normalView_, bar);
    buildRecordLayers(normalView_, bar);
    addHidden(normalView_);
    return normalView_;
}

void MessagesBottomView::buildNormalButtons(const std::shared_ptr<OVView>& view, plat::Size bar) {
    std::weak_ptr<MessagesBottomView> weak = self();
    attachButton_ = imageButtonOf(image_BottomAttach(), nullptr, image_AttachHighlighted());
    // Centred on the whole bar and then lowered by 3: a button 24 high in a bar of 58 gets (58 -
    // 24) / 2 - 3 = 14.
    attachButton_->setFrameOrigin({21, centredY(bar.height, attachButton_->frame().height()) - 3});
    attachButton_->setIdentifier("composer.attach");
    attachButton_->addTarget(OVControlEvent::MouseEntered, [weak](OVLayerControl&) {
        if (auto self = weak.lock()) self->attachButtonPressed();
    });
    view->addSubview(attachButton_);

    sendButton_ = OVView::make<OVButton>();
    sendButton_->setText(LocalizedStringTable::lookup("Message.Send"));
    sendButton_->setTextFont(plat::Font::named("HelveticaNeue-Medium", 14));
    const plat::Size sendSize = sendButton_->sizeOfText();
    // The width comes from the translated title, so the left edge moves with the language while
    // the right edge stays 17 from the bar's end. buildInput subtracts this same width.
    sendButton_->setFrame(plat::Rect(bar.width - sendSize.width - 17, 19, sendSize.width, sendSize.height));
    sendButton_->setAutoresizingMask(MinXMargin);
    sendButton_->setIdentifier("composer.send");
    sendButton_->setTarget(self(), [weak] {
        if (auto self = weak.lock()) self->sendButtonAction();
    });
    view->addSubview(sendButton_);

    auto record = imageButtonOf<RecordAudioButton>(image_VoiceMic(), image_VoiceMicHighlighted2(), image_VoiceMicHighlighted());
    // A release also arrives when no recording is running, for example after startRecord found no
    // microphone; the check keeps stopRecord from running again then.
    record->released = [weak](plat::Point inWindow) {
        if (auto self = weak.lock(); self && self->isRecording()) self->stopRecord(inWindow);
    };
    recordAudioButton_ = record;
    const plat::Size mic = recordAudioButton_->frame().size;
    recordAudioButton_->setFrameOrigin({bar.width - mic.width - 26, centredY(bar.height, mic.height) - 2});
    recordAudioButton_->setAutoresizingMask(MinXMargin);
    recordAudioButton_->setIdentifier("composer.record");
    recordAudioButton_->addPressHandler([weak](OVImageButton&) {
        if (auto self = weak.lock()) self->startRecord();
    });
    view->addSubview(recordAudioButton_);
}

void MessagesBottomView::buildInput(const std::shared_ptr<OVView>& view, plat::Size bar) {
    inputMessageTextField_ = OVGrowingTextView::make<MesssageInputGrowingTextView>(plat::Rect{});
    inputMessageTextField_->setEditable(true);
    inputDelegate_ = std::make_shared<ComposerDelegate>(this);
    inputMessageTextField_->setGrowingDelegate(inputDelegate_);
    inputMessageTextField_->setPasteHandler([this] { return pasteTaken(); });
    const auto& container = inputMessageTextField_->containerView();
    // The text starts 21 past the attach button, and what remains after the send button and 33
    // points of gaps is its width. With an attach button 24 wide x is 21 + 24 + 21 = 66; in a bar
    // of 500 with a send button of 34 the width is 500 - 66 - 34 - 33 = 367.
    const double x = std::trunc(attachButton_->frame().maxX() + 21);
    container->setFrame(plat::Rect(x, 11, bar.width - x - sendButton_->frame().width() - 33, 30));
    container->setAutoresizesSubviews(true);
    container->setAutoresizingMask(WidthSizable | MaxYMargin);
    view->addSubview(container);

    std::weak_ptr<MessagesBottomView> weak = self();
    smileButton_ = imageButtonOf(image_smile(), image_smileHover(), image_smileActive());
    // The button lies over the last 30 points of the text's container, so it has to be added after
    // the container to stay in front. endRecordingLook keeps the same order when it puts the
    // container back.
    smileButton_->setFrameOrigin({container->frame().maxX() - 30, 17});
    smileButton_->setAutoresizingMask(MinXMargin | MinYMargin);
    smileButton_->setIdentifier("composer.emoji");
    // The picker opens on hover, and on a click for whoever clicks (or
    // whose pointer was already there when the picker closed).
    smileButton_->addTarget(OVControlEvent::MouseEntered | OVControlEvent::LeftMouseUpInside, [weak](OVLayerControl&) {
        if (auto self = weak.lock()) self->smileButtonClick();
    });
    smileButton_->addTarget(OVControlEvent::MouseExited, [weak](OVLayerControl&) {
        if (auto self = weak.lock()) self->smileHoverExit();
    });
    view->addSubview(smileButton_);
    // The buttons for an empty text, and the first height (33: a bar of 58).
    inputMessageTextField_->textDidChange();
}

const std::shared_ptr<OVView>& MessagesBottomView::actionsView() {
    if (actionsView_) return actionsView_;
    const plat::Size bar = bounds().size;
    actionsView_ = stateView(bar, 1);
    actionsView_->setWantsLayer(true);
    std::weak_ptr<MessagesBottomView> weak = self();

    deleteButton_ = OVTextButton::standartMessageNavigationButtonWithTitle(LocalizedStringTable::lookup("Messages.Selected.Delete"));
    deleteButton_->setFrameOrigin({30, centredY(bar.height, deleteButton_->frame().height())});
    deleteButton_->setAutoresizingMask(MinYMargin | MaxYMargin);
    deleteButton_->setDisableColor(kInfoGrey);
    // Checks the count as well as the callback, so delete_ is not called with nothing selected,
    // whatever the button looks like.
    deleteButton_->setTapBlock([weak] {
        if (auto self = weak.lock(); self && self->delete_ && self->selectedCount_ > 0) self->delete_();
    });
    actionsView_->addSubview(deleteButton_);

    messagesSelectedCount_ = OVTextButton::standartUserProfileNavigationButtonWithTitle("");
    messagesSelectedCount_->setTextColor(kInfoGrey);
    messagesSelectedCount_->setAutoresizingMask(MinXMargin | MaxXMargin);
    actionsView_->addSubview(messagesSelectedCount_);

    forwardButton_ = OVTextButton::standartMessageNavigationButtonWithTitle(LocalizedStringTable::lookup("Messages.Selected.Forward"));
    const plat::Size forward = forwardButton_->frame().size;
    forwardButton_->setFrameOrigin({bar.width - forward.width - 22, centredY(bar.height, forward.height)});
    forwardButton_->setAutoresizingMask(MinXMargin | MaxXMargin | MinYMargin | MaxYMargin);
    forwardButton_->setDisableColor(kInfoGrey);
    forwardButton_->setTapBlock([weak] {
        if (auto self = weak.lock(); self && self->forward_) self->forward_();
    });
    actionsView_->addSubview(forwardButton_);
    addHidden(actionsView_);
    return actionsView_;
}

// One view and one text field serve both the pending secret chat and the chat that cannot be
// written to; setState fills in the text.
const std::shared_ptr<OVView>& MessagesBottomView::secretInfoView() {
    if (secretInfoView_) return secretInfoView_;
    secretInfoView_ = stateView(bounds().size, 1);
    encryptedStateTextField_ = std::make_shared<plat::TextField>();
    encryptedStateTextField_->setEditable(false);
    encryptedStateTextField_->setSelectable(false);
    encryptedStateTextField_->setBordered(false);
    encryptedStateTextField_->setDrawsBackground(false);
    encryptedStateTextField_->setFont(plat::Font::named("HelveticaNeue", 12));
    encryptedStateTextField_->setTextColor(kInfoGrey);
    encryptedStateTextField_->setAutoresizingMask(MinXMargin | MaxXMargin | MinYMargin | MaxYMargin);
    secretInfoView_->addSubview(encryptedStateTextField_);
    addHidden(secretInfoView_);
    return secretInfoView_;
}

// ---- States ----

int32_t MessagesBottomView::effectiveState(int32_t requested) const {
    // Only a request for the normal state can be replaced. Selection passes through unchanged, so
    // messages can be selected even where writing is not possible.
    if (requested != BottomStateNormal || !dialog_) return requested;
    const int32_t kind = type(*dialog_);
    // A key state of 1 is the only one that lets the input appear in a secret chat; with any other
    // the notice takes its place.
    if (kind == dialog_type::kSecret && secretParams(*dialog_)->state() != 1) return BottomStateSecretPending;
    if (kind == dialog_type::kChat && !canSendMessage(*dialog_)) return BottomStateCannotSend;
    return requested;
}

void MessagesBottomView::setState(int32_t requested, bool animated) {
    const int32_t state = effectiveState(requested);
    // Set before the views are built: building the input reports its first height, and
    // inputHeightChanged drops a height unless this is the normal state.
    stateBottom_ = state;
    std::shared_ptr<OVView> target;
    if (state == BottomStateNormal) {
        target = normalView();
    } else if (state == BottomStateSelection) {
        target = actionsView();
        // Each entry into selection starts from zero, with both buttons disabled, until the screen
        // reports a count.
        setSectedMessagesCount(0);
    } else {
        target = secretInfoView();
    }
    // Done before the comparison with the shown view, because two different states can share the
    // notice view and the text must be renewed even when the view stays. secretInfoView() is
    // called for its effect: it makes sure that the text field exists. The field is sized to its
    // text before it is centred, since the origin depends on that size.
    if (dialog_ && !canSendMessage(*dialog_)) {
        animated = false;
        secretInfoView();
        encryptedStateTextField_->setStringValue(blockedText(*dialog_));
        encryptedStateTextField_->sizeToFit();
        const plat::Size line = encryptedStateTextField_->frame().size;
        const plat::Size box = secretInfoView_->bounds().size;
        encryptedStateTextField_->setFrameOrigin({roundHalfAway((box.width - line.width) / 2), roundHalfAway((box.height - line.height) / 2)});
    }
    // The view is already in front, so adding it again and fading it would only make it flicker;
    // the keyboard focus is still settled, as the state may have changed.
    if (target == shownView_ && stateApplied_) {
        becomeFirstResponder();
        return;
    }
    showStateView(target, animated);
    becomeFirstResponder();
}

void MessagesBottomView::showStateView(const std::shared_ptr<OVView>& target, bool animated) {
    // The target goes in front of the other state views.
    target->removeFromSuperview();
    // Adding a view that was just removed puts it last among the subviews, which is the front. The
    // caller's shared pointer keeps it alive in between.
    addSubview(target);
    if (shownView_ && shownView_ != target) shownView_->setHidden(true);
    target->setHidden(false);
    if (animated) {
        target->layer()->setOpacity(0);
        auto fade = OVAnimations::fadeWithDuration(0.2f, 0, 1);
        target->layer()->addAnimation(fade, "fade");
        // The layer's own opacity ends at 1, so the view stays visible when the fade is finished
        // and removed; left at 0 it would vanish then.
        target->layer()->setOpacity(1);
    }
    shownView_ = target;
    stateApplied_ = true;
}

void MessagesBottomView::setDialog(std::shared_ptr<TL_conversation> dialog) {
    dialog_ = std::move(dialog);
    // No pointer position is given, which counts as a release outside the bar: a recording begun
    // in the previous conversation is stopped and not sent to the new one.
    stopRecord(std::nullopt);
    // A null conversation is treated as a user's, which leaves forwarding enabled. Secret chats
    // and broadcasts turn it off.
    const int32_t kind = dialog_ ? type(*dialog_) : dialog_type::kUser;
    if (kind == dialog_type::kSecret) {
        watchSecretChat();
        setForwardEnabled(false);
    } else {
        setForwardEnabled(kind != dialog_type::kBroadcast);
    }
}

// A key state of the secret chat applies state 0 again, while the bar still
// shows that same conversation.
void MessagesBottomView::watchSecretChat() {
    secretHash_ = ConversationHistoryController::cacheHash(*dialog_);
    auto params = secretParams(*dialog_);
    std::weak_ptr<MessagesBottomView> weak = self();
    const uint64_t hash = secretHash_;
    // The state passed in is ignored; setState asks effectiveState, which reads the key state
    // afresh. The handler compares hashes because it stays with the secret chat after the bar has
    // moved to another conversation, and it must not change the bar there.
    auto handler = [weak, hash](int32_t) {
        auto bar = weak.lock();
        if (!bar || !bar->dialog_ || ConversationHistoryController::cacheHash(*bar->dialog_) != hash) return;
        bar->setState(BottomStateNormal, false);
    };
    params->setStateHandler(handler);
    // Run once at once, so the bar shows the present key state without waiting for the next
    // change.
    handler(params->state());
}

void MessagesBottomView::setForwardEnabled(bool enabled) {
    // Remembered apart from the button's look, because setSectedMessagesCount disables and enables
    // the button as the count changes and must know whether forwarding is allowed at all.
    forwardEnabled_ = enabled;
    // Called for its effect: the forward button exists only once this view is built.
    actionsView();
    forwardButton_->setDisable(!enabled);
}

void MessagesBottomView::setSectedMessagesCount(uint64_t count) {
    actionsView();
    selectedCount_ = count;
    if (count == 0) {
        messagesSelectedCount_->setHidden(true);
        forwardButton_->setDisable(true);
        deleteButton_->setDisable(true);
        return;
    }
    // A count above zero does not by itself allow forwarding. With 2 messages selected in a secret
    // chat, delete becomes active and forward stays disabled.
    if (forwardEnabled_) forwardButton_->setDisable(false);
    deleteButton_->setDisable(false);
    messagesSelectedCount_->setHidden(false);
    const char* key = count == 1 ? "Edit.selectMessage" : "Edit.selectMessages";
    messagesSelectedCount_->setStringValue(withCount(LocalizedStringTable::lookup(key), count));
    // Sized anew for each count, then centred with the new width: a text 101 wide in a bar of 500
    // starts at 199.5, rounded to 200.
    messagesSelectedCount_->sizeToFit();
    const plat::Size text = messagesSelectedCount_->frame().size;
    const plat::Size bar = bounds().size;
    messagesSelectedCount_->setFrameOrigin({roundHalfAway((bar.width - text.width) / 2), roundHalfAway((bar.height - text.height) / 2)});
}

void MessagesBottomView::didChangeBlockedUser() {
    // The event does not say here whose block changed, so any such change applies the current
    // state again, and only in a conversation with a user.
    if (dialog_ && type(*dialog_) == dialog_type::kUser) setState(stateBottom_, true);
}

// Moves the keyboard focus to suit the state and returns true in every case, so the result does
// not tell whether the input got it. Without a window or before the input is built nothing is
// moved.
bool MessagesBottomView::becomeFirstResponder() {
    plat::Window* w = window();
    if (!w || !inputMessageTextField_) return true;
    const bool had = w->firstResponder() == inputMessageTextField_.get();
    if (stateBottom_ != BottomStateNormal) {
        // The input is hidden in this state; it gives up the focus so that typed keys do not go
        // into a text nobody sees.
        if (had) w->makeFirstResponder(nullptr);
        return true;
    }
    // Typed keys reach the input from here on (process tests type after this line).
    if (w->makeFirstResponder(inputMessageTextField_.get()) && !had) {
        const plat::Point attach = attachButton_->convertPointToWindow(
            {attachButton_->frame().width() / 2, attachButton_->frame().height() / 2});
        LUM_LOG_INFO("the composer has the keyboard; its attach button is at %d,%d from the window's bottom left",
                     int(attach.x), int(attach.y));
    }
    return true;
}

// ---- Text ----

void MessagesBottomView::setSendButtonLook(bool hasText, bool sendable) {
    // Send and record share one place, and the text decides between them. An empty text shows the
    // microphone; "  " shows a grey, disabled Send, since there is text but nothing to send; "hi"
    // shows an active Send.
    if (sendable) {
        sendButton_->setTextColor(plat::Color::rgb255(29, 128, 204), 0);
        sendButton_->setTextColor(plat::Color::rgb255(70, 127, 176), 1);
        sendButton_->setTextColor(plat::Color::rgb255(46, 97, 140), 2);
    } else {
        sendButton_->setTextColor(plat::Color::rgb255(174, 174, 174), 0);
    }
    // Set only on a change: each setting redraws the button and sets the
    // pointer's shape, on every key typed.
    if (sendButton_->disabled() == sendable) sendButton_->setDisabled(!sendable);
    sendButton_->setHidden(!hasText);
    recordAudioButton_->setHidden(hasText);
}

void MessagesBottomView::inputDidChange() {
    if (!inputMessageTextField_) return;
    const std::string text = inputMessageString();
    const bool sendable = !trim(text).empty();
    // Typing is reported only for a text with something besides blanks, and not while
    // setInputMessageString is putting one in.
    if (sendable && typing_ && !settingText_) typing_();
    setSendButtonLook(!text.empty(), sendable);
}

void MessagesBottomView::inputHeightChanged(int32_t height, bool cleared) {
    // The bar is 24 higher than the text and always even: a text of 33 gives 57, raised to 58. An
    // even height lets views of even height be centred on whole points.
    int32_t wanted = height + 24;
    if (wanted % 2 != 0) ++wanted;
    if (stateBottom_ != BottomStateNormal) return;
    setNeedsDisplay(true);
    // The bar takes its new size before height_ is told, so the callback already finds the bar at
    // the height it is given.
    setFrameSize({bounds().width(), double(wanted)});
    if (height_) height_(wanted, cleared);
    setNeedsDisplay(true);
}

// Two separate settings decide, one for Command and one for the other key. The result says whether
// this press was used to send, and goes back to the text view through the delegate.
bool MessagesBottomView::commandOrControlPressed(bool isCommandPressed) {
    const SettingsArchiver& settings = SettingsArchiver::instance();
    const bool sends = isCommandPressed ? settings.checkMaskedSetting(kCommandReturnSendsFlag)
                                        : settings.checkMaskedSetting(kReturnSendsFlag);
    if (sends) sendButtonAction();
    return sends;
}

void MessagesBottomView::sendButtonAction() {
    if (send_) send_();
}

void MessagesBottomView::setInputMessageString(const std::string& text, bool disableAnimations) {
    // A draft may arrive before the input has been shown, so the view is built first.
    normalView();
    // A text put in by the screen (a draft, the emptied input) is no typing of the user's.
    settingText_ = true;
    inputMessageTextField_->setString(text);
    // Set before textDidChange, which is what reports the new height. Afterwards animation is off
    // whatever was passed, so each call has to ask for it anew.
    inputMessageTextField_->setDisableAnimation(disableAnimations);
    inputMessageTextField_->textDidChange();
    inputMessageTextField_->setDisableAnimation(true);
    settingText_ = false;
}

std::string MessagesBottomView::inputMessageString() const {
    // Can be asked before the input is built, and then answers with an empty text.
    return inputMessageTextField_ ? inputMessageTextField_->stringValue() : std::string();
}

void MessagesBottomView::insertEmoji(const std::string& emoji) {
    normalView();
    // settingText_ stays false here, so a change reported for the emoji counts as the user's
    // typing, unlike a text put in by setInputMessageString.
    inputMessageTextField_->insertText(emoji);
    LUM_LOG_INFO("an emoji of %zu bytes is in the composer", emoji.size());
}

// ---- Drawing and the pointer over the bar ----

void MessagesBottomView::updateTrackingAreas() {
    OVView::updateTrackingAreas();
    // An area keeps the rectangle it was made with, so it is replaced here; the old one must go
    // first or the pointer would be reported for both.
    removeTrackingArea(trackingArea_);
    // A recording holds the mouse button down: entering and leaving count during the drag.
    namespace Option = plat::TrackingOption;
    trackingArea_ = std::make_shared<plat::TrackingArea>(
        bounds(), Option::MouseEnteredAndExited | Option::ActiveAlways | Option::EnabledDuringMouseDrag, this);
    addTrackingArea(trackingArea_);
}

// Entering and leaving matter only during a recording; both handlers return at once otherwise.
void MessagesBottomView::mouseEntered(const plat::Event&) { recordAudioMouseEntered(); }

void MessagesBottomView::mouseExited(const plat::Event&) { recordAudioMouseExited(); }

void MessagesBottomView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    // The y axis points up, so the line lies on the bar's top edge: at y 57 in a bar of 58. The
    // state views stop at least 1 point below the top and leave it visible.
    if (auto* context = plat::GraphicsContext::current())
        context->fillRect(plat::Rect(0, bounds().height() - 1, bounds().width(), 1), kTopLine);
}

}  // namespace lumoro
