#include "uikit/screens/OVViewController.h"

#include "platform/ui/Window.h"
#include "uikit/menus/OVPopover.h"
#include "uikit/screens/OVKitShell.h"
#include "uikit/screens/OVNavigationBar.h"
#include "uikit/screens/OVNavigationController.h"
#include "uikit/screens/OVProgressModalView.h"
#include "uikit/views/ViewAdditions.h"

namespace lumoro {

OVViewController::~OVViewController() = default;

const std::shared_ptr<OVView>& OVViewController::view() {
    if (!view_) loadView();
    return view_;
}

void OVViewController::loadView() { view_ = OVView::make<OVView>(frameInit_); }

void OVViewController::setHidden(bool hidden) { view()->setHidden(hidden); }

namespace {
// The bar of `controller`'s navigation controller while it is that
// controller's current screen, else none.
OVNavigationBar* currentBar(OVViewController& controller) {
    OVNavigationController* navigation = controller.navigationViewController();
    if (!navigation || navigation->currentController().get() != &controller) return nullptr;
    return navigation->nagivationBarView().get();
}
}  // namespace

void OVViewController::setLeftNavigationBarView(std::shared_ptr<OVView> view, bool animated) {
    left_ = std::move(view);
    if (auto* bar = currentBar(*this)) bar->setLeftView(left_, animated);
}

void OVViewController::setCenterNavigationBarView(std::shared_ptr<OVView> view, bool animated) {
    center_ = std::move(view);
    if (auto* bar = currentBar(*this)) bar->setCenterView(center_, animated);
}

void OVViewController::setRightNavigationBarView(std::shared_ptr<OVView> view, bool animated) {
    right_ = std::move(view);
    if (auto* bar = currentBar(*this)) bar->setRightView(right_, animated);
}

void OVViewController::viewDidAppear(bool) {
    if (auto* shell = kitShell()) shell->makeFirstController(*this);
}

void OVViewController::backOrClose() {
    if (auto popover = popover_.lock()) {
        popover_.reset();
        popover->close();
        return;
    }
    OVKitShell* shell = kitShell();
    if (!shell) return;
    if (shell->rightPaneShowsModalView()) {
        shell->rightPaneHideModalView(true, true);
        return;
    }
    shell->navigationGoBack();
}

std::shared_ptr<plat::BasicAnimation> OVViewController::popAnimationForProgress(float from, float to) {
    auto fade = plat::BasicAnimation::make("opacity");
    fade->setFromValue(double(from));
    fade->setToValue(double(to));
    fade->setDuration(0.2);
    fade->setTimingFunction(plat::TimingFunction::EaseInEaseOut);
    fade->setRemovedOnCompletion(true);
    return fade;
}

namespace {
constexpr double kShownOpacity = 0.8;

// Writes the fade's end value into the layer when it starts, so that the
// layer keeps it, and runs the callbacks when it starts and stops.
class FadeDelegate : public plat::AnimationDelegate {
public:
    FadeDelegate(std::weak_ptr<plat::Layer> layer, double to, std::function<void()> started,
                 std::function<void()> done)
        : layer_(std::move(layer)), to_(to), started_(std::move(started)), done_(std::move(done)) {}
    void animationDidStart(plat::Animation&) override {
        if (auto layer = layer_.lock()) layer->setOpacity(to_);
        auto started = std::move(started_);
        if (started) started();
    }
    void animationDidStop(plat::Animation&, bool) override {
        auto done = std::move(done_);
        if (done) done();
    }

private:
    std::weak_ptr<plat::Layer> layer_;
    double to_;
    std::function<void()> started_;
    std::function<void()> done_;
};
}  // namespace

void OVViewController::showModalProgress() {
    const auto& root = view();
    if (!root) return;
    plat::Window* window = root->window();
    plat::View* content = window ? window->contentView() : nullptr;
    if (!progressView_ && content) {
        progressView_ = OVView::make<OVProgressModalView>(content->bounds());
        progressView_->layer()->setOpacity(0);
        // Kept out of sight until the fade in draws its first step: a hide
        // before then leaves nothing drawn and nothing to repaint.
        progressView_->setHidden(true);
        setCenterByView(*progressView_, content);
        content->addSubview(progressView_);
    }
    if (auto* shell = kitShell()) shell->setMainWindowAcceptsEvents(false);
    if (!progressView_) return;
    progressShown_ = true;
    plat::Layer* layer = progressView_->layer();
    double from = layer->presentationOpacity();
    // Until the fade's first step the layer shows its model value.
    layer->setOpacity(from);
    auto fade = popAnimationForProgress(float(from), float(kShownOpacity));
    std::weak_ptr<OVProgressModalView> weakOverlay = progressView_;
    fade->setDelegate(std::make_shared<FadeDelegate>(
        progressView_->layerPtr(), kShownOpacity,
        [weakOverlay] {
            if (auto overlay = weakOverlay.lock()) overlay->setHidden(false);
        },
        nullptr));
    layer->addAnimation(fade, "fade");
}

void OVViewController::hideModalProgress() {
    if (auto* shell = kitShell()) shell->setMainWindowAcceptsEvents(true);
    // No overlay, or one already fading out.
    if (!progressView_ || !progressShown_) return;
    progressShown_ = false;
    plat::Layer* layer = progressView_->layer();
    double from = progressView_->isHidden() ? 0.0 : layer->presentationOpacity();
    if (from <= 0) {
        auto overlay = std::move(progressView_);
        overlay->layer()->removeAnimation("fade");
        overlay->removeFromSuperview();
        return;
    }
    layer->setOpacity(from);
    auto fade = popAnimationForProgress(float(from), 0.0f);
    // Out at the fade in's pace: what shows only faintly goes at once.
    fade->setDuration(fade->duration() * from / kShownOpacity);
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    std::weak_ptr<OVProgressModalView> weakOverlay = progressView_;
    fade->setDelegate(std::make_shared<FadeDelegate>(
        progressView_->layerPtr(), 0.0, nullptr, [weakSelf, weakOverlay] {
            auto overlay = weakOverlay.lock();
            if (!overlay) return;
            auto self = weakSelf.lock();
            // A show that came in during the fade owns the overlay again.
            if (self && self->progressView_ == overlay && self->progressShown_) return;
            overlay->removeFromSuperview();
            if (self && self->progressView_ == overlay) self->progressView_.reset();
        }));
    layer->addAnimation(fade, "fade");
}

}  // namespace lumoro
