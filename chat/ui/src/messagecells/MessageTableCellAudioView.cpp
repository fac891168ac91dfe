/*
 * Shows a voice message's button, time and seek bar, and drives one player shared by the voice
 * cells. A click or a seek leads to play(), which stops whatever played before, installs a new
 * player with the item as its delegate and starts a timer. Each tick asks the player's queue for
 * the position, and the answer returns on the main queue to move the bar and the time. The item
 * holds the playback state, so a cell given an item that already plays picks it up again;
 * cellState_ governs only the small state text.
 */
#include "chat/ui/messagecells/MessageTableCellAudioView.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/SVTimer.h"
#include "foundation/StringUtils.h"
#include "foundation/images/BundleImage.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {

constexpr double kVoiceBarHeight = 2;
constexpr double kSeekSlack = 3;
constexpr float kShortestBar = 160;
constexpr float kLongestBar = 205;

// One slot for the voice cells, so one voice message at a time is current. A cell compares its
// item's player with this one to learn whether its own message is the one being heard.
std::shared_ptr<SVAudioPlayer>& sharedPlayer() {
    static std::shared_ptr<SVAudioPlayer> player;
    return player;
}

// The player's background image for each playback state.
const char* buttonImageName(int32_t state) {
    switch (state) {
        case MessageTableItemAudio::NeedsDownload: return "VoiceMessageDownload";
        case MessageTableItemAudio::Playing: return "VoiceMessagePause";
        default: return "VoiceMessagePlay";
    }
}

// The three button pictures, loaded once for every voice cell.
plat::ImagePtr voiceButtonImage(const std::string& name) {
    static const std::map<std::string, plat::ImagePtr> images = [] {
        std::map<std::string, plat::ImagePtr> loaded;
        for (const char* each : {"VoiceMessagePlay", "VoiceMessagePause", "VoiceMessageDownload"})
            loaded[each] = imageNamed(each);
        return loaded;
    }();
    const auto found = images.find(name);
    // An unknown name gives null, which the callers check before they touch the button.
    return found == images.end() ? nullptr : found->second;
}

std::shared_ptr<OVTextField> voiceTimeField(plat::Rect frame) {
    auto field = OVTextField::defaultTextField();
    field->setBezeled(false);
    field->setFrame(frame);
    field->setFont(plat::Font::named("HelveticaNeue", 12));
    field->setTextColor(plat::Color::rgb255(190, 190, 190));
    return field;
}

}  // namespace

MessageTableCellAudioView::MessageTableCellAudioView(plat::Rect frame) : MessageTableCellContainerView(frame) {
    playerButton_ = OVView::make<OVImageButton>(plat::Rect{0, 3, 40, 40});
    if (auto play = voiceButtonImage(buttonImage_)) {
        playerButton_->setBackgroundImage(play, OVImageButton::State::Normal);
        // The button takes the picture's size before the duration field is placed, because that
        // field's x is counted from the button's width. Without a picture the 40 by 40 frame
        // stands.
        playerButton_->setFrameSize(play->size());
    }
    playerButton_->addClickHandler([this](OVImageButton&) { buttonClicked(); });
    addSubview(playerButton_);
    durationView_ = voiceTimeField({playerButton_->frame().width() + 8, 15, 100, 20});
    durationView_->setStringValue(std::string("00:00 / 00:00"));
    durationView_->sizeToFit();
    addSubview(durationView_);
    stateTextField_ = voiceTimeField({});
    stateTextField_->setHidden(true);
    addSubview(stateTextField_);
}

MessageTableCellAudioView::~MessageTableCellAudioView() {
    if (progressTimer_) progressTimer_->invalidate();
}

void MessageTableCellAudioView::stop() {
    // A copy, not a reference: the delegate's answer may empty the shared slot, as
    // voiceItemFinished() does, and the player must outlive that call.
    auto player = sharedPlayer();
    if (!player) return;
    player->stop();
    if (auto delegate = player->delegate()) delegate->audioPlayerDidFinishPlaying(*player);
    // A player whose item is gone has no one to clear it.
    if (sharedPlayer() == player) sharedPlayer().reset();
}

