#pragma once
// The Ogg Opus voice player. Decoding (opusfile) runs on the player queue
// into a ring of three 0.4 s PCM buffers; the output unit's render callback
// only copies from the ring and hands spent buffers back to the queue for
// refilling. Output is 48 kHz mono 16-bit: files with more channels are read
// as stereo and mixed down to mono, so they play at their true length.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "media/voice/AudioOutputUnit.h"
#include "media/voice/SVAudioPlayer.h"

struct OggOpusFile;

namespace lumoro {

struct SVAudioBuffer {
    size_t capacity = 0;
    uint8_t* data = nullptr;
    size_t size = 0;
    int64_t pcmOffset = 0;
};

SVAudioBuffer* SVAudioBufferWithCapacity(size_t capacity);
void SVAudioBufferDispose(SVAudioBuffer* buffer);

int SVOpusAudioPlayerCallback(void* context, uint32_t* flags, const void* timeStamp, uint32_t bus, uint32_t frames,
                              AudioBufferList* list);

class SVOpusAudioPlayerAU : public SVAudioPlayer {
public:
    static constexpr int kBufferCount = 3;

    static bool canPlayFile(const std::string& path);
    // Seconds of all links: the chat engine's voice-duration reader.
    static double durationFile(const std::string& path);

    static std::shared_ptr<SVOpusAudioPlayerAU> initWithPath(const std::string& path);
    ~SVOpusAudioPlayerAU() override;

    bool isPaused() const override { return isPaused_; }
    bool isEqualToPath(const std::string& path) const override { return path == filePath_; }
    void playFromPosition(double position) override;
    void pause() override;
    void stop() override;
    double currentPositionSync(bool synchronous) override;
    double duration() const override { return double(totalPcmDuration_) / 48000.0; }

    void cleanupAndReportError() { cleanup(); }
    void cleanup();
    void fillBuffer(SVAudioBuffer* buffer);
    static size_t bufferByteSize();

    int playerId() const { return playerId_; }
    int64_t fileSize() const { return fileSize_; }
    bool isSeekable() const { return isSeekable_; }
    bool finished() const { return finished_; }
    int channelCount() const { return channels_; }

private:
    friend int SVOpusAudioPlayerCallback(void*, uint32_t*, const void*, uint32_t, uint32_t, AudioBufferList*);
    SVOpusAudioPlayerAU() = default;
    void firstPlay(double position);
    void resume(double position);
    void appendToRing(SVAudioBuffer* buffer);
    void disposeRing();
    long decodeInto(int16_t* out, int samples);

    int playerId_ = 0;
    std::string filePath_;
    int64_t fileSize_ = 0;
    bool isSeekable_ = false;
    int64_t totalPcmDuration_ = 0;
    std::atomic<bool> isPaused_{true};
    OggOpusFile* opusFile_ = nullptr;
    std::unique_ptr<AudioOutputUnit> audioUnit_;
    std::array<SVAudioBuffer*, kBufferCount> filledAudioBuffers_{};
    int filledAudioBufferCount_ = 0;
    size_t filledAudioBufferPosition_ = 0;
    int64_t currentPcmOffset_ = 0;
    bool finished_ = false;
    int channels_ = 1;
    std::vector<int16_t> stereo_;
};

}  // namespace lumoro
