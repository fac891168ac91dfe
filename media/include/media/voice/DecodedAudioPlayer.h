#pragma once
// Our stand-in for the platform's audio player: it decodes a whole file
// with libavformat and resamples it with libswresample to 48 kHz mono
// 16-bit PCM, then plays it through an output unit, with a settable
// position, pause and an end-of-playback call. Any format FFmpeg reads will
// do; voice messages are short. Files longer than an hour are refused.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/voice/AudioOutputUnit.h"

namespace lumoro {

class DecodedAudioPlayer {
public:
    static constexpr unsigned kRate = 48000;
    static constexpr double kLongest = 3600;

    // None, with `error` set, for a file FFmpeg cannot decode.
    static std::unique_ptr<DecodedAudioPlayer> open(const std::string& path, std::string& error);
    ~DecodedAudioPlayer();
    DecodedAudioPlayer(const DecodedAudioPlayer&) = delete;
    DecodedAudioPlayer& operator=(const DecodedAudioPlayer&) = delete;

    bool play();
    void pause();
    void stop();
    bool isPlaying() const { return playing_; }
    double currentTime() const { return double(position_) / kRate; }
    void setCurrentTime(double seconds);
    double duration() const { return double(pcm_.size()) / kRate; }
    const std::vector<int16_t>& pcm() const { return pcm_; }

    // Called once playback reaches the end, on the player queue; the flag
    // tells whether playback was successful.
    void setFinished(std::function<void(bool successfully)> finished);

private:
    DecodedAudioPlayer() = default;
    static int render(void* context, uint32_t* flags, const void* timeStamp, uint32_t bus, uint32_t frames,
                      AudioBufferList* list);
    bool startUnit();
    void stopUnit();

    std::vector<int16_t> pcm_;
    std::atomic<size_t> position_{0};
    std::atomic<bool> playing_{false};
    std::unique_ptr<AudioOutputUnit> unit_;
    bool unitRunning_ = false;
    std::mutex finishedMutex_;
    std::shared_ptr<std::function<void(bool)>> finished_;
};

}  // namespace lumoro