std::shared_ptr<SVAudioPlayer> MessageTableCellAudioView::currentPlayer() { return sharedPlayer(); }

std::shared_ptr<MessageTableItemAudio> MessageTableCellAudioView::audioItem() const {
    return std::dynamic_pointer_cast<MessageTableItemAudio>(item());
}

void MessageTableCellAudioView::setItem(const MessageTableItemPtr& item) {
    MessageTableCellContainerView::setItem(item);
    // The timer and the drag belong to the item shown before. Left in place, they would go on
    // acting on the new one.
    dropTimer();
    acceptTimeChanger_ = false;
    auto audio = audioItem();
    if (!audio) return;
    // The content area moves with the header; the controls move with it.
    const plat::Point origin = contentRect().origin;
    playerButton_->setFrameOrigin({origin.x, origin.y + 3});
    durationView_->setFrameOrigin({origin.x + playerButton_->frame().width() + 8, origin.y + 15});
    audio->setCellView(std::static_pointer_cast<MessageTableCellAudioView>(shared_from_this()));
    currentTime_ = 0;
    playerDuration_ = 0;
    // The item's state alone is not enough: the shared player must also be this item's. An item
    // marked as playing whose player has been replaced falls through to updateCellState() below
    // and becomes Stopped.
    if (audio->state() == MessageTableItemAudio::Playing && playsThisItem()) {
        setCellState(cellState_);
        startTimer();
        return;
    }
    showDuration();
    // A paused message keeps its state and its button picture; the rest are put back to Stopped.
    if (audio->state() == MessageTableItemAudio::Paused && playsThisItem()) setCellState(cellState_);
    else updateCellState();
}

bool MessageTableCellAudioView::playsThisItem() const {
    auto audio = audioItem();
    return audio && sharedPlayer() && audio->player() == sharedPlayer();
}

void MessageTableCellAudioView::showDuration() {
    if (auto audio = audioItem()) durationView_->setStringValue(audio->duration());
}

void MessageTableCellAudioView::updateCellState() {
    // The item's state is set before setCellState(), which picks the button's picture from it.
    if (auto audio = audioItem()) audio->setState(MessageTableItemAudio::Stopped);
    setCellState(Present);
}

// Two states meet here: the item's playback state chooses the button's picture, while the argument
// decides the small text. Callers that only changed the playback state pass cellState_ back in to
// refresh the picture. States not named below leave the text as it was.
void MessageTableCellAudioView::setCellState(int32_t state) {
    cellState_ = state;
    auto audio = audioItem();
    if (audio) {
        buttonImage_ = buttonImageName(audio->state());
        if (auto image = voiceButtonImage(buttonImage_))
            playerButton_->setBackgroundImage(image, OVImageButton::State::Normal);
    }
    if (state == Downloading || state == Sending) stateTextField_->setHidden(false);
    else if (state == Present) stateTextField_->setHidden(true);
    else if (state == Absent && audio) setStateTextFieldString(sizeToTransformedValuePretty(audio->size()));
    setNeedsDisplay(true);
}

void MessageTableCellAudioView::setStateTextFieldString(const std::string& text) {
    stateTextField_->setHidden(false);
    stateTextField_->setStringValue(text);
    // The field is fitted to its text first, since its new width is subtracted below to line up
    // its right edge. With the time at x 127, a bar width of 180 and a text 40 wide, it starts at
    // 127 + 180 - 40 = 267.
    stateTextField_->sizeToFit();
    const plat::Rect time = durationView_->frame();
    stateTextField_->setFrameOrigin(
        {time.minX() + progressWidth() - stateTextField_->frame().width(), time.minY() - 2});
}

