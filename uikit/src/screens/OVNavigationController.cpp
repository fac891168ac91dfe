#include "uikit/screens/OVNavigationController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/Window.h"
#include "uikit/animation/OVAnimations.h"
#include "uikit/text/OVSearchTextField.h"
#include "uikit/views/HackUtils.h"

namespace lumoro {

using namespace plat::Autoresizing;

void OVNavigationController::initialize() {
    view();  // builds the container and the bar
}

void OVNavigationController::loadView() {
    OVViewController::loadView();
    const auto& root = view();
    root->setAutoresizesSubviews(true);
    root->setAutoresizingMask(WidthSizable | HeightSizable);
    plat::Size size = root->bounds().size;
    container_ = std::make_shared<plat::View>(plat::Rect{{0, 0}, size});
    container_->setWantsLayer(true);
    container_->setAutoresizingMask(WidthSizable | HeightSizable);
    container_->setAutoresizesSubviews(true);
    root->addSubview(container_);
    bar_ = OVView::make<OVNavigationBar>(plat::Rect{{0, size.height - kBarHeight}, {size.width, kBarHeight}});
    root->addSubview(bar_);
}

void OVNavigationController::pushViewController(const OVViewControllerPtr& controller, bool animated) {
    if (locked_ || !controller) return;
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    if (it == stack_.end()) {
        controller->setNavigationViewController(this);
    } else {
        stack_.erase(it);
    }
    stack_.push_back(controller);
    animationStyle_ = animated ? kAnimationPush : kAnimationNone;
    setCurrentViewController(controller, animated);
}

void OVNavigationController::resetStackTo(const OVViewControllerPtr& root) {
    if (!root) return;
    stack_.clear();
    root->setNavigationViewController(this);
    stack_.push_back(root);
}

void OVNavigationController::goBackWithAnimation(bool animated) {
    if (stack_.size() < 2 || locked_) return;
    OVViewControllerPtr target = stack_[stack_.size() - 2];
    stack_.pop_back();
    animationStyle_ = animated ? kAnimationBack : kAnimationNone;
    setCurrentViewController(target, animated);
}

// The outgoing view's slide tells the controller when it starts; both
// slides count down to the finishing step, whether they ran to the end or
// were cut short (a layer that goes away mid-way reports a stop too).
class OVNavigationController::SlideDelegate : public plat::AnimationDelegate {
public:
    SlideDelegate(std::weak_ptr<plat::View> container, std::shared_ptr<int> counter, std::function<void()> finish,
                  bool startsIncoming)
        : container_(std::move(container)), counter_(std::move(counter)), finish_(std::move(finish)),
          startsIncoming_(startsIncoming) {}
    void animationDidStart(plat::Animation&) override {
        auto container = container_.lock();
        if (!startsIncoming_ || !container || container->subviews().empty()) return;
        const auto& top = container->subviews().back();
        if (top->layer()) top->layer()->setOpacity(1);
    }
    void animationDidStop(plat::Animation&, bool) override {
        if (done_) return;
        done_ = true;
        if (--*counter_ == 0 && finish_) {
            auto finish = std::move(finish_);
            finish();
        }
    }

private:
    std::weak_ptr<plat::View> container_;
    std::shared_ptr<int> counter_;
    std::function<void()> finish_;
    bool startsIncoming_;
    bool done_ = false;
};

namespace {
std::shared_ptr<plat::BasicAnimation> basic(const std::string& key, plat::AnimationValue from, plat::AnimationValue to,
                                            double duration, plat::TimingFunction timing) {
    auto a = plat::BasicAnimation::make(key);
    a->setFromValue(std::move(from));
    a->setToValue(std::move(to));
    a->setDuration(duration);
    a->setTimingFunction(timing);
    a->setRemovedOnCompletion(true);
    return a;
}
}  // namespace

// A half-typed search on the screen going away must not keep the window's
// keys: only the kit's own search field counts, not screens' subclasses of it.
void OVNavigationController::endSearchEditing(const OVViewControllerPtr& outgoing) {
    if (!outgoing || !outgoing->isViewLoaded()) return;
    for (plat::View* found : HackUtils::findElementsByClass("OVSearchTextField", outgoing->view().get()))
        static_cast<OVSearchTextField*>(found)->endEditing();
}

// The incoming screen takes the keys, unless its viewDidAppear gave them to
// one of its own views (a conversation's composer): taken from there, the
// keys the user typed next went nowhere.
void OVNavigationController::focusIncoming(const OVViewControllerPtr& incoming) {
    const std::shared_ptr<plat::View> incomingView = incoming->view();
    plat::Window* window = incomingView->window();
    if (!window) return;
    const auto* holder = dynamic_cast<const plat::View*>(window->firstResponder());
    if (holder && holder->isDescendantOf(incomingView.get())) return;
    window->makeFirstResponder(incoming.get());
}

void OVNavigationController::setCurrentViewController(const OVViewControllerPtr& incoming, bool animated) {
    if (locked_) {
        LUM_LOG_ERROR("Navigtion Controller is locked");
        return;
    }
    if (!incoming) return;
    if (bar_->isHidden() != incoming->isNavigationBarHidden()) bar_->setHidden(incoming->isNavigationBarHidden());
    OVViewControllerPtr outgoing = current_;
    endSearchEditing(outgoing);
    std::shared_ptr<plat::View> oldView = outgoing ? std::shared_ptr<plat::View>(outgoing->view()) : nullptr;
    std::shared_ptr<plat::View> newView = incoming->view();
    if (oldView == newView) {
        outgoing->viewWillDisappear(false);
        incoming->viewWillAppear(false);
        outgoing->viewDidDisappear(false);
        incoming->viewDidAppear(false);
        focusIncoming(incoming);
        return;
    }
    current_ = incoming;
    newView->setAutoresizingMask(WidthSizable | HeightSizable);
    bool animate = animated && newView;
    bar_->setLeftView(incoming->leftNavigationBarView(), false);
    bar_->setCenterView(incoming->centerNavigationBarView(), false);
    bar_->setRightView(incoming->rightNavigationBarView(), false);
    if (!newView->wantsLayer()) {
        newView->setWantsLayer(true);
        disableActions(*newView->layer());
    }
    LUM_LOG_DEBUG("navigation controller isAnimate = %s", animate ? "YES" : "NO");
    plat::Size size = view()->bounds().size;
    newView->setFrameSize({size.width, incoming->isNavigationBarHidden() ? size.height : size.height - kBarHeight});

    if (!animate) {
        if (oldView) oldView->removeFromSuperview();
        newView->removeFromSuperview();
        newView->layer()->setOpacity(1);
        newView->setHidden(false);
        if (outgoing) outgoing->viewWillDisappear(false);
        incoming->viewWillAppear(false);
        container_->addSubview(newView);
        if (outgoing) outgoing->viewDidDisappear(false);
        incoming->viewDidAppear(false);
        focusIncoming(incoming);
        return;
    }

    locked_ = true;
    if (oldView) {
        if (!oldView->wantsLayer()) oldView->setWantsLayer(true);
        oldView->layer()->setOpacity(1);
    }
    newView->layer()->setOpacity(0);
    newView->setHidden(false);
    container_->addSubview(newView);
    if (outgoing) outgoing->viewWillDisappear(false);
    incoming->viewWillAppear(false);

    double width = container_->bounds().width();
    double third = plat::roundPoint(width / 3);
    double oldTarget = 0, newStart = 0;
    plat::TimingFunction timing = plat::TimingFunction::EaseInEaseOut;
    if (animationStyle_ == kAnimationPush) {
        oldTarget = -width;
        newStart = third;
    } else if (animationStyle_ == kAnimationBack) {
        oldTarget = width;
        newStart = -third;
    } else {
        timing = plat::TimingFunction::Default;
    }

    auto counter = std::make_shared<int>(2);
    std::weak_ptr<OVViewController> weakSelf = weak_from_this();
    auto finish = [weakSelf, outgoing, incoming] {
        auto self = std::static_pointer_cast<OVNavigationController>(weakSelf.lock());
        if (!self) return;
        self->finishTransition(outgoing, incoming);
    };
    if (oldView) {
        plat::Point from = oldView->frame().origin;
        auto slide = basic("position", from, plat::Point{oldTarget, from.y}, kDuration, timing);
        slide->setDelegate(std::make_shared<SlideDelegate>(container_, counter, finish, true));
        oldView->layer()->addAnimation(slide, "position");
        oldView->layer()->addAnimation(basic("opacity", 0.5, 0.0, kDuration / 2, timing), "opacity");
    } else {
        // Nothing slides out: the count waits for the incoming slide alone.
        --*counter;
    }
    newView->layer()->addAnimation(basic("opacity", 0.0, 1.0, kDuration, timing), "opacity");
    auto slideIn = basic("position", plat::Point{newStart, 0}, plat::Point{0, 0}, kDuration, timing);
    slideIn->setDelegate(std::make_shared<SlideDelegate>(container_, counter, finish, false));
    newView->layer()->addAnimation(slideIn, "position");
}

void OVNavigationController::finishTransition(const OVViewControllerPtr& outgoing, const OVViewControllerPtr& incoming) {
    std::shared_ptr<plat::View> oldView = outgoing ? std::shared_ptr<plat::View>(outgoing->view()) : nullptr;
    std::shared_ptr<plat::View> newView = incoming->view();
    if (newView->layer()) newView->layer()->setOpacity(1);
    if (oldView) {
        oldView->setHidden(true);
        oldView->setFrameOrigin({0, 0});
    }
    newView->setFrameOrigin({0, 0});
    if (oldView && oldView->superview() == container_.get()) oldView->removeFromSuperview();
    if (outgoing) outgoing->viewDidDisappear(false);
    incoming->viewDidAppear(false);
    locked_ = false;
}

}  // namespace lumoro
