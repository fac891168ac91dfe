/*
 * A hold-to-record button that drives the shared audio recorder and draws a dot that follows the
 * loudness. Pressing starts a recording, and the place of the release decides whether it is sent.
 * Cancelling, or destroying the button in mid-recording, stops it unsent. The recording_ flag
 * guards these paths, so one start is met by one stop.
 */
#include "chat/ui/messagelist/VoiceRecordButton.h"

#include "media/voice/OVAudioRecorder.h"
#include "platform/core/Log.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

namespace {
const plat::Color kIdle = plat::Color::rgb255(155, 155, 155);
const plat::Color kRecording = plat::Color::rgb255(238, 99, 99);
}  // namespace

VoiceRecordButton::VoiceRecordButton() { setIdentifier("composer.record"); }

VoiceRecordButton::~VoiceRecordButton() {
    if (recording_) stopRecording(false);
}

void VoiceRecordButton::mouseDown(const plat::Event&) {
    if (!recording_) startRecording();
}

void VoiceRecordButton::mouseUp(const plat::Event& e) {
    if (!recording_) return;
    // The whole composer bar counts: a release over the input still sends.
    const plat::View* bar = superview() ? superview() : this;
    const plat::Point inBar = bar->convertPointFromWindow(e.locationInWindow);
    stopRecording(bar->bounds().contains(inBar));
}

void VoiceRecordButton::cancelRecording() {
    if (recording_) stopRecording(false);
}

void VoiceRecordButton::startRecording() {
    OVAudioRecorder& recorder = OVAudioRecorder::sharedInstance();
    // The recorder is shared and can outlive the button, so its handler holds only a weak
    // reference.
    std::weak_ptr<plat::View> weak = weak_from_this();
    recorder.setPowerHandler([weak](float level) {
        auto self = std::static_pointer_cast<VoiceRecordButton>(weak.lock());
        // Drops a level that arrives after the stop, which would otherwise overwrite the reset
        // level_.
        if (!self || !self->recording_) return;
        self->level_ = float(mappingRange(level, 0, 1, 0.5, 1));
        self->setNeedsDisplay(true);
    });
    // Set before the recorder starts, because the handler ignores levels while it is false.
    recording_ = true;
    level_ = 0.5f;
    LUM_LOG_INFO("voice recording started from the composer");
    recorder.startRecord();
    setNeedsDisplay(true);
}

void VoiceRecordButton::stopRecording(bool send) {
    recording_ = false;
    OVAudioRecorder& recorder = OVAudioRecorder::sharedInstance();
    // Detached before the stop, so that stopping sends no further levels here.
    recorder.setPowerHandler(nullptr);
    recorder.stopRecord(send);
    level_ = 0;
    setNeedsDisplay(true);
}

void VoiceRecordButton::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    const plat::Rect b = bounds();
    const double side = std::min(b.width(), b.height());
    // With a side of 40 the idle dot is 24 wide; while recording it is 20 at level_ 0.5 and 40 at
    // 1.
    const double outer = recording_ ? side * double(level_) : side * 0.6;
    const plat::Rect dot{{b.midX() - outer / 2, b.midY() - outer / 2}, {outer, outer}};
    context->fillEllipse(dot, recording_ ? kRecording : kIdle);
    // The microphone's head in the middle.
    const double head = side * 0.25;
    context->fillRoundedRect({{b.midX() - head / 2, b.midY() - head * 0.8}, {head, head * 1.6}}, head / 2,
                             plat::Color::rgb255(255, 255, 255));
}

}  // namespace lumoro
