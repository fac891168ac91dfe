// The connection-status banner on a clock the test advances: the state
// sequences, the dots every 0.35 s, the hide checks one second after the
// connected and updated states, and a repeated state changing nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#include "chat/ui/conversation/ConnectionStatusViewControllerView.h"
#include "foundation/BundleStringTable.h"
#include "platform/ui/Window.h"
#include "uikit/text/OVTextField.h"
#include "uitest/UiTestEnvironment.h"

namespace {

// Drives the banner with a clock moved by hand and a host that only records calls, so waits of a
// second cost no real time. The fixture hands the clock to the banner, which registers its dots'
// ticker and its delayed hide checks there. A test sets a state, calls advance(), then reads the
// banner's text, state and colour and the host's recorded calls. Drawing and main-queue delivery
// do not follow that clock, so the tests that depend on them pump real events. The folder made
// here receives the picture the drawing test writes.
std::filesystem::path bannerScreenshotFolder() {
    const std::filesystem::path folder = std::filesystem::path(LUMORO_BINARY_DIR) / "tests/chat_ui/screens";
    std::filesystem::create_directories(folder);
    return folder;
}

using Banner = lumoro::ConnectionStatusViewControllerView;

// Time that moves only when the test says so.
class ManualClock : public lumoro::ConnectionStatusClock {
public:
    // The returned handle owns nothing: it wraps the clock's own address, and its deleter erases
    // the ticker. Dropping the last copy therefore stops the ticking, and the clock must outlive
    // every handle.
    Ticker repeatEvery(double seconds, std::function<void()> tick) override {
        const uint64_t id = ++lastId_;
        tickers_[id] = {now_ + seconds, seconds, std::move(tick)};
        return std::shared_ptr<void>(static_cast<void*>(this), [this, id](void*) { tickers_.erase(id); });
    }
    void after(double seconds, std::function<void()> callback) override {
        delayed_.push_back({now_ + seconds, std::move(callback)});
    }
    // Runs everything due up to now + seconds, in time order.
    void advance(double seconds) {
        // Each pass finds the earliest due time, moves now_ there and runs one callback, then
        // searches again, because a callback may add or remove work. The starting value end + 1
        // means nothing is due.
        const double end = now_ + seconds;
        for (;;) {
            double next = end + 1;
            for (const auto& [id, t] : tickers_) next = std::min(next, t.due);
            for (const auto& d : delayed_) next = std::min(next, d.due);
            // The 1e-9 allowance absorbs rounding, so a tick due at the sum of several 0.35 steps
            // still counts as due when the test advances by the same steps.
            if (next > end + 1e-9) break;
            now_ = next;
            // Delayed callbacks go before ticks due at the same moment. The entry is moved out and
            // erased before the call, since the callback may push into delayed_ and invalidate the
            // iterator; the goto leaves the loop for the same reason.
            for (auto it = delayed_.begin(); it != delayed_.end(); ++it) {
                if (it->due > now_ + 1e-9) continue;
                auto callback = std::move(it->callback);
                delayed_.erase(it);
                callback();
                goto again;
            }
            for (auto& [id, t] : tickers_) {
                if (t.due > now_ + 1e-9) continue;
                // The next due time is set before the tick runs, and the function is copied,
                // because a tick may drop its own handle and so erase this map entry while it is
                // still running.
                t.due += t.every;
                auto tick = t.tick;
                tick();
                break;
            }
        again:;
        }
        now_ = end;
    }
    size_t pendingChecks() const { return delayed_.size(); }
    size_t runningTickers() const { return tickers_.size(); }

private:
    struct Ticking {
        double due;
        double every;
        std::function<void()> tick;
    };
    struct Delayed {
        double due;
        std::function<void()> callback;
    };
    double now_ = 0;
    uint64_t lastId_ = 0;
    std::map<uint64_t, Ticking> tickers_;
    std::vector<Delayed> delayed_;
};

// Keeps show and hide requests in order as text, with the animated flag in the words, so a whole
// sequence compares as one vector. It does not itself hide the banner.
class RecordingHost : public lumoro::ConnectionStatusHost {
public:
    std::vector<std::string> calls;
    void showConnectionController(bool animated) override { calls.push_back(animated ? "show animated" : "show"); }
    void hideConnectionController(bool animated) override { calls.push_back(animated ? "hide animated" : "hide"); }
};

class ConnectionStatusBannerTest : public ::testing::Test {
protected:
    // StateSequences also calls this by hand for each case, so it must cope with a banner left
    // from before. The clock is not reset: a new banner's waits count from the current time.
    void SetUp() override {
        lumoro::BundleStringTable::installFromBundle();
        if (banner) banner->removeFromSuperview();  // a case's earlier banner goes with its checks
        banner = lumoro::OVView::make<Banner>(plat::Rect(0, 0, 400, 24), clock);
        banner->setController(&host);
        // The dots run only while the banner can be seen.
        shownIn.contentView()->addSubview(banner);
        shownIn.makeKeyAndOrderFront();
    }

