#pragma once
// Plays a WAV file into the bridge, 20 ms per frame, resampled to the
// bridge rate; loops or stops at the end.

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>

#include "sipengine/media/MediaPort.h"
#include "sipengine/media/Resampler.h"
#include "sipengine/media/WavFile.h"

namespace lumoro::media {

class WavPlayerPort : public MediaPort {
public:
    // Answers null with `error` set when the file cannot be played.
    static std::shared_ptr<WavPlayerPort> open(const std::filesystem::path& path, unsigned bridgeRate, bool loop,
                                               std::string& error);

    std::string name() const override { return name_; }
    bool getFrame(PcmBuffer& frame) override;
    void putFrame(const PcmBuffer&) override {}
    bool finished() const { return finished_; }
    const WavFormat& format() const { return reader_.format(); }

private:
    WavPlayerPort() = default;
    std::string name_;
    WavReader reader_;
    std::unique_ptr<Resampler> resampler_;
    unsigned bridgeRate_ = 16000;
    bool loop_ = false;
    std::atomic<bool> finished_{false};
};

}  // namespace lumoro::media
