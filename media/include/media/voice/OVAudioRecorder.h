#pragma once
// The voice-message recorder: one shared instance that records the
// microphone into a fresh 48 kHz mono WAV file, reports the input level
// (0..1) ten times a second on the main queue while it records, and on stop
// either hands the file to the conversation screen (through the chat stage
// queue, then the main queue) or deletes it. Recordings under half a second
// are never sent. Main thread only.
//
// The microphone is the sound device the factory makes: by default the
// machine's through PortAudio, or, when the setting "voice.captureFile"
// names a WAV file, that file played as the microphone.

#include <functional>
#include <memory>
#include <string>

#include "foundation/SVTimer.h"
#include "media/voice/VoiceCapture.h"
#include "sipengine/media/SoundDevice.h"

namespace lumoro {

// toMin + (toMax - toMin) / (fromMax - fromMin) * (value - fromMin); no clamping.
double mappingRange(double value, double fromMin, double fromMax, double toMin, double toMax);

class OVAudioRecorder {
public:
    static constexpr const char* kCaptureFileKey = "voice.captureFile";
    static constexpr unsigned kSampleRate = 48000;
    static constexpr double kShortestSent = 0.5;

    using PowerHandler = std::function<void(float level)>;
    using DeviceFactory = std::function<std::unique_ptr<media::SoundDevice>()>;
    using SendAudio = std::function<void(const std::string& path)>;

    static OVAudioRecorder& sharedInstance();
    OVAudioRecorder();
    ~OVAudioRecorder();
    OVAudioRecorder(const OVAudioRecorder&) = delete;
    OVAudioRecorder& operator=(const OVAudioRecorder&) = delete;

    bool isRecording() const;
    void removeFile();
    void startRecord();
    void stopRecord(bool needSend);

    const PowerHandler& powerHandler() const { return powerHandler_; }
    void setPowerHandler(PowerHandler handler) { powerHandler_ = std::move(handler); }
    // Who receives a finished recording: the right pane's conversation screen.
    void setSendAudio(SendAudio sendAudio) { sendAudio_ = std::move(sendAudio); }
    void setDeviceFactory(DeviceFactory factory) { deviceFactory_ = std::move(factory); }

    int state() const { return state_; }
    const std::string& filePath() const { return filePath_; }
    const std::string& opusEncoderPath() const { return opusEncoderPath_; }
    const std::shared_ptr<SVTimer>& timer() const { return timer_; }
    const std::unique_ptr<VoiceCapture>& recorder() const { return recorder_; }

    // The level of an average power in dB: 0 at or below -57 dB, then
    // (power + 60) / 60 up to 1.
    static float levelOfPower(float power);
    // The default microphone: the capture file of the settings, or PortAudio's.
    static std::unique_ptr<media::SoundDevice> defaultDevice();

private:
    void levelStep();

    int state_ = 0;
    PowerHandler powerHandler_;
    std::unique_ptr<VoiceCapture> recorder_;
    std::string filePath_;
    std::shared_ptr<SVTimer> timer_;
    std::string opusEncoderPath_;
    SendAudio sendAudio_;
    DeviceFactory deviceFactory_;
};

}  // namespace lumoro