void MessageTableCellAudioView::buttonClicked() {
    auto audio = audioItem();
    if (!audio) return;
    switch (audio->state()) {
        case MessageTableItemAudio::Stopped:
            setCurrentTime(0);
            setNeedsDisplay(true);
            play(0);
            break;
        case MessageTableItemAudio::Playing:
            audio->setState(MessageTableItemAudio::Paused);
            setCellState(cellState_);
            pause();
            break;
        case MessageTableItemAudio::Paused:
            audio->setState(MessageTableItemAudio::Playing);
            setCellState(cellState_);
            // Playback goes on with the player already in the slot instead of through play(),
            // which would build a new one and need a position.
            if (auto player = sharedPlayer()) player->reset();
            startTimer();
            break;
        default:
            // No road of the service leads here: its voice files are always present.
            break;
    }
}

void MessageTableCellAudioView::play(double position) {
    // The voice message that plays now stops first: its item resets itself
    // and its cell, when that cell still shows it.
    stop();
    auto audio = audioItem();
    if (!audio) return;
    const auto file = audio->mediaPath();
    // A message without a file passes no path. When no player comes back, the method leaves after
    // the earlier playback has already been stopped.
    auto player = SVAudioPlayer::audioPlayerForPath(file ? std::optional<std::string>(file->string()) : std::nullopt);
    if (!player) {
        LUM_LOG_INFO("the voice message has no file of its own to play");
        return;
    }
    LUM_LOG_INFO("the voice message %s plays from %.2f s", file->filename().c_str(), position);
    // The slot, the item's player and the Playing state are all set before setCurrentTime(),
    // because showPlayedTime() writes nothing unless the item plays through the shared player.
    sharedPlayer() = player;
    audio->setPlayer(player);
    player->setDelegate(audio);
    player->playFromPosition(position);
    audio->setState(MessageTableItemAudio::Playing);
    // The previous message's end reset the shown position.
    setCurrentTime(position);
    setCellState(cellState_);
    startTimer();
}

void MessageTableCellAudioView::pause() {
    // Only the player and the timer stop here; the item's state is left alone. The pause button
    // sets Paused itself, while a seek relies on the item still reading as Playing.
    if (auto player = sharedPlayer()) player->pause();
    dropTimer();
}

void MessageTableCellAudioView::dropTimer() {
    if (progressTimer_) progressTimer_->invalidate();
    progressTimer_.reset();
}

void MessageTableCellAudioView::startTimer() {
    // A running timer is kept, so repeated calls never leave two of them ticking.
    if (progressTimer_) return;
    // The timer holds the cell weakly: a strong pointer would form a cycle, as the cell owns the
    // timer, and the cell would never be destroyed.
    std::weak_ptr<View> weak = shared_from_this();
    progressTimer_ = SVTimer::create(kTickSeconds, true, [weak] {
        if (auto self = std::static_pointer_cast<MessageTableCellAudioView>(weak.lock())) self->tick();
    }, plat::DispatchQueue::main());
    progressTimer_->start();
}

void MessageTableCellAudioView::tick() {
    auto audio = audioItem();
    // One last question still follows when the timer is dropped, so the bar can settle at the
    // final position.
    if (!audio || audio->state() != MessageTableItemAudio::Playing) dropTimer();
    askPosition();
}

void MessageTableCellAudioView::askPosition() {
    auto player = sharedPlayer();
    // One question at a time: if the player's queue is slow, ticks are skipped instead of piling
    // up behind it.
    if (!player || questionInFlight_ || !playsThisItem()) return;
    questionInFlight_ = true;
    ++questions_;
    std::weak_ptr<View> weak = shared_from_this();
    // The position is read on the player's own queue and carried back to the main queue, where the
    // views are changed. The player travels along, so that the answer can be matched with the one
    // then in the slot.
    SVAudioPlayer::_playerQueue().dispatchOnQueue([weak, player] {
        const double position = player->currentPositionSync(false);
        const double duration = player->duration();
        plat::dispatchMain([weak, player, position, duration] {
            if (auto self = std::static_pointer_cast<MessageTableCellAudioView>(weak.lock()))
                self->positionArrived(player, position, duration);
        });
    });
}

