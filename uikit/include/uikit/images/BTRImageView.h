#pragma once
// A view that shows one image through an image layer of its own: content
// modes map to the layer's gravity, images with cap insets stretch around
// their centre, and animated images (GIFs) play frame by frame, each frame
// for its own duration, pausing while the view cannot be seen.
//
// A view that has left its window, or whose window is not on screen, stops
// playing (its frame and picture are kept); the next time it draws it
// resumes. Timers and visibility checks hold the view weakly.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Animation.h"
#include "platform/ui/ContentsLayer.h"
#include "platform/ui/Image.h"
#include "platform/ui/Timer.h"
#include "platform/ui/View.h"

namespace lumoro {

class BTRImageView : public plat::View {
public:
    // How long an invisible but playing view waits before it looks again.
    static constexpr double kVisibilityRetryInterval = 0.1;

    explicit BTRImageView(plat::Rect frame = {});
    static std::shared_ptr<BTRImageView> make(plat::Rect frame = {}) {
        return std::make_shared<BTRImageView>(frame);
    }
    // A view at (0, 0) of the image's size showing the image.
    static std::shared_ptr<BTRImageView> initWithImage(const plat::ImagePtr& image);

    const plat::ImagePtr& image() const { return image_; }
    void setImage(plat::ImagePtr image);

    int32_t contentMode() const { return contentMode_; }
    void setContentMode(int32_t mode);
    // 0 resize, 1 aspect fit, 2 aspect fill, 3 centre, 4 top, 5 bottom,
    // 6 left, 7 right, 8 top-left, 9 top-right, 10 bottom-left,
    // 11 bottom-right; anything else clears the gravity.
    static std::optional<plat::ContentsGravity> contentsGravityFromContentMode(int32_t mode);

    double cornerRadius() const;
    void setCornerRadius(double radius);
    plat::Transform3D transform() const;
    void setTransform(const plat::Transform3D& transform);
    void addAnimation(const plat::AnimationPtr& animation, const std::string& key);
    void removeAnimationForKey(const std::string& key);

    void startGifAnimation();
    void stopGifAnimation();
    // One frame step; `fromTimer` advances to the next frame first.
    void imageAnimationTimerFired(bool fromTimer);

    bool isAnimationRunning() const { return isAnimationRunning_; }
    uint64_t currentFrame() const { return currentFrame_; }
    const plat::TimerPtr& animatedTimer() const { return animatedTimer_; }
    const std::shared_ptr<plat::ContentsLayer>& imageLayer() const { return imageLayer_; }
    // How many times the view has looked again while it could not be seen.
    uint64_t visibilityRetryCount() const { return visibilityRetries_; }

    // The drawing hooks: before each draw the view starts playing when it
    // is not hidden.
    void viewWillDraw();
    void layout();
    void setFrame(const plat::Rect& frame) override;
    void drawRect(const plat::Rect& dirty) override;
    void viewDidMoveToWindow() override;

    // Whether the view can be seen now: a visible rectangle of non-zero
    // width, a superview that has one of its own, and not hidden.
    bool isVisibleForAnimation() const;
    // The part of the bounds not cut away by the superviews.
    plat::Rect visibleRect() const;

private:
    void commonInitialization();
    bool isOnScreen() const;
    void scheduleVisibilityRetry();
    void scheduleFrameTimer(double interval);
    void endPlayback();
    void showStillImage();

    bool isAnimationRunning_ = false;
    int32_t contentMode_ = 0;
    plat::ImagePtr image_;
    std::shared_ptr<plat::ContentsLayer> imageLayer_;
    plat::TimerPtr animatedTimer_;
    uint64_t currentFrame_ = 0;
    // Every start of playback gets a new number; steps of an older run that
    // are still queued see the difference and do nothing.
    uint64_t playback_ = 0;
    uint64_t visibilityRetries_ = 0;
};

}  // namespace lumoro
