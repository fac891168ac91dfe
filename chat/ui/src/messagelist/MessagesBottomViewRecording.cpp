// The composer's voice recording: held on the record button, a red dot that
// swells with the microphone level, the running time and a centred hint
// stand in for the input; a release over the bar sends.

#include <cmath>

#include "chat/ui/messagelist/MessagesBottomView.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/SVTimer.h"
#include "foundation/StringUtils.h"
#include "media/voice/OVAudioRecorder.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"
#include "uikit/screens/BlockAlert.h"

namespace lumoro {

namespace {

// The dot's side at full level; setRecordLevel scales it down from here.
constexpr float kDotSide = 17;
const plat::Color kHintInside = plat::Color::rgb255(155, 155, 155);
const plat::Color kHintOutside = plat::Color::rgb255(238, 99, 99);

double roundedHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// Layers start hidden and are shown by startRecord. Their actions are disabled so that a new text
// or position takes effect at once, without an implicit animation.
std::shared_ptr<OVTextLayer> recordTextLayer(double contentsScale) {
    auto layer = OVTextLayer::make();
    disableActions(*layer);
    layer->setTextFont(plat::Font::named("HelveticaNeue", 14));
    layer->setContentsScale(contentsScale);
    layer->setHidden(true);
    return layer;
}

}  // namespace

void MessagesBottomView::buildRecordLayers(const std::shared_ptr<OVView>& view, plat::Size bar) {
    const double scale = view->layer()->contentsScale();
    recordCircleLayer_ = OVCircleLayer::make();
    recordCircleLayer_->setFillColor(plat::Color::rgb255(243, 111, 117));
    recordCircleLayer_->setContentsScale(scale);
    recordCircleLayer_->setFrame(plat::Rect(28, roundedHalfAway((bar.height - kDotSide) / 2), 0, 0));
    recordCircleLayer_->setRadius(kDotSide);
    // Kept once, after the radius is set, because setRecordLevel replaces the frame at every level
    // and needs a fixed point to grow around.
    recordCircleCentre_ = {recordCircleLayer_->frame().midX(), recordCircleLayer_->frame().midY()};
    recordCircleLayer_->setHidden(true);
    view->layer()->addSublayer(recordCircleLayer_);

    recordDurationLayer_ = recordTextLayer(scale);
    recordDurationLayer_->setTextColor(plat::Color::black());
    // A sample text, there only to give the layer a size for placing it; startRecord replaces it
    // with the time for 0 before the layer is shown.
    recordDurationLayer_->setString("00:34");
    recordDurationLayer_->sizeToFit();
    const double h = recordDurationLayer_->frame().height();
    lumoro::setFrameOrigin(*recordDurationLayer_, {52, roundedHalfAway((bar.height - h) / 2) - 1});
    view->layer()->addSublayer(recordDurationLayer_);

    recordHelpLayer_ = recordTextLayer(scale);
    view->layer()->addSublayer(recordHelpLayer_);
}

// The dot's scale (0.5 for silence, 1 at full level) about its centre.
void MessagesBottomView::setRecordLevel(float level) {
    // Levels outside 0 to 1 are clamped first. Silence gives 17 * 0.5 = 8.5, a level of 0.5 gives
    // 17 * 0.75 = 12.75 and full level gives 17.
    const double side = kDotSide * mappingRange(std::clamp(level, 0.0f, 1.0f), 0, 1, 0.5, 1);
    recordCircleLayer_->setFrame(
        plat::Rect(recordCircleCentre_.x - side / 2, recordCircleCentre_.y - side / 2, side, side));
    // Half the side keeps the shape a circle, so it has to follow each change of the frame.
    recordCircleLayer_->setCornerRadius(side / 2);
    recordCircleLayer_->setNeedsDisplay();
}

void MessagesBottomView::setRecordHelperStringValue(const std::string& text) {
    recordHelpLayer_->setString(text);
    // The width depends on the translation, so the layer is sized before it is centred.
    recordHelpLayer_->sizeToFit();
    const plat::Size hint = recordHelpLayer_->frame().size;
    const plat::Size bar = bounds().size;
    lumoro::setFrameOrigin(*recordHelpLayer_,
                   {roundedHalfAway((bar.width - hint.width) / 2), roundedHalfAway((bar.height - hint.height) / 2) - 1});
}

void MessagesBottomView::startRecord() {
    normalView();
    recordTime_ = 0;
    recordDurationLayer_->setString(durationTransformedValue(0));
    recordDurationLayer_->setHidden(false);
    // The input leaves the view altogether, while the buttons are only hidden; endRecordingLook
    // has to add it back.
    inputMessageTextField_->containerView()->removeFromSuperview();
    smileButton_->setHidden(true);
    attachButton_->setHidden(true);
    setRecordLevel(0);
    recordCircleLayer_->setHidden(false);
    setRecordHelperStringValue(LocalizedStringTable::lookup("Audio.ReleaseOut"));
    recordHelpLayer_->setHidden(false);
    recordAudioMouseEntered();

    // A timer from an earlier recording would otherwise go on counting beside the new one and
    // advance the time twice a second.
    if (recordTimer_) recordTimer_->invalidate();
    std::weak_ptr<MessagesBottomView> weak = self();
    auto tick = [weak] {
        auto bar = weak.lock();
        if (!bar) return;
        // Recording counts as typing: each tick reports it again, whatever the input holds.
        if (bar->typing_) bar->typing_();
        // Counts ticks, not measured time, so a timer from recordTimerMaker_ decides how fast the
        // shown time runs.
        ++bar->recordTime_;
        bar->recordDurationLayer_->setString(durationTransformedValue(bar->recordTime_));
    };
    recordTimer_ = recordTimerMaker_ ? recordTimerMaker_(tick) : SVTimer::create(1.0, true, tick, plat::DispatchQueue::main());
    recordTimer_->start();

    OVAudioRecorder& recorder = OVAudioRecorder::sharedInstance();
    recorder.setPowerHandler([weak](float level) {
        // A level can still arrive after the recording has ended; the check keeps it from changing
        // the dot.
        if (auto bar = weak.lock(); bar && bar->isRecording()) bar->setRecordLevel(level);
    });
    LUM_LOG_INFO("voice recording started from the composer");
    recorder.startRecord();
    // Success is known only by asking the recorder after the call. By now the recording look and
    // the timer are already on, so tellNoMicrophone has to undo both.
    if (!recorder.isRecording()) tellNoMicrophone();
}

// The recorder logged why; the composer comes back and the user is told.
void MessagesBottomView::tellNoMicrophone() {
    OVAudioRecorder::sharedInstance().setPowerHandler(nullptr);
    if (recordTimer_) recordTimer_->invalidate();
    recordAudioButton_->setSelected(false);
    endRecordingLook();
    // Held in a member so that the alert outlives this method.
    noMicrophoneAlert_ = BlockAlert::alertWithMessageText(LocalizedStringTable::lookup("Audio.NoMicrophone"),
                                                          LocalizedStringTable::lookup("Audio.NoMicrophoneText"), nullptr);
    noMicrophoneAlert_->addButtonWithTitle(LocalizedStringTable::lookup("OK"));
    noMicrophoneAlert_->show();
    LUM_LOG_WARN("the user is told that no sound device records");
}

// A pointer position inside the bar sends the recording; one outside, or none at all, as from
// setDialog, stops it without sending. Before the normal view is built there can be nothing to
// stop.
void MessagesBottomView::stopRecord(std::optional<plat::Point> pointerInWindow) {
    if (!normalView_) return;
    bool inside = false;
    if (pointerInWindow) inside = bounds().contains(convertPointFromWindow(*pointerInWindow));
    OVAudioRecorder& recorder = OVAudioRecorder::sharedInstance();
    if (isRecording()) {
        // Removed before the recorder stops, so no further level reaches the bar.
        recorder.setPowerHandler(nullptr);
        recorder.stopRecord(inside);
    }
    // This runs even when nothing was being recorded, so the input and its buttons are in place
    // after every call.
    recordAudioButton_->setSelected(false);
    if (recordTimer_) recordTimer_->invalidate();
    endRecordingLook();
}

void MessagesBottomView::endRecordingLook() {
    const auto& container = inputMessageTextField_->containerView();
    // Harmless when repeated: the container is added only if it was taken out. It goes below the
    // smile button, which overlaps its right end and would otherwise be covered.
    if (!container->superview()) normalView_->addSubview(container, plat::WindowOrder::Below, smileButton_.get());
    // Comes after the container is back in the view. Only the normal state takes the focus, so
    // ending a recording does not draw keys into an input hidden by another view.
    if (plat::Window* w = window(); w && stateBottom_ == BottomStateNormal) w->makeFirstResponder(inputMessageTextField_.get());
    smileButton_->setHidden(false);
    attachButton_->setHidden(false);
    recordCircleLayer_->setHidden(true);
    recordDurationLayer_->setHidden(true);
    recordHelpLayer_->setHidden(true);
}

// This and recordAudioMouseExited only show what a release would do, grey for sending and red for
// not sending. stopRecord decides from the release point itself, not from these colours.
void MessagesBottomView::recordAudioMouseEntered() {
    if (!isRecording()) return;
    recordAudioButton_->setSelected(true);
    recordHelpLayer_->setTextColor(kHintInside);
}

void MessagesBottomView::recordAudioMouseExited() {
    if (!isRecording()) return;
    recordAudioButton_->setSelected(false);
    recordHelpLayer_->setTextColor(kHintOutside);
}

}  // namespace lumoro
