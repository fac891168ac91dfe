// The GIF player on real files made by ImageMagick: frame order and pace,
// pause and stop, frames that are not decoded yet, and damaged files.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "ImageFixtures.h"
#include "uikit/images/SVModernAnimatedImagePlayer.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// Plays small generated GIFs and a scripted frame source while the tests pump the event loop, then
// judges playback from the log of frames handed over. A play() call delivers the first available
// frame synchronously, and later frames need the loop to run, so tests pump before expecting more.
// The fixture's callback stores a colour index, which identifies the frame, together with its
// arrival time. Timing is checked against lower bounds, since a busy machine can delay a frame but
// not hurry it.
struct Shown {
    int color;
    Clock::time_point at;
};

class PlayerTest : public ::testing::Test {
protected:
    std::shared_ptr<SVModernAnimatedImagePlayer> playerFor(const std::filesystem::path& path) {
        auto player = SVModernAnimatedImagePlayer::initWithSize({8, 8}, path);
        // The callback holds a bare pointer to the fixture. That works because the tests keep
        // their players in local variables, which are gone before the fixture is.
        player->setFrameReady([this](const plat::ImagePtr& frame) {
            shown.push_back({uikit_test::frameColorIndex(frame), Clock::now()});
        });
        return player;
    }
    static double seconds(Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    }
    std::vector<int> colors() const {
        std::vector<int> out;
        for (auto& s : shown) out.push_back(s.color);
        return out;
    }

    testsupport::TempDir dir;
    std::vector<Shown> shown;
};

// Frames that come ready only after a number of asks.
class SlowSource : public SVAnimatedFrameSource {
public:
    explicit SlowSource(int notReadyAsks) : notReady_(notReadyAsks) {}
    plat::ImagePtr frameAtIndex(size_t index) override {
        // Logged before the readiness check, so refused asks are counted as well.
        asks.push_back({index, Clock::now()});
        // With a start value of 3, asks one to three see 3, 2 and 1 and get null; the fourth sees
        // 0 and gets the image.
        if (notReady_-- > 0) return nullptr;
        return plat::Image::filled({4, 4}, plat::Color::rgb(1, 0, 0));
    }
    std::vector<double> delays() const override { return {0.5, 0.5}; }
    std::vector<std::pair<size_t, Clock::time_point>> asks;

private:
    int notReady_;
};

}  // namespace

TEST_F(PlayerTest, PlaysTheFramesInOrderAtThePaceOfTheirDelays) {
    auto player = playerFor(uikit_test::makeThreeFrameGif(dir / "three.gif", 10, 20, 30));
    const auto started = Clock::now();
    player->play();
    ASSERT_TRUE(player->isPlaying());
    ASSERT_EQ(colors(), std::vector<int>{0}) << "the first frame comes at once";
    ASSERT_TRUE(uitest::pumpUntil([&] { return shown.size() >= 5; }, 5.0));
    EXPECT_EQ(colors(), (std::vector<int>{0, 1, 2, 0, 1}));
    // Each wait is the delay of the frame that comes next, and each timer is
    // set when the one before fires. Timers never fire early, so frame n comes
    // no sooner than the sum of the waits before it after play(): these bounds
    // hold on any machine. (The gap between two frames shown does not: a frame
    // handed on late shortens the gap to the next.)
    const double slack = 0.01;
    // GIF delays are in hundredths of a second, so the frames carry 0.1, 0.2 and 0.3. Waiting for
    // the delay of the coming frame gives 0.2 for frame 1, 0.5 for frame 2, 0.6 for frame 0 again
    // and 0.8 for frame 1. The first frame has no wait, hence the n - 1 index.
    const double due[] = {0.2, 0.5, 0.6, 0.8};
    for (size_t n = 1; n < 5; ++n) EXPECT_GE(seconds(started, shown[n].at), due[n - 1] - slack) << "frame " << n;
}

