#pragma once
// A small player of raw PCM audio (signed 16-bit, mono) on the default output
// device through PortAudio, with three buffers of 2048 bytes refilled 160
// bytes at a time from a source file. Creating it loads the optional
// audio-processing library and installs its function as the engine's PCM
// processing hook.

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {
class UserDefaults;
}

namespace lumoro {

class PCMDataPlayer {
public:
    static constexpr int kBufferCount = 3;
    static constexpr size_t kBufferBytes = 2048;
    static constexpr size_t kRefillBytes = 160;

    struct Format {
        int32_t sampleRate = 0;
        int channels = 1;
        int bitsPerChannel = 16;
        int bytesPerFrame = 2;
        int framesPerPacket = 1;
        int bytesPerPacket = 2;
    };

    explicit PCMDataPlayer(const plat::UserDefaults& defaults);
    ~PCMDataPlayer();
    PCMDataPlayer(const PCMDataPlayer&) = delete;
    PCMDataPlayer& operator=(const PCMDataPlayer&) = delete;

    void startPlay(int32_t sampleRate) { initPlayer(sampleRate); }
    // Fills the format and opens the output stream (not started); false and a
    // log line when there is no output device.
    bool initPlayer(int32_t sampleRate);
    // Plays a raw PCM file from the start (primes the buffers; starts the
    // output stream when there is one); false when it cannot be opened.
    bool playFile(const std::filesystem::path& file);
    // Stops and resets the stream and closes the source; harmless when nothing runs.
    void stop();
    bool isPlaying() const;
    const Format& format() const { return format_; }

    // Buffer marks: the first buffer not in use (now marked), or -1.
    int getNotUsedBuffer();
    void playerCallback(int bufferIndex);
    // One refill: reads at most 160 bytes from the source into the buffer.
    size_t readPCMAndPlay(int bufferIndex);

    // Reloads the audio-processing library.
    bool dlLoad();
    void apm() { dlLoad(); }

    // The output callback's work: fills `bytes` of output from the buffers.
    void fillOutput(uint8_t* out, size_t bytes);

private:
    const plat::UserDefaults& defaults_;
    Format format_;
    std::shared_ptr<void> portAudio_;  // held while the stream is open
    void* stream_ = nullptr;  // the PortAudio stream
    FILE* source_ = nullptr;
    std::array<std::vector<uint8_t>, kBufferCount> buffers_;
    std::array<size_t, kBufferCount> bufferFill_{};
    std::array<bool, kBufferCount> bufferUsed_{};
    int playingBuffer_ = 0;
    size_t playingOffset_ = 0;
    bool sourceEnded_ = false;
    mutable std::mutex lock_;
};

}  // namespace lumoro
