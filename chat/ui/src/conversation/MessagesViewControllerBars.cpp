// The two views that slide in over the top of the list: the information
// bar (40 points) and the connection banner (20 points, which wins: the
// bar waits behind it and comes back when it leaves). The banner shows
// what the calls started here set, and what the phone's connection is
// doing while it is down. Each move gives the
// list the height left under what is shown, the open search bar included.
// Sizes slide over 0.3 s; origins and the banner's alpha are set at once.

#include "chat/engine/DialogExtensions.h"
#include "chat/ui/conversation/ConnectionStateSource.h"
#include "chat/ui/conversation/ConnectionStatusViewControllerView.h"
#include "chat/ui/conversation/MessagesTopInfoView.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "platform/core/Log.h"
#include "schema/Schema.h"
#include "schema/local/TL_conversation.h"
#include "uikit/text/ViewFrameAnimation.h"

namespace lumoro {

namespace {

constexpr double kBarSlideSeconds = 0.3;
constexpr double kBannerStripHeight = 20;

// Hands the banner's show and hide to the screen, without keeping it alive.
class BannerHost : public ConnectionStatusHost {
public:
    explicit BannerHost(std::weak_ptr<MessagesViewController> screen) : screen_(std::move(screen)) {}
    void showConnectionController(bool animated) override {
        if (auto screen = screen_.lock()) screen->showConnectionController(animated);
    }
    void hideConnectionController(bool animated) override {
        if (auto screen = screen_.lock()) screen->hideConnectionController(animated);
    }

private:
    std::weak_ptr<MessagesViewController> screen_;
};

}  // namespace

std::shared_ptr<MessagesTopInfoView> MessagesViewController::messagesTopInfoView() const {
    return std::dynamic_pointer_cast<MessagesTopInfoView>(topInfoView_);
}

std::shared_ptr<ConnectionStatusViewControllerView> MessagesViewController::banner() const {
    return std::dynamic_pointer_cast<ConnectionStatusViewControllerView>(connectionController_);
}

void MessagesViewController::buildTopBars(unsigned barMask) {
    const plat::Rect b = view()->bounds();
    auto self = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    auto bar = OVView::make<MessagesTopInfoView>(plat::Rect{{0, b.height()}, {b.width(), MessagesTopInfoView::kHeight}});
    bar->setAutoresizingMask(barMask);
    bar->setController(self);
    topInfoView_ = bar;
    view()->addSubview(bar);
    bannerHost_ = std::make_shared<BannerHost>(self);
    auto banner = OVView::make<ConnectionStatusViewControllerView>(plat::Rect{});
    banner->setAutoresizingMask(barMask);
    banner->setController(bannerHost_.get());
    connectionController_ = banner;
    view()->addSubview(banner);
    // A new banner says "connecting" from the start. It asked to be shown
    // before it had a host, so it stands as a strip over the top of the list,
    // which keeps its height until a host's show or hide slides the bars.
    banner->setFrame({{0, b.height() - kBannerStripHeight}, {b.width(), kBannerStripHeight}});
    watchConnection();
}

void MessagesViewController::watchConnection() {
    const std::shared_ptr<ConnectionStateSource> source = links_.connection;
    if (!source) return;
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    connectionWatch_ = source->watch([weak, source] {
        if (auto screen = weak.lock()) screen->showConnectionState(source->bannerState());
    });
    showConnectionState(source->bannerState());
}

void MessagesViewController::showConnectionState(int32_t state) {
    const int32_t before = connectionState_;
    connectionState_ = state;
    auto shown = banner();
    if (!shown) return;
    using Banner = ConnectionStatusViewControllerView;
    const bool inCall = callsBarBelongsHere();
    if (state != Banner::Connected) {
        shown->setState(state);
    } else if (inCall) {
        // Back online during a call: its bar again, not "connected".
        if (shown->state() != callBannerState_) shown->setState(callBannerState_);
    } else if (before != Banner::Connected &&
               (shown->state() == Banner::Connecting || shown->state() == Banner::WaitingNetwork)) {
        shown->setState(Banner::Connected);
    }
}

void MessagesViewController::setBannerState(int32_t state) {
    // What the call screens want shown, kept for when the phone comes back
    // online (a registration's moment offline must not take a call's bar)
    // and for when the call's conversation is opened again.
    callBannerState_ = state;
    callBannerConversation_ = dialog_ ? cacheKey(*dialog_) : std::string();
    showBannerState(state);
}

bool MessagesViewController::callsBarBelongsHere() const {
    using Banner = ConnectionStatusViewControllerView;
    const bool inCall = callBannerState_ == Banner::VoiceChat || callBannerState_ == Banner::VideoChat;
    return inCall && dialog_ && cacheKey(*dialog_) == callBannerConversation_;
}

void MessagesViewController::showBannerForOpening() {
    showBannerState(callsBarBelongsHere() ? callBannerState_ : ConnectionStatusViewControllerView::Connected);
}

void MessagesViewController::showBannerState(int32_t state) {
    using Banner = ConnectionStatusViewControllerView;
    auto shown = banner();
    if (!shown) {
        LUM_LOG_INFO("connection banner state %d", state);
        return;
    }
    const bool down = connectionState_ != Banner::Connected;
    if (down && (state == Banner::Connected || state == Banner::Updated)) state = connectionState_;
    shown->setState(state);
}

void MessagesViewController::openTopBars() {
    if (auto bar = messagesTopInfoView()) bar->setConversation(dialog_ && dialog_->wType == 0 ? dialog_ : nullptr);
}

double MessagesViewController::listHeightUnder(double barHeight) {
    const bool searching = searchMessagesView_ && !searchMessagesView_->isHidden();
    const double height = view()->bounds().height() - lastBottomOffsetY_ - (searching ? SearchMessagesView::kHeight : barHeight);
    return std::max(0.0, height);
}

void MessagesViewController::slideBars(bool animated, const std::function<void()>& origins, double barHeight,
                                       std::function<void()> completion) {
    auto scroll = scrollView();
    const plat::Size listSize{scroll->frame().width(), listHeightUnder(barHeight)};
    if (!animated) {
        origins();
        scroll->setFrameSize(listSize);
        if (completion) completion();
        return;
    }
    ViewFrameAnimation::runAnimationGroup(
        kBarSlideSeconds, plat::TimingFunction::Default,
        [&] {
            origins();
            ViewFrameAnimation::setFrameSize(*scroll, listSize);
        },
        std::move(completion));
}

void MessagesViewController::showTopInfoView(bool animated) {
    if (!connectionController_->isHidden()) return;
    const plat::Rect b = view()->bounds();
    auto bar = topInfoView_;
    const plat::Rect place{{0, b.height() - MessagesTopInfoView::kHeight}, {b.width(), MessagesTopInfoView::kHeight}};
    slideBars(animated, [&] {
        bar->setFrame(place);
        bar->setNeedsDisplay(true);
    }, MessagesTopInfoView::kHeight, nullptr);
    const plat::Rect inWindow = view()->convertRectTo(place, nullptr);
    LUM_LOG_INFO("the information bar is shown at (%g, %g, %g, %g) of the window", inWindow.minX(), inWindow.minY(),
                 inWindow.width(), inWindow.height());
}

void MessagesViewController::hideTopInfoView(bool animated) {
    if (!connectionController_->isHidden()) return;
    const double height = view()->bounds().height();
    auto bar = topInfoView_;
    slideBars(animated, [&] {
        bar->setFrameOrigin({0, height});
        bar->setNeedsDisplay(true);
    }, 0, nullptr);
}

void MessagesViewController::showConnectionController(bool animated) {
    LUM_LOG_INFO("the connection banner comes in over the list");
    ++bannerMoves_;
    hideTopInfoView(false);
    auto shown = connectionController_;
    shown->setAlphaValue(0);
    shown->setHidden(false);
    const plat::Rect b = view()->bounds();
    slideBars(animated, [&] {
        shown->setFrame({{0, b.height() - kBannerStripHeight}, {b.width(), kBannerStripHeight}});
        shown->setAlphaValue(1);
    }, kBannerStripHeight, nullptr);
}

void MessagesViewController::hideConnectionController(bool animated) {
    LUM_LOG_INFO("the connection banner leaves the list");
    auto shown = connectionController_;
    shown->setAlphaValue(1);
    shown->setHidden(false);
    const double height = view()->bounds().height();
    std::weak_ptr<MessagesViewController> weak = std::static_pointer_cast<MessagesViewController>(shared_from_this());
    const uint64_t move = ++bannerMoves_;
    slideBars(animated, [&] {
        shown->setFrameOrigin({0, height});
        shown->setAlphaValue(0);
    }, 0, [weak, animated, move] {
        auto self = weak.lock();
        // Shown again while it slid out (a call placed just after an opening): it stays.
        if (!self || self->bannerMoves_ != move) return;
        self->connectionController_->setHidden(true);
        auto bar = self->messagesTopInfoView();
        if (bar && bar->isShown()) self->showTopInfoView(animated);
    });
}

}  // namespace lumoro