void MessageTableCellAudioView::positionArrived(const std::shared_ptr<SVAudioPlayer>& player, double position,
                                                double duration) {
    // Cleared before any return, otherwise a late answer about a replaced player would block every
    // later question.
    questionInFlight_ = false;
    if (player != sharedPlayer() || !playsThisItem()) return;
    // The queue answers after the player has opened its file: no length means
    // the file holds no sound it can play.
    if (duration <= 0) {
        LUM_LOG_WARN("the voice message's file holds no playable sound: the message stays stopped");
        player->stop();
        if (auto audio = audioItem()) audio->setPlayer(nullptr);
        stopPlayer();
        return;
    }
    playerDuration_ = duration;
    setCurrentTime(position);
    if (currentTime_ > 0) setNeedsDisplay(true);
}

// The length reported by the player wins once it has arrived; until then the item's own seconds
// serve, so the bar can be drawn and sought from the start.
double MessageTableCellAudioView::knownDuration() const {
    if (playerDuration_ > 0) return playerDuration_;
    auto audio = audioItem();
    return audio ? audio->seconds() : 0;
}

void MessageTableCellAudioView::setCurrentTime(double seconds) {
    const double duration = double(float(knownDuration()));
    // Positions outside the message are pulled to its ends: with 12 seconds known, 15 becomes 12
    // and -2 becomes 0. A drag past the bar relies on this.
    currentTime_ = std::max(0.0, std::min(seconds, duration));
    showPlayedTime();
}

void MessageTableCellAudioView::showPlayedTime() {
    auto audio = audioItem();
    const int32_t state = audio ? audio->state() : MessageTableItemAudio::Stopped;
    if ((state != MessageTableItemAudio::Playing && state != MessageTableItemAudio::Paused) || !playsThisItem()) return;
    // Set only when it changes: the field redraws on every change.
    const std::string text = durationTransformedValue(int32_t(std::floor(currentTime_))) + " / " + audio->duration();
    if (durationView_->stringValue() != text) durationView_->setStringValue(text);
}

void MessageTableCellAudioView::stopPlayer() {
    dropTimer();
    auto audio = audioItem();
    // The slot is emptied only when its player reports to this item, so stopping one message does
    // not take the player away from another.
    if (audio && sharedPlayer() && sharedPlayer()->delegate() == audio) sharedPlayer().reset();
    showDuration();
    if (audio) audio->setState(MessageTableItemAudio::Stopped);
    if (audio && audio->mediaPath()) LUM_LOG_INFO("the voice message %s stopped", audio->mediaPath()->filename().c_str());
    currentTime_ = 0;
    // Comes after the item became Stopped, so that the button returns to the play picture.
    setCellState(Present);
}

void MessageTableCellAudioView::voiceItemFinished(const MessageTableItemAudio& finished) {
    // This is done before looking at the cell's own item: the slot must be freed even when the
    // cell shows another message by now.
    if (sharedPlayer() && sharedPlayer()->delegate().get() == &finished) sharedPlayer().reset();
    // A cell reused for another message leaves that message alone.
    if (item().get() != &finished) return;
    stopPlayer();
}

float MessageTableCellAudioView::progressWidth() const {
    auto audio = audioItem();
    const auto message = audio ? audio->message() : nullptr;
    const auto media = message ? message->media : nullptr;
    const auto voice = media ? media->audio : nullptr;
    const float width = voice ? 30.0f * float(voice->duration) : 0.0f;
    // The bar grows by 30 points a second within fixed limits: 3 seconds give 90, raised to 160; 6
    // give 180; 10 give 300, cut to 205. An item without voice data gets the shortest bar.
    return std::clamp(width, kShortestBar, kLongestBar);
}

plat::Rect MessageTableCellAudioView::progressRect() const {
    const plat::Point origin = contentRect().origin;
    return {{origin.x + playerButton_->frame().width() + 10, origin.y + 5}, {double(progressWidth()), kVoiceBarHeight}};
}