TEST_F(PlayerTest, PauseThenPlayResumesAndStopThenPlayRestarts) {
    auto player = playerFor(uikit_test::makeThreeFrameGif(dir / "three.gif", 5, 5, 5));
    player->play();
    ASSERT_TRUE(uitest::pumpUntil([&] { return shown.size() >= 2; }));
    player->pause();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->hasPendingPoll());
    size_t before = shown.size();
    // currentFrame() is the index to be shown next, not the one on display: after frames 0 and 1
    // it is 2.
    int64_t next = player->currentFrame();
    // Four times the 0.05 second delay, so a timer that survived the pause would show up as an
    // extra frame.
    uitest::pumpFor(0.2);
    EXPECT_EQ(shown.size(), before) << "a paused player shows nothing";
    EXPECT_EQ(player->currentFrame(), next);

    player->play();
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back().color, int(next)) << "play resumes with the next frame";

    player->stop();
    EXPECT_EQ(player->currentFrame(), 0);
    EXPECT_FALSE(player->hasPendingPoll());
    player->play();
    EXPECT_EQ(shown.back().color, 0) << "after stop, play starts again at the first frame";
    player->stop();
}

TEST_F(PlayerTest, ACallbackThatPausesThePlayerEndsThePlayback) {
    auto player = playerFor(uikit_test::makeThreeFrameGif(dir / "three.gif", 2, 2, 2));
    // Captured raw because the player stores the callback: a shared pointer inside it would make
    // the player own itself and never be freed.
    auto* raw = player.get();
    player->setFrameReady([&, raw](const plat::ImagePtr& frame) {
        shown.push_back({uikit_test::frameColorIndex(frame), Clock::now()});
        // The pause comes from inside the player's own delivery, so the player must notice it once
        // the callback returns and not set the next timer.
        if (shown.size() == 2) raw->pause();
    });
    player->play();
    uitest::pumpFor(0.3);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_FALSE(player->hasPendingPoll());
}

TEST_F(PlayerTest, AFrameNotDecodedYetIsAskedForAgainWithoutMoving) {
    auto source = std::make_shared<SlowSource>(3);
    auto player = SVModernAnimatedImagePlayer::initWithSource(source);
    int frames = 0;
    player->setFrameReady([&](const plat::ImagePtr&) { ++frames; });
    player->play();
    ASSERT_TRUE(uitest::pumpUntil([&] { return frames == 1; }));
    // Three refusals and one success make four asks, all for index 0. The next frame is 0.5
    // seconds away, so its ask hasn't been logged yet.
    ASSERT_EQ(source->asks.size(), 4u);
    for (auto& ask : source->asks) EXPECT_EQ(ask.first, 0u);
    for (size_t i = 1; i < source->asks.size(); ++i)
        EXPECT_GE(seconds(source->asks[i - 1].second, source->asks[i].second),
                  SVModernAnimatedImagePlayer::kNotDecodedRetryInterval - 0.005);
    // The position moves on only when a frame has been delivered, not when one was asked for.
    EXPECT_EQ(player->currentFrame(), 1);
    player->stop();
}

TEST_F(PlayerTest, TruncatedGarbageOrMissingFilesGiveNoFramesAndNoPoll) {
    std::string good = uikit_test::readBytes(uikit_test::makeThreeFrameGif(dir / "good.gif"));
    uikit_test::writeBytes(dir / "truncated.gif", good.substr(0, good.size() / 2));
    uikit_test::writeBytes(dir / "garbage.gif", std::string(4096, '\x37'));
    for (const char* name : {"truncated.gif", "garbage.gif", "missing.gif"}) {
        auto player = playerFor(dir / name);
        player->play();
        // isPlaying() says that play() was called, not that there is anything to show. With no
        // frames no timer is set, so an unusable file doesn't keep the event loop busy.
        EXPECT_TRUE(player->isPlaying()) << name;
        EXPECT_FALSE(player->hasPendingPoll()) << name;
    }
    uitest::pumpFor(0.1);
    EXPECT_TRUE(shown.empty());
}

TEST_F(PlayerTest, APlayerCanGoAwayWithAPollPending) {
    auto player = playerFor(uikit_test::makeThreeFrameGif(dir / "three.gif", 3, 3, 3));
    player->play();
    // Drops the test's reference while the timer for the second frame is outstanding. Pumping for
    // five delays of 0.03 seconds must leave just the frame that play() delivered.
    player.reset();
    uitest::pumpFor(0.15);
    EXPECT_EQ(shown.size(), 1u);
}
