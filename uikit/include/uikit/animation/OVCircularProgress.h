#pragma once
// The round progress view shown over media while a file or photo transfers:
// a ring that grows clockwise from the top towards each new value in timed
// steps, with a cancel button in its middle.
//
// The step timer fires on the chat engine's stage queue; each tick's work
// (the step, the redraw, stopping the timer) is handed to the main thread,
// so the view's fields are only ever touched there.
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace lumoro {

class OVButton;
class SVTimer;

class OVCircularProgress : public plat::View {
public:
    using CancelCallback = std::function<void()>;

    // Use make(): the cancel button's handler needs the view's own pointer.
    explicit OVCircularProgress(plat::Rect frame);
    ~OVCircularProgress() override;
    static std::shared_ptr<OVCircularProgress> make(plat::Rect frame);

    // The amount added to the shown value by one tick, moving it towards the
    // target: a (fps × duration)-th of the gap, at least 0.1.
    static float stepTowards(float shown, float target, float fps, float duration);

    void setProgress(float value, bool animated);
    void setCurrentProgress(float value) { setProgress(value, true); }
    void setStyle(int style);
    void setCancelImage(plat::ImagePtr image);
    void setProgressColor(plat::Color color);
    void setBackgroundColor(plat::Color color);
    void setCancelCallback(CancelCallback callback) { cancelCallback_ = std::move(callback); }

    void setFrame(const plat::Rect& frame) override;
    void setFrameSize(plat::Size size);
    // Hiding also stops the animation; showing again does not restart it.
    void setHidden(bool hidden);
    void removeFromSuperview() override;
    void drawRect(const plat::Rect& dirty) override;

    float min() const { return min_; }
    void setMin(float v) { min_ = v; }
    float max() const { return max_; }
    void setMax(float v) { max_ = v; }
    bool reversed() const { return reversed_; }
    void setReversed(bool r) { reversed_ = r; }
    float duration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    float fps() const { return fps_; }
    void setFps(float f) { fps_ = f; }
    int style() const { return style_; }
    float currentProgress() const { return currentProgress_; }
    float currentAcceptProgress() const { return currentAcceptProgress_; }
    const plat::ImagePtr& cancelImage() const { return cancelImage_; }
    const CancelCallback& cancelCallback() const { return cancelCallback_; }
    plat::Color progressColor() const { return progressColor_; }
    plat::Color backgroundColor() const { return backgroundColor_; }
    bool isAnimating() const { return timer_ != nullptr; }
    const std::shared_ptr<OVButton>& cancelView() const { return cancelView_; }

    // The ring's inset and colour for a style.
    static double ringInset(int style);
    static plat::Color ringColor(int style);

private:
    void startTimer();
    void stopTimer();
    void tick(uint64_t generation);
    void centreCancelButton();

    float min_ = 0;
    float max_ = 100;
    bool reversed_ = false;
    float duration_ = 0.1f;
    float fps_ = 30;
    int style_ = 0;
    float currentProgress_ = 0;
    float currentAcceptProgress_ = 0;
    plat::ImagePtr cancelImage_;
    CancelCallback cancelCallback_;
    plat::Color progressColor_ = plat::Color::white(1);
    plat::Color backgroundColor_ = plat::Color::rgb(0, 0, 0, 0.3);
    std::shared_ptr<SVTimer> timer_;
    // Ticks of a timer that has since stopped are recognised and dropped.
    uint64_t timerGeneration_ = 0;
    // While the timer runs the view keeps itself alive, as its owner expects.
    std::shared_ptr<plat::View> keepAlive_;
    std::shared_ptr<OVButton> cancelView_;
};

}  // namespace lumoro