plat::Rect MessageTableCellAudioView::seekRect() const {
    const plat::Rect bar = progressRect();
    // The bar is only 2 high, too thin to hit, so the zone reaches 3 to each side of its origin: a
    // bar at y 13 is caught from 10 to 16. The width is unchanged, so a point means the same share
    // in both.
    return {{bar.minX(), bar.minY() - kSeekSlack}, {bar.width(), 2 * kSeekSlack}};
}

void MessageTableCellAudioView::changeTime(plat::Point point, plat::Rect rect) {
    if (rect.width() <= 0) return;
    // A point 45 into a bar 180 wide is a share of 0.25, which in a 12 second message is second 3.
    // Shares below 0 or above 1 are possible in a drag and are limited by setCurrentTime().
    const float share = float(point.x - rect.minX()) / float(rect.width());
    setCurrentTime(double(share) * knownDuration());
    LUM_LOG_INFO("%f, percent:%f", currentTime_, double(share));
    play(currentTime_);
    setNeedsDisplay(true);
}

void MessageTableCellAudioView::mouseDown(const plat::Event& e) {
    const plat::Point at = convertPointFromWindow(e.locationInWindow);
    auto audio = audioItem();
    const auto player = sharedPlayer();
    const auto file = audio ? audio->mediaPath() : std::nullopt;
    // A seek starts only on the message that is playing now, from this very file and not paused.
    // Any other press goes to the base class, which handles picking and the author's page.
    acceptTimeChanger_ = seekRect().contains(at) && player && file && player->isEqualToPath(file->string()) &&
                         audio->player() == player && !player->isPaused() &&
                         audio->state() == MessageTableItemAudio::Playing;
    if (!acceptTimeChanger_) {
        MessageTableCellContainerView::mouseDown(e);
        return;
    }
    changeTime(at, seekRect());
    // changeTime() starts a new player at the new position; pausing it at once keeps it silent
    // while the button is held. mouseUp() seeks once more without the pause, and playback goes on
    // from there.
    pause();
}

void MessageTableCellAudioView::mouseDragged(const plat::Event& e) {
    if (!acceptTimeChanger_) {
        MessageTableCellContainerView::mouseDragged(e);
        return;
    }
    changeTime(convertPointFromWindow(e.locationInWindow), seekRect());
    pause();
}

void MessageTableCellAudioView::mouseUp(const plat::Event& e) {
    if (!acceptTimeChanger_) {
        MessageTableCellContainerView::mouseUp(e);
        return;
    }
    acceptTimeChanger_ = false;
    changeTime(convertPointFromWindow(e.locationInWindow), seekRect());
}

void MessageTableCellAudioView::drawContent(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    auto audio = audioItem();
    if (!context || !audio) return;
    const plat::Rect bar = progressRect();
    context->fillRect(bar, plat::Color::rgb255(228, 228, 228));
    float duration = float(knownDuration());
    // Keeps the division below away from zero when neither the player nor the item knows a length.
    if (duration == 0) duration = 0.01f;
    const int32_t state = audio->state();
    if ((state != MessageTableItemAudio::Playing && state != MessageTableItemAudio::Paused) || !playsThisItem())
        return;
    const double width = bar.width();
    // Second 3 of 12 on a bar 180 wide fills 45 points. The clamp keeps the fill and the knob on
    // the bar.
    const double played = std::clamp(currentTime_ / double(duration) * width, 0.0, width);
    const plat::Color blue = plat::Color::rgb255(68, 162, 214);
    context->fillRect({bar.origin, {played, bar.height()}}, blue);
    // The knob is 6 across and centred on the bar: 1 is half the bar's height, 3 the knob's
    // radius.
    context->fillEllipse({{bar.minX() + played - 3, bar.minY() + 1 - 3}, {6, 6}}, blue);
}

}  // namespace lumoro
