/*
 * Records one voice message at a time into a fresh file and reports its loudness while recording.
 * startRecord creates the file, wraps it with a sound device in a VoiceCapture and starts it,
 * while a repeating timer runs levelStep to pass a 0 to 1 level to powerHandler_. stopRecord ends
 * both, then either deletes the file or hands its path to sendAudio_ by way of two queues.
 */
#include "media/voice/OVAudioRecorder.h"

#include <filesystem>

#include "chat/engine/ASQueue.h"
#include "media/voice/VoiceRecordingFile.h"
#include "platform/core/Bundle.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/media/FileSoundDevice.h"
#include "sipengine/media/PortAudioDevice.h"

namespace lumoro {

namespace {
constexpr double kLevelInterval = 0.1;
constexpr float kQuietestPower = -57.0f;
}  // namespace

// Linear and unclamped: -30 on the range -60 to 0 maps to 0.5 on 0 to 1, and +6 would map to 1.1.
// The two source bounds must differ, as their distance is a divisor.
double mappingRange(double value, double fromMin, double fromMax, double toMin, double toMax) {
    return toMin + (toMax - toMin) / (fromMax - fromMin) * (value - fromMin);
}

OVAudioRecorder& OVAudioRecorder::sharedInstance() {
    static OVAudioRecorder* shared = new OVAudioRecorder();
    return *shared;
}

OVAudioRecorder::OVAudioRecorder() : deviceFactory_(&OVAudioRecorder::defaultDevice) {
    const std::filesystem::path encoder = plat::bundle::resourcePath("opusenc_sorvanta", "");
    if (!encoder.empty()) opusEncoderPath_ = encoder.string();
}

OVAudioRecorder::~OVAudioRecorder() {
    if (timer_) timer_->invalidate();
}

std::unique_ptr<media::SoundDevice> OVAudioRecorder::defaultDevice() {
    const std::string captureFile = plat::UserDefaults::standard().string(kCaptureFileKey);
    if (!captureFile.empty()) return std::make_unique<media::FileSoundDevice>(captureFile, "", true);
    return std::make_unique<media::PortAudioDevice>();
}

bool OVAudioRecorder::isRecording() const { return recorder_ && recorder_->isRecording(); }

void OVAudioRecorder::removeFile() {
    if (filePath_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(filePath_, ignored);
}

float OVAudioRecorder::levelOfPower(float power) {
    double level = 0.0;
    // At -57 dB and below the level is exactly 0. Just above that it starts near 0.05, since (-57
    // + 60) / 60 = 0.05. Power can rise over 0 dB, hence the cap at 1.
    if (power > kQuietestPower) level = mappingRange(power, -60, 0, 0, 1);
    return level > 1.0 ? 1.0f : float(level);
}

void OVAudioRecorder::startRecord() {
    // An unfinished recording is discarded, never handed over.
    if (isRecording()) {
        recorder_->stop();
        removeFile();
    }
    if (timer_) timer_->invalidate();
    timer_ = SVTimer::create(kLevelInterval, true, [this] { levelStep(); }, plat::DispatchQueue::main());
    timer_->start();

    std::string error;
    const auto file = voice_files::createRecordingFile(voice_files::recordingFolder(), error);
    if (!file) {
        LUM_LOG_ERROR("no file to record into: %s", error.c_str());
        filePath_.clear();
        recorder_.reset();
        return;
    }
    filePath_ = file->string();
    recorder_ = std::make_unique<VoiceCapture>(deviceFactory_ ? deviceFactory_() : nullptr, *file, kSampleRate);
    recorder_->setMeteringEnabled(true);
    // On failure recorder_ stays set, but isRecording() is false because record() was not reached,
    // so a later stopRecord returns early.
    if (!recorder_->prepareToRecord(error)) {
        LUM_LOG_ERROR("the microphone cannot record: %s", error.c_str());
        removeFile();
        // Nothing records: no level is read.
        timer_->invalidate();
        return;
    }
    state_ = 1;
    recorder_->record();
}

void OVAudioRecorder::levelStep() {
    if (!recorder_) return;
    recorder_->updateMeters();
    // Off and on again empties the running sums so the next level covers new samples only. The
    // average worked out by updateMeters is kept and read below.
    recorder_->setMeteringEnabled(false);
    recorder_->setMeteringEnabled(true);
    const float level = levelOfPower(recorder_->averagePowerForChannel(0));
    if (powerHandler_) powerHandler_(level);
}

void OVAudioRecorder::stopRecord(bool needSend) {
    if (timer_) timer_->invalidate();
    if (!isRecording()) return;
    // currentTime counts samples written to the file, not the time since the start.
    if (recorder_->currentTime() < kShortestSent) needSend = false;
    LUM_LOG_INFO("audio stop. Need send %s", needSend ? "YES" : "NO");
    recorder_->stop();
    if (!needSend) {
        removeFile();
        return;
    }
    // Behind whatever the chat engine has queued already, then on the main queue.
    const std::string path = filePath_;
    SendAudio sendAudio = sendAudio_;
    ASQueue::dispatchOnStageQueue([path, sendAudio] {
        ASQueue::mainQueue().dispatchOnQueue([path, sendAudio] {
            if (sendAudio) sendAudio(path);
            else LUM_LOG_WARN("no conversation screen takes the voice message");
        });
    });
}

}  // namespace lumoro
