// A registration event to the connection-status banner's repaint: the
// state set from a thread of its own (as the SIP stack's worker would set
// it), the banner's new look drawn on the main queue. Beside it, in the same
// run, the same hop for a plain view of the banner's size asked to redraw.
// Median of 100 of each.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "chat/ui/conversation/ConnectionStatusViewControllerView.h"
#include "benchsupport/Report.h"
#include "foundation/BundleStringTable.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSamples = 100;
constexpr double kFrameMs = 1000.0 / 60.0;

template <typename Base>
class Timed : public Base {
public:
    using Base::Base;
    Clock::time_point drawnAt;
    uint64_t draws = 0;
    void drawRect(const plat::Rect& dirty) override {
        Base::drawRect(dirty);
        drawnAt = Clock::now();
        ++draws;
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `raise` on a thread of its own and waits on the main loop until the
// view has drawn once more; answers the milliseconds in between.
template <typename View>
double sample(plat::Application& app, View& view, const std::function<void()>& raise) {
    const uint64_t before = view.draws;
    Clock::time_point raisedAt;
    std::thread worker([&] {
        raisedAt = Clock::now();
        raise();
    });
    worker.join();
    app.runUntil([&] { return view.draws > before; }, 2);
    return std::chrono::duration<double, std::milli>(view.drawnAt - raisedAt).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plat::Application app(argc, argv);
    lumoro::BundleStringTable::installFromBundle();

    plat::Window window({100, 100, 400, 80});
    auto banner = lumoro::OVView::make<Timed<lumoro::ConnectionStatusViewControllerView>>(plat::Rect(0, 56, 400, 24));
    auto plain = lumoro::OVView::make<Timed<lumoro::OVView>>(plat::Rect(0, 0, 400, 24));
    plain->setBackgroundColor(plat::Color::rgb255(232, 188, 93));
    window.contentView()->addSubview(banner);
    window.contentView()->addSubview(plain);
    window.makeKeyAndOrderFront();
    app.runFor(0.2);

    std::vector<double> bannerMs, plainMs;
    for (int i = 0; i < kSamples; ++i) {
        // Registering and the network gone, in turn: every event is a change.
        const int32_t state = i % 2 ? lumoro::ConnectionStatusViewControllerView::Connecting
                                    : lumoro::ConnectionStatusViewControllerView::WaitingNetwork;
        bannerMs.push_back(sample(app, *banner, [&] { banner->setState(state); }));
        plainMs.push_back(sample(app, *plain, [&] { plat::dispatchMain([&] { plain->setNeedsDisplay(true); }); }));
    }
    benchsupport::report({"chat.registration_to_banner_repaint", median(bannerMs), "ms", median(plainMs),
                          "a plain view of the banner's size redrawn after the same hop",
                          benchsupport::valueAtMost(1 + kFrameMs)});
    return 0;
}
