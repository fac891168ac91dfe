// The round progress view: the entry rules, the timed steps towards the
// target (driven one tick at a time through a hand-run stage queue), the
// end of the animation, and the drawn ring.

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "Pixels.h"
#include "platform/core/DispatchQueue.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"
#include "uikit/controls/OVButton.h"
#include "uikit/animation/CAProgressLayer.h"
#include "uikit/animation/OVCircleLayer.h"
#include "uikit/animation/OVCircularProgress.h"
#include "uikit/animation/StageQueue.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::Rect;

namespace {

// A stage queue whose tasks wait until the test runs them, one tick at a time.
class HandRunQueue : public plat::DispatchQueue {
public:
    HandRunQueue() : plat::DispatchQueue("GlobalQueue") {}
    // Locked because the timer may hand over its task from a thread other than the test's.
    void async(plat::Task task) override {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    // Answers no even while runOne runs a task, so code that asks cannot take the test's thread
    // for the stage queue.
    bool isCurrent() const override { return false; }
    // Waits for the timer's next firing and runs it.
    bool runOne() {
        plat::Task task;
        // The task is taken out under the lock but run after the wait has returned, with the lock
        // free. A task that calls async on this queue would otherwise block on the non-recursive
        // mutex. If nothing arrives in time, the result is false.
        bool got = uitest::pumpUntil([&] {
            std::lock_guard<std::mutex> lock(mutex_);
            if (tasks_.empty()) return false;
            task = std::move(tasks_.front());
            tasks_.pop_front();
            return true;
        });
        if (got) task();
        return got;
    }

private:
    std::mutex mutex_;
    std::deque<plat::Task> tasks_;
};

class CircularProgress : public ::testing::Test {
protected:
    // The stage queue is a global setting, so it is replaced before the view exists and can start
    // a timer.
    void SetUp() override {
        queue = std::make_shared<HandRunQueue>();
        setStageQueue(queue);
        view = OVCircularProgress::make(Rect(0, 0, 40, 40));
    }
    // Hiding stops the timer first, while the test queue is still installed; then the global
    // setting is released for the tests that follow.
    void TearDown() override {
        view->setHidden(true);
        setStageQueue(nullptr);
    }
    // Runs one tick on the stage queue and then the main-thread step it hands over.
    float tick() {
        // A fatal assertion needs a function returning void, so this one is non-fatal and the
        // shown value is returned either way.
        EXPECT_TRUE(queue->runOne());
        uitest::pumpFor(0.005);
        return view->currentAcceptProgress();
    }
    std::shared_ptr<HandRunQueue> queue;
    std::shared_ptr<OVCircularProgress> view;
};

// The third comes from the last two arguments: 30 * 0.1 = 3 steps, so a gap of 60 gives 20. A gap
// of 0.2 would give about 0.067 and is raised to 0.1. For 59.95 that is more than the gap left, so
// the shown value can pass the target.
TEST(CircularProgressStep, IsAThirdOfTheGapAndAtLeastATenth) {
    struct Case { float shown, target, step; } cases[] = {
        {0, 60, 20}, {20, 60, 40.f / 3}, {59.8f, 60, 0.1f}, {59.95f, 60, 0.1f}, {0, 100, 100.f / 3}};
    for (auto c : cases)
        EXPECT_FLOAT_EQ(OVCircularProgress::stepTowards(c.shown, c.target, 30, 0.1f), c.step) << c.shown;
}

TEST_F(CircularProgress, EntryWithoutAnimationClampsAndShowsAtOnce) {
    // Values are limited to 0 to 100. Set without animation, 100 stays at 100; it does not fall
    // back to the minimum as a value stepped there does.
    struct Case { float value, target; } cases[] = {{50, 50}, {150, 100}, {-5, 0}, {100, 100}};
    for (auto c : cases) {
        view->setProgress(c.value, false);
        EXPECT_FLOAT_EQ(view->currentProgress(), c.target);
        EXPECT_FLOAT_EQ(view->currentAcceptProgress(), c.target);
        EXPECT_FALSE(view->isAnimating());
    }
}

TEST_F(CircularProgress, AnimatedEntryStepsTowardsTheTargetThenStops) {
    view->setProgress(60, true);
    ASSERT_TRUE(view->isAnimating());
    EXPECT_FLOAT_EQ(view->currentAcceptProgress(), 0);
    // From 0 to 60 the gaps are 60, 40 and 80/3, so the steps are 20, 40/3 and 80/9.
    EXPECT_NEAR(tick(), 20, 1e-4);
    EXPECT_NEAR(tick(), 20 + 40.f / 3, 1e-4);
    EXPECT_NEAR(tick(), 20 + 40.f / 3 + 80.f / 9, 1e-4);
    float last = view->currentAcceptProgress();
    int tenths = 0;
    while (view->currentAcceptProgress() < 60) {
        float shown = tick();
        // Once the gap falls below 0.3 a third of it is less than a tenth, and the minimum step
        // takes over. Without it the value would creep towards 60 ever more slowly.
        if (std::abs(shown - last - 0.1f) < 1e-3) ++tenths;
        last = shown;
    }
    EXPECT_GT(tenths, 0);
    // The minimum step is not cut to the gap, so the end may lie past 60 by less than 0.1. The
    // stopping tick does not pull it back either, as the last check shows.
    EXPECT_LT(last, 60.1f);
    EXPECT_TRUE(view->isAnimating());  // it stops on the tick that finds the target reached
    tick();
    EXPECT_FALSE(view->isAnimating());
    EXPECT_FLOAT_EQ(view->currentAcceptProgress(), last);
}

TEST_F(CircularProgress, RunningTimerFollowsANewTargetAndADropJumps) {
    view->setProgress(60, true);
    tick();
    view->setProgress(80, true);  // the running timer carries on
    EXPECT_TRUE(view->isAnimating());
    // The new step is taken from the value on show: (80 - 20) / 3 = 20, which gives 40.
    EXPECT_NEAR(tick(), 20 + 20, 1e-4);

    view->setProgress(30, true);  // below what shows: at once, no animation
    EXPECT_FLOAT_EQ(view->currentAcceptProgress(), 30);
    // The jump leaves the timer running; the next tick finds the target reached and ends it.
    EXPECT_TRUE(view->isAnimating());
    tick();
    EXPECT_FALSE(view->isAnimating());
    EXPECT_FLOAT_EQ(view->currentAcceptProgress(), 30);
}

TEST_F(CircularProgress, HidingStopsTheTimerAndKeepsTheShownValue) {
    view->setProgress(60, true);
    tick();
    view->setHidden(true);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_NEAR(view->currentAcceptProgress(), 20, 1e-4);
    // A firing already on its way when the timer stopped changes nothing.
    queue->async([] {});
    // The empty task makes sure there is something to run, so the wait cannot time out. If a real
    // firing is queued ahead of it, that one runs first and must leave the value alone.
    tick();
    EXPECT_NEAR(view->currentAcceptProgress(), 20, 1e-4);
    // Showing the view again does not resume the animation; that takes another setProgress call.
    view->setHidden(false);
    EXPECT_FALSE(view->isAnimating());
}

TEST_F(CircularProgress, RemovalStopsTheTimer) {
    auto parent = plat::View::make(Rect(0, 0, 100, 100));
    parent->addSubview(view);
    view->setProgress(60, true);
    // The timer is expected to be stopped as soon as this returns, with no tick in between.
    view->removeFromSuperview();
    EXPECT_FALSE(view->isAnimating());
}

// 2 * 0.5 = 1 step, so the first tick lands exactly on 100. The shown value then falls back to 0
// while the target keeps 100, so the two must not be taken as equal at the end.
TEST_F(CircularProgress, AShownValueLandingOnTheMaximumFallsBackToTheMinimum) {
    view->setFps(2);
    view->setDuration(0.5f);  // each step closes the whole gap
    view->setProgress(100, true);
    EXPECT_FLOAT_EQ(tick(), 0);
    EXPECT_FLOAT_EQ(view->currentProgress(), 100);
}

TEST_F(CircularProgress, CancelButtonRunsTheCallbackOnMouseDown) {
    int cancels = 0;
    view->cancelView()->mouseDown(plat::Event{});  // no callback: nothing
    view->setCancelCallback([&] { ++cancels; });
    view->cancelView()->mouseDown(plat::Event{});
    // Two presses but one call: the first came before a callback was set. The press alone is
    // enough, no mouse-up is sent.
    EXPECT_EQ(cancels, 1);
}

TEST_F(CircularProgress, CancelButtonSizeFollowsFrameThenImage) {
    EXPECT_EQ(view->cancelView()->frame(), Rect(14, 14, 12, 12));
    auto image = std::make_shared<plat::Image>(plat::Size{10, 10});
    // The last call decides the button's size. Resizing the view makes the button fill all 60x60
    // although an image is set, and setting the same image again brings it back to 10x10 at (60 -
    // 10) / 2 = 25. An early return for an unchanged image would break this.
    view->setCancelImage(image);
    view->setFrameSize({60, 60});
    EXPECT_EQ(view->cancelView()->frame(), Rect(0, 0, 60, 60));
    view->setCancelImage(image);
    EXPECT_EQ(view->cancelView()->frame(), Rect(25, 25, 10, 10));
}

TEST_F(CircularProgress, HalfRingRunsClockwiseFromTheTopInTheStyleColour) {
    // The inset is the distance from the view's edge to the ring: style 0 is probed at x = 35 and
    // 5, style 1 at 37 and 3. Half progress clockwise from the top covers the right side, so the
    // left probe must stay empty. Red alone tells the colours apart: 0 against 160/255, about
    // 0.63.
    struct Case { int style; double inset; plat::Color colour; } cases[] = {
        {0, 5, plat::Color::rgb(0, 0, 0, 0.5)}, {1, 3, plat::Color::rgb255(160, 160, 160)}};
    for (auto c : cases) {
        view->setStyle(c.style);
        view->setProgress(50, false);
        auto shot = view->snapshot();
        int right = int(40 - c.inset), left = int(c.inset);
        auto onRing = shot->pixelFromTop(right, 20);
        // A 1-point line on a whole coordinate covers two pixels by half.
        EXPECT_GT(onRing.alpha, 0.1) << c.style;
        EXPECT_NEAR(onRing.red, c.colour.red, 0.1) << c.style;
        EXPECT_LT(shot->pixelFromTop(left, 20).alpha, 0.05) << c.style;
        EXPECT_GT(shot->pixelFromTop(20, int(c.inset)).alpha, 0.1) << "the top of the ring";
    }
}

// With a real stage queue on its own thread (run under TSan, this shows the
// tick's changes never race the main thread's).
TEST(CircularProgressThreads, TicksOnARealStageQueueEndOnTheMainThread) {
    setStageQueue(plat::DispatchQueue::serial("GlobalQueue"));
    auto view = OVCircularProgress::make(Rect(0, 0, 40, 40));
    plat::Window window(Rect(0, 0, 40, 40));
    window.contentView()->addSubview(view);
    view->setProgress(40, true);
    uitest::pumpFor(0.05);
    // A new target set while ticks may be running on the other thread; the timer has to carry on
    // to 90.
    view->setProgress(90, true);
    ASSERT_TRUE(uitest::pumpUntil([&] { return !view->isAnimating(); }));
    // At least 90 and not exactly 90, because the minimum step can carry the value slightly past
    // the target.
    EXPECT_GE(view->currentAcceptProgress(), 90);
    // Puts the shown value back to 10, so the next animation has a long way to go and hiding can
    // catch it under way.
    view->setProgress(10, false);
    view->setProgress(95, true);
    uitest::pumpFor(0.05);
    view->setHidden(true);
    EXPECT_FALSE(view->isAnimating());
    setStageQueue(nullptr);
}

TEST(CircleLayer, DrawsAFilledOrOutlinedCircle) {
    EXPECT_TRUE(OVCircleLayer::needsDisplayForKey("radius"));
    EXPECT_TRUE(OVCircleLayer::needsDisplayForKey("opacity"));
    EXPECT_FALSE(OVCircleLayer::needsDisplayForKey("position"));

    auto layer = OVCircleLayer::make();
    layer->setFrame(Rect(3, 4, 1, 1));
    // The value becomes the full width and height of the frame, not half of it, and the origin
    // stays where it was.
    layer->setRadius(20);
    EXPECT_EQ(layer->frame(), Rect(3, 4, 20, 20));

    plat::Image image(plat::Size{20, 20});
    {
        // The inner scope ends the drawing context before the pixels are read.
        plat::GraphicsContext context(image);
        layer->setFrame(Rect(0, 0, 20, 20));
        layer->drawContent(context);
    }
    EXPECT_TRUE(uikit_test::near(image.pixelAt(10, 10), plat::Color::pureRed()));
    EXPECT_LT(image.pixelAt(0, 0).alpha, 0.05);  // the corner is outside the circle

    plat::Image outline(plat::Size{20, 20});
    // An empty fill colour means no fill at all, so the middle must stay clear while the 2-point
    // outline shows at the edge pixel (10, 0).
    layer->setFillColor(std::nullopt);
    layer->setStrokeColor(plat::Color::pureBlue());
    layer->setLineWidth(2);
    {
        plat::GraphicsContext context(outline);
        layer->drawContent(context);
    }
    EXPECT_LT(outline.pixelAt(10, 10).alpha, 0.05);
    EXPECT_GT(outline.pixelAt(10, 0).alpha, 0.3);
}

TEST(ProgressLayer, ShowProgressKeepsItsAnimationAndEndValue) {
    auto layer = CAProgressLayer::make();
    EXPECT_DOUBLE_EQ(layer->strokeEnd(), 0);
    EXPECT_EQ(layer->lineCap(), plat::LineCap::Square);
    EXPECT_EQ(layer->fillRule(), plat::FillRule::EvenOdd);
    layer->computePath(Rect(0, 0, 10, 10));
    // A quarter turn about the origin puts the oval at x in [-10, 0].
    for (const auto& element : layer->path().elements()) {
        if (element.type == plat::BezierPath::ElementType::Close) continue;
        // For a curve the end point is the third of its points, for the other elements the first;
        // control points are left out. The turn maps (x, y) to (-y, x), so x falls in [-10, 0] and
        // y stays in [0, 10], with 1e-9 allowed for rounding.
        plat::Point end = element.points[element.type == plat::BezierPath::ElementType::CurveTo ? 2 : 0];
        EXPECT_TRUE(end.x >= -10 - 1e-9 && end.x <= 1e-9 && end.y >= -1e-9 && end.y <= 10 + 1e-9) << end.x << "," << end.y;
    }

    auto& engine = plat::AnimationEngine::shared();
    // From here the animation moves only through advance, which makes the midway value repeatable.
    // The engine is shared, so the real clock has to be restored at the end for other tests.
    engine.useManualClock(true);
    layer->showProgress(0.5f);
    // The layer's own value jumps to the end at once, while the presentation value travels there,
    // so the two differ during the run.
    EXPECT_DOUBLE_EQ(layer->strokeEnd(), 0.5);
    engine.advance(0.01);
    engine.advance(0.125);
    double midway = layer->presentationStrokeEnd();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 0.5);
    engine.advance(0.5);
    // The finished animation stays attached under its key, so finding it there does not mean that
    // it is still moving.
    EXPECT_NE(layer->animationForKey("strokeEnd animation"), nullptr);
    EXPECT_DOUBLE_EQ(layer->presentationStrokeEnd(), 0.5);
    engine.useManualClock(false);
}

}  // namespace
