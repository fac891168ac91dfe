#pragma once
// A layer that plays an animated GIF frame by frame, each frame for its own
// delay and the file's loop count, driven by a discrete key-frame animation
// of its frame index ("currentGifFrameIndex"). Only the frame on show is
// decoded, when the shown index changes and the layer can be seen, so memory
// stays at one frame whatever the file's length. A file that is no picture,
// is cut short or whose screen is too large to decode leaves the layer empty
// with no frames. Main thread.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "platform/ui/AnimatedImage.h"
#include "platform/ui/ContentsLayer.h"

namespace lumoro {

class GifAnimationLayer : public plat::ContentsLayer {
public:
    static constexpr const char* kIndexKey = "currentGifFrameIndex";
    static constexpr const char* kAnimationKey = "GifAnimation";
    static constexpr uint64_t kNoFrame = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // The largest screen decoded (pixels); a file claiming more is refused
    // from its header, before any frame is decoded.
    static constexpr double kMaxScreenPixels = 4096.0 * 4096.0;

    static std::shared_ptr<GifAnimationLayer> layerWithGifFilePath(const std::filesystem::path& path);
    // The key times of frames with these durations: 0, then each one the one
    // before plus its frame's share of the total, then 1 for the end value.
    static std::vector<double> keyTimesForDurations(const std::vector<double>& durations);
    static bool needsDisplayForKey(const std::string& key) { return key == kIndexKey; }

    void setGifFilePath(const std::filesystem::path& path);
    void startAnimating();
    void stopAnimating();
    void pauseAnimating();
    void resumeAnimating();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    // The picture of that frame; none past the last frame or without a file.
    plat::ImagePtr copyImageAtFrameIndex(uint64_t index) const;
    // Shows the frame the animation is at, when it changed and the layer can be seen.
    void display();

    const std::vector<double>& frameDurationArray() const { return frameDurationArray_; }
    double totalDuration() const { return totalDuration_; }
    bool paused() const { return paused_; }
    bool isAnimationRunning() const { return isAnimationRunning_; }
    const std::filesystem::path& gifFilePath() const { return gifFilePath_; }
    uint64_t currentGifFrameIndex() const { return currentGifFrameIndex_; }
    uint64_t numberOfFrames() const { return numberOfFrames_; }
    uint64_t loopCount() const { return loopCount_; }
    uint64_t currentIndex() const { return currentIndex_; }
    double speed() const { return speed_; }
    // What the layer may show of itself (its owner's visible part); a layer
    // with none decodes nothing.
    void setVisibleRect(plat::Rect rect) { visibleRect_ = rect; }

    void drawContent(plat::GraphicsContext& context) override;

protected:
    plat::AnimationValue customModelValue(const std::string& key) const override;

private:
    std::vector<double> frameDurationArray_;
    double totalDuration_ = 0;
    bool paused_ = false;
    plat::AnimatedImagePtr imageSource_;
    bool isAnimationRunning_ = false;
    std::filesystem::path gifFilePath_;
    uint64_t currentGifFrameIndex_ = kNoFrame;
    uint64_t numberOfFrames_ = 0;
    uint64_t loopCount_ = 0;
    uint64_t currentIndex_ = 0;
    double speed_ = 1;
    plat::Rect visibleRect_{0, 0, 1, 1};
};

}  // namespace lumoro
