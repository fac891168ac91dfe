#pragma once
// A sound device backed by files: the "microphone" plays a WAV file (looping
// or once) and the "speaker" records into a WAV file. Either may be absent.

#include <filesystem>
#include <memory>
#include <mutex>

#include "sipengine/media/Resampler.h"
#include "sipengine/media/SoundDevice.h"
#include "sipengine/media/WavFile.h"

namespace lumoro::media {

class FileSoundDevice : public SoundDevice {
public:
    FileSoundDevice(std::filesystem::path captureFile, std::filesystem::path playbackFile, bool loopCapture = true);

    std::string name() const override { return "file"; }
    bool start(unsigned sampleRate, std::string& error) override;
    void stop() override;
    bool readCapture(PcmBuffer& frame) override;
    void writePlayback(const PcmBuffer& frame) override;

private:
    std::filesystem::path captureFile_;
    std::filesystem::path playbackFile_;
    bool loopCapture_;
    unsigned rate_ = 16000;
    std::mutex mutex_;
    std::unique_ptr<WavReader> reader_;
    std::unique_ptr<Resampler> resampler_;
    WavWriter writer_;
};

}  // namespace lumoro::media