    std::string text() const { return banner->field()->stringValue(); }
    static std::string base(int state) { return lumoro::LocalizedStringTable::lookup(Banner::textKeyForState(state)); }

    // The clock and host are declared before the banner so that they are destroyed after it; the
    // banner's ticker handle reaches back into the clock.
    ManualClock clock;
    RecordingHost host;
    plat::Window shownIn{plat::Rect(0, 0, 400, 24)};
    std::shared_ptr<Banner> banner;
};

// Out of sight the dots' ticker stops, and the banner's next drawing starts
// it again: a banner of a screen not shown once woke the main thread every
// 0.35 s for as long as the program ran.
TEST_F(ConnectionStatusBannerTest, TheDotsStopOutOfSightAndGoOnWhenDrawn) {
    clock.advance(0.35);
    EXPECT_EQ(text(), "Connecting.");
    shownIn.orderOut();
    clock.advance(0.35);
    EXPECT_EQ(clock.runningTickers(), 0u);
    EXPECT_EQ(text(), "Connecting.");
    EXPECT_TRUE(banner->isAnimating()) << "still in progress";
    // Four more steps would have added dots had the ticker merely been paused between two of them.
    clock.advance(0.35 * 4);
    EXPECT_EQ(text(), "Connecting.");
    shownIn.makeKeyAndOrderFront();
    ASSERT_TRUE(uitest::pumpUntil([&] { return clock.runningTickers() == 1; }, 5)) << "drawn again, the dots go on";
    clock.advance(0.35);
    EXPECT_EQ(text(), "Connecting..");
}

TEST_F(ConnectionStatusBannerTest, ANewBannerConnectsWithDotsEveryStep) {
    EXPECT_EQ(banner->state(), Banner::Connecting);
    EXPECT_TRUE(banner->isShown());
    EXPECT_TRUE(banner->isAnimating());
    EXPECT_EQ(text(), "Connecting");
    const char* steps[] = {"Connecting.", "Connecting..", "Connecting...", "Connecting.", "Connecting.."};
    // Starting at 0.34 keeps each later check 0.01 s short of the next tick: the first 0.35 step
    // reaches 0.69 and passes only the tick at 0.35, the second reaches 1.04 and passes only the
    // one at 0.70.
    clock.advance(0.34);
    EXPECT_EQ(text(), "Connecting");
    for (const char* step : steps) {
        clock.advance(0.35);
        EXPECT_EQ(text(), step);
    }
}

TEST_F(ConnectionStatusBannerTest, StateSequences) {
    struct Step {
        int state;
        double wait;  // seconds after setting it
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int finalState;
        bool shown;
        bool dots;
        std::vector<std::string> hostCalls;
    };
    // Each pair is a raw state number and the wait after it. In the updated-then-connected case
    // the checks fall due at 1.0 and 1.4 s, and the case ends at 2.4 s, so both have had their
    // chance to hide the banner.
    const Case cases[] = {
        {"voice call: updating then in a voice chat", {{3, 0.1}, {5, 0.2}}, 5, true, true, {}},
        {"video call", {{3, 0}, {6, 0.1}}, 6, true, true, {}},
        {"connected hides one second later", {{1, 0.99}}, 1, true, false, {}},
        {"connected, then hidden", {{1, 1.0}}, 1, false, false, {"hide animated"}},
        {"connected, then connecting again before the check", {{1, 0.5}, {0, 1.0}}, 0, true, true, {}},
        {"updated while shown hides", {{4, 1.0}}, 4, false, false, {"hide animated"}},
        {"updated while hidden changes the look and is not shown", {{1, 1.0}, {4, 1.2}}, 4, false, false,
         {"hide animated"}},
        {"updated then connected within a second: neither check hides", {{4, 0.4}, {1, 2.0}}, 1, true, false, {}},
        {"waiting for the network", {{2, 0.7}}, 2, true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const Step& step : c.steps) {
            banner->setState(step.state);
            clock.advance(step.wait);
        }
        EXPECT_EQ(banner->state(), c.finalState);
        EXPECT_EQ(banner->isShown(), c.shown);
        EXPECT_EQ(banner->isAnimating(), c.dots);
        EXPECT_EQ(host.calls, c.hostCalls);
        const plat::Color expected = Banner::colorForState(c.finalState);
        ASSERT_TRUE(banner->backgroundColor());
        EXPECT_EQ(banner->backgroundColor()->red, expected.red);
        EXPECT_EQ(banner->backgroundColor()->green, expected.green);
        // Only the beginning is compared, since the dots may have added to the text by now.
        EXPECT_EQ(text().rfind(base(c.finalState), 0), 0u) << text();
        // The host is shared by the cases, so its record is emptied here or the next case would
        // see these calls too.
        host.calls.clear();
    }
}

TEST_F(ConnectionStatusBannerTest, VoiceCallIsRedAndRepeatedStatesChangeNothing) {
    banner->setState(3);
    banner->setState(5);
    EXPECT_EQ(text(), "In a Voice Chat");
    EXPECT_EQ(banner->backgroundColor()->red, 1.0);
    EXPECT_EQ(banner->backgroundColor()->green, 0.0);
    clock.advance(0.35 * 2);
    EXPECT_EQ(text(), "In a Voice Chat..");

    // The same state again: no text reset, no new check.
    banner->setState(5);
    EXPECT_EQ(text(), "In a Voice Chat..");
    banner->setState(1);
    // Counted after the first change to connected, so an equal count later shows that the repeat
    // scheduled no second hide check.
    const size_t checks = clock.pendingChecks();
    banner->setState(1);
    EXPECT_EQ(clock.pendingChecks(), checks);
    EXPECT_EQ(clock.runningTickers(), 0u);
}

TEST_F(ConnectionStatusBannerTest, TextEndingInThreeDotsLosesThemOnTheFirstTick) {
    banner->setString("Syncing...", true);
    clock.advance(0.35);
    EXPECT_EQ(text(), "Syncing.");
}

TEST_F(ConnectionStatusBannerTest, AStateFromAnotherThreadLandsOnTheMainQueue) {
    std::thread worker([&] { banner->setState(2); });
    worker.join();
    // Still the old state: the worker has finished, but the main queue has not been pumped since,
    // so the change is waiting there.
    EXPECT_EQ(banner->state(), Banner::Connecting);
    ASSERT_TRUE(uitest::pumpUntil([&] { return banner->state() == Banner::WaitingNetwork; }, 2));
    EXPECT_EQ(text(), "Waiting for network");
    banner->setState(9);  // no such state
    uitest::pumpFor(0.02);
    EXPECT_EQ(banner->state(), Banner::WaitingNetwork);
}

TEST_F(ConnectionStatusBannerTest, DrawnInAWindow) {
    plat::Window window({100, 100, 400, 60});
    window.contentView()->addSubview(banner);
    banner->setState(5);
    window.makeKeyAndOrderFront();
    uitest::pumpFor(0.05);
    window.snapshot()->writePNG(bannerScreenshotFolder() / "connection-banner-voice.png");
    // The text stays centred when the host resizes the banner.
    banner->setFrame({0, 0, 300, 24});
    // The new width is 300, so a centred field has its middle at 150; one point of rounding is
    // allowed.
    const plat::Rect field = banner->field()->frame();
    EXPECT_NEAR(field.midX(), 150, 1);
}

}  // namespace
