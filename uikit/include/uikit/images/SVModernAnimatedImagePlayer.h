#pragma once
// Plays a GIF frame by frame and hands each frame to a callback. Frames are
// decoded on demand by the frame source; the player keeps none of its own
// and polls for the next one at the pace of the file's frame delays. A frame
// that is not decoded yet is asked for again shortly, without advancing.
//
// Main thread only. The poll timer holds the player weakly.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "uikit/images/SVAnimatedFrameSource.h"

namespace lumoro {

class SVModernAnimatedImagePlayer : public std::enable_shared_from_this<SVModernAnimatedImagePlayer> {
public:
    // How soon a frame that was not ready is asked for again.
    static constexpr double kNotDecodedRetryInterval = 0.0125;

    using FrameReady = std::function<void(const plat::ImagePtr& frame)>;

    // The size is accepted for the callers' sake and not used.
    static std::shared_ptr<SVModernAnimatedImagePlayer> initWithSize(plat::Size size,
                                                                     const std::filesystem::path& path);
    static std::shared_ptr<SVModernAnimatedImagePlayer> initWithSource(std::shared_ptr<SVAnimatedFrameSource> source);

    explicit SVModernAnimatedImagePlayer(std::shared_ptr<SVAnimatedFrameSource> source);
    ~SVModernAnimatedImagePlayer();
    SVModernAnimatedImagePlayer(const SVModernAnimatedImagePlayer&) = delete;
    SVModernAnimatedImagePlayer& operator=(const SVModernAnimatedImagePlayer&) = delete;

    void play();
    // Keeps the frame: play resumes with the next one.
    void pause();
    // Back to the first frame.
    void stop();

    bool isPlaying() const { return isPlaying_; }
    int64_t currentFrame() const { return currentFrame_; }
    void setFrameReady(FrameReady callback) { frameReady_ = std::move(callback); }
    const FrameReady& frameReady() const { return frameReady_; }
    bool hasPendingPoll() const;

    struct Poll;

private:
    void pollNextFrame();
    void dropTimer();

    std::shared_ptr<SVAnimatedFrameSource> image_;
    std::unique_ptr<Poll> timer_;
    int64_t currentFrame_ = 0;
    bool isPlaying_ = false;
    FrameReady frameReady_;
};

}  // namespace lumoro
