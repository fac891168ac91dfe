#include "uikit/animation/OVCircularProgress.h"

#include <algorithm>
#include <cmath>

#include "foundation/SVTimer.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"
#include "uikit/animation/StageQueue.h"
#include "uikit/controls/OVButton.h"
#include "uikit/screens/OVKitShell.h"
#include "uikit/views/OVView.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A clockwise arc (angles decreasing, y up) from `startDeg` to `endDeg`,
// appended to `path` as short line segments.
void appendClockwiseArc(plat::BezierPath& path, plat::Point centre, double radius, double startDeg, double endDeg) {
    double sweep = startDeg - endDeg;
    while (sweep < 0) sweep += 360;
    while (sweep > 360) sweep -= 360;
    int segments = std::max(1, int(std::ceil(sweep / 3)));
    for (int i = 0; i <= segments; ++i) {
        double angle = (startDeg - sweep * i / segments) * kPi / 180;
        plat::Point p{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
        if (i == 0 && path.isEmpty()) path.moveTo(p);
        else path.lineTo(p);
    }
}

}  // namespace

OVCircularProgress::OVCircularProgress(plat::Rect frame) : plat::View(frame) {}

OVCircularProgress::~OVCircularProgress() {
    if (timer_) timer_->invalidate();
}

std::shared_ptr<OVCircularProgress> OVCircularProgress::make(plat::Rect frame) {
    auto view = std::make_shared<OVCircularProgress>(frame);
    view->setCurrentProgress(0);
    view->cancelView_ = OVView::make<OVButton>(plat::Rect(0, 0, 12, 12));
    setCenterByView(*view->cancelView_, view.get());
    std::weak_ptr<OVCircularProgress> weak = view;
    auto holder = std::make_shared<std::weak_ptr<OVCircularProgress>>(weak);
    view->cancelView_->setTarget(holder, [weak] {
        auto self = weak.lock();
        if (self && self->cancelCallback_) self->cancelCallback_();
    });
    view->addSubview(view->cancelView_);
    return view;
}

float OVCircularProgress::stepTowards(float shown, float target, float fps, float duration) {
    float step = (target - shown) / (fps * duration);
    return step < 0.1f ? 0.1f : step;
}

double OVCircularProgress::ringInset(int style) { return style == 0 ? 5 : 3; }

plat::Color OVCircularProgress::ringColor(int style) {
    return style == 0 ? plat::Color::rgb(0, 0, 0, 0.5) : plat::Color::rgb255(160, 160, 160);
}

void OVCircularProgress::setProgress(float value, bool animated) {
    currentProgress_ = std::clamp(value, min_, max_);
    if (value == min_) {
        currentAcceptProgress_ = min_;
        setNeedsDisplay(true);
    }
    if (currentAcceptProgress_ > value) {
        currentAcceptProgress_ = value;
        animated = false;
    }
    if (!animated) {
        currentAcceptProgress_ = currentProgress_;
        setNeedsDisplay(true);
        return;
    }
    if (timer_ || !(currentAcceptProgress_ < currentProgress_)) return;
    startTimer();
}

void OVCircularProgress::startTimer() {
    uint64_t generation = ++timerGeneration_;
    std::weak_ptr<OVCircularProgress> weak = std::static_pointer_cast<OVCircularProgress>(shared_from_this());
    // The timer fires on the stage queue; what a tick changes is changed on
    // the main thread, where the entry, drawing and hiding touch the same fields.
    auto onStage = [weak, generation] {
        if (auto self = weak.lock()) plat::dispatchMain([self, generation] { self->tick(generation); });
    };
    timer_ = SVTimer::create(1.0 / fps_, true, onStage, stageQueue());
    keepAlive_ = shared_from_this();
    timer_->start();
}

void OVCircularProgress::stopTimer() {
    if (!timer_) return;
    ++timerGeneration_;
    timer_->invalidate();
    timer_.reset();
    // Released last: this may be the view's final owner.
    auto self = std::move(keepAlive_);
}

void OVCircularProgress::tick(uint64_t generation) {
    if (!timer_ || generation != timerGeneration_) return;
    auto self = shared_from_this();
    if (currentAcceptProgress_ < currentProgress_) {
        currentAcceptProgress_ += stepTowards(currentAcceptProgress_, currentProgress_, fps_, duration_);
        setNeedsDisplay(true);
    } else {
        stopTimer();
    }
    if (currentAcceptProgress_ == max_) currentAcceptProgress_ = min_;
}

void OVCircularProgress::setStyle(int style) {
    style_ = style;
    const char* name = style == 1 ? "iconCancelDownload" : "CancelDownload";
    setCancelImage(kitShell() ? kitShell()->imageNamed(name) : nullptr);
    setNeedsDisplay(true);
}

void OVCircularProgress::setCancelImage(plat::ImagePtr image) {
    cancelImage_ = std::move(image);
    if (!cancelView_) return;
    cancelView_->setImage(cancelImage_, 0);
    if (cancelImage_) cancelView_->setFrameSize(cancelImage_->size());
    centreCancelButton();
}

void OVCircularProgress::setProgressColor(plat::Color color) {
    progressColor_ = color;
    setNeedsDisplay(true);
}

void OVCircularProgress::setBackgroundColor(plat::Color color) {
    backgroundColor_ = color;
    setNeedsDisplay(true);
}

void OVCircularProgress::centreCancelButton() {
    if (cancelView_) setCenterByView(*cancelView_, this);
}

void OVCircularProgress::setFrame(const plat::Rect& frame) {
    plat::View::setFrame(frame);
    centreCancelButton();
}

void OVCircularProgress::setFrameSize(plat::Size size) {
    plat::View::setFrameSize(size);
    if (cancelView_) cancelView_->setFrameSize(size);
    centreCancelButton();
}

void OVCircularProgress::setHidden(bool hidden) {
    plat::View::setHidden(hidden);
    if (hidden) stopTimer();
}

void OVCircularProgress::removeFromSuperview() {
    auto self = shared_from_this();
    plat::View::removeFromSuperview();
    stopTimer();
}

void OVCircularProgress::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    float width = float(frame().width()), height = float(frame().height());
    double inset = ringInset(style_);
    float halfWidth = std::round(width / 2), halfHeight = std::round(height / 2);
    float radius = std::round(width / 2 - float(inset));
    float sweep = currentAcceptProgress_ / (max_ - min_) * 360;
    if (!reversed_) sweep = -sweep;
    if (sweep == 0 || !std::isfinite(sweep)) return;
    plat::BezierPath path;
    path.moveTo({halfWidth, height - inset});
    appendClockwiseArc(path, {halfWidth, halfHeight}, radius, 90, 90 + sweep);
    path.setLineWidth(1);
    context->strokePath(path, ringColor(style_));
}

}  // namespace lumoro
