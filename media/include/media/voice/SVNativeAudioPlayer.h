#pragma once
// The player for every file that is not Ogg Opus (the WAV recordings sent
// under ".m4a" above all), over our decoding platform player. A file that
// cannot be decoded gives a player that plays nothing, reports paused and a
// duration of 0.

#include <memory>
#include <string>

#include "media/voice/DecodedAudioPlayer.h"
#include "media/voice/SVAudioPlayer.h"

namespace lumoro {

class SVNativeAudioPlayer : public SVAudioPlayer {
public:
    static std::shared_ptr<SVNativeAudioPlayer> initWithPath(const std::string& path);
    ~SVNativeAudioPlayer() override;

    bool isPaused() const override;
    bool isEqualToPath(const std::string& path) const override { return path == filePath_; }
    void playFromPosition(double position) override;
    void pause() override;
    void stop() override;
    double currentPositionSync(bool synchronous) override;
    double duration() const override;

    void cleanupWithError() { cleanup(); }
    void cleanup();
    const std::string& filePath() const { return filePath_; }
    bool hasAudioPlayer() const;

private:
    SVNativeAudioPlayer() = default;
    void audioPlayerDidFinishPlaying(bool successfully);

    std::shared_ptr<DecodedAudioPlayer> audioPlayer_;
    std::string filePath_;
};

}  // namespace lumoro
