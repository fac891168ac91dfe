// Grouped animations, animations that stay, and window resizes reaching
// the content view.

#include <gtest/gtest.h>

#include "platform/ui/Animation.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "uitest/UiTestEnvironment.h"

using namespace plat;

namespace {
// The animation engine is shared by the whole process, so TearDown has to hand back the normal
// clock, or later tests would find their animations standing still. Between the two, time moves
// only through advance().
class ManualClock : public ::testing::Test {
protected:
    void SetUp() override { AnimationEngine::shared().useManualClock(true); }
    void TearDown() override { AnimationEngine::shared().useManualClock(false); }
    void advance(double s) { AnimationEngine::shared().advance(s); }
};
using LayerAnimations = ManualClock;

// Keeps the finished flag of every stop in order, so that one comparison checks both how often an
// animation stopped and how it ended.
class AnimationRecorder : public AnimationDelegate {
public:
    void animationDidStart(Animation&) override { ++starts; }
    void animationDidStop(Animation&, bool finished) override { stops.push_back(finished); }
    int starts = 0;
    std::vector<bool> stops;
};
}  // namespace

TEST_F(LayerAnimations, AGroupDrivesEveryKeyAndReportsOnce) {
    auto layer = Layer::make();
    auto move = BasicAnimation::make("position");
    move->setFromValue(Point{0, 0});
    move->setToValue(Point{100, 0});
    move->setDuration(0.2);
    move->setTimingFunction(TimingFunction::Linear);
    auto fade = BasicAnimation::make("opacity");
    fade->setFromValue(1.0);
    fade->setToValue(0.0);
    fade->setDuration(0.2);
    fade->setTimingFunction(TimingFunction::Linear);
    auto group = AnimationGroup::make();
    group->setAnimations({move, fade});
    group->setDuration(0.2);
    auto recorder = std::make_shared<AnimationRecorder>();
    // Only the group has a delegate, so the counts below are the group's own reports and not those
    // of its two members.
    group->setDelegate(recorder);
    layer->addAnimation(group, "group");
    advance(0);
    // Halfway through the 0.2 seconds; with linear timing x is 100 * 0.5 = 50 and opacity is 1 -
    // 0.5 = 0.5.
    advance(0.1);
    EXPECT_NEAR(layer->presentationPosition().x, 50, 1e-6);
    EXPECT_NEAR(layer->presentationOpacity(), 0.5, 1e-6);
    // Brings the total to 0.25 seconds, past the end of the group, so it has to stop and report.
    advance(0.15);
    EXPECT_EQ(recorder->starts, 1);
    EXPECT_EQ(recorder->stops, std::vector<bool>{true});
    // Removed at the end: the model values show again.
    EXPECT_EQ(layer->presentationPosition(), (Point{0, 0}));
    EXPECT_EQ(layer->presentationOpacity(), 1.0);
}

TEST_F(LayerAnimations, AnAnimationThatStaysHoldsItsEndValue) {
    auto layer = Layer::make();
    auto fade = BasicAnimation::make("opacity");
    fade->setFromValue(1.0);
    fade->setToValue(0.2);
    fade->setDuration(0.1);
    // Without this the animation would be dropped at its end and the presentation would return to
    // the model's 1.0, as in the group test.
    fade->setRemovedOnCompletion(false);
    layer->addAnimation(fade, "fade");
    advance(0);
    advance(0.5);
    EXPECT_NEAR(layer->presentationOpacity(), 0.2, 1e-9);
    // The held value exists only in the presentation; the model opacity was never changed, so
    // removing the animation below brings 1.0 back.
    EXPECT_EQ(layer->opacity(), 1.0);
    EXPECT_EQ(layer->animationForKey("fade"), fade);
    layer->removeAnimation("fade");
    EXPECT_EQ(layer->presentationOpacity(), 1.0);
}

TEST(WindowResize, TheContentViewFollowsAndChildrenKeepTheirMargins) {
    Window window(Rect(0, 0, 200, 100));
    auto bottomPinned = View::make(Rect(10, 10, 20, 20));
    auto topPinned = View::make(Rect(50, 70, 20, 20));
    // The margin below the view takes up the change in height. Growing from 100 to 200 moves y
    // from 70 to 170, which leaves 200 - 190 = 10 above it, as before. The other view keeps its
    // default mask and stays at y = 10.
    topPinned->setAutoresizingMask(Autoresizing::MinYMargin);
    for (auto& v : {bottomPinned, topPinned}) {
        v->setWantsLayer(true);
        v->layer()->setBackgroundColor(Color::pureRed());
        window.contentView()->addSubview(v);
    }
    window.makeKeyAndOrderFront();
    window.setContentSize({300, 200});
    // The new size may arrive only while events are handled, so the test waits for it; the
    // positions below mean nothing until it has.
    ASSERT_TRUE(uitest::pumpUntil([&] { return window.contentView()->frame().size == Size{300, 200}; }));
    EXPECT_EQ(bottomPinned->frame().origin, (Point{10, 10}));
    EXPECT_EQ(topPinned->frame().origin, (Point{50, 170}));
    auto shot = window.snapshot();
    EXPECT_GT(shot->pixelAt(15, 15).red, 0.9);   // 10 pt above the bottom edge
    EXPECT_GT(shot->pixelAt(55, 175).red, 0.9);  // 10 pt below the top edge
    // This point lay inside the upper view before the resize (y 70 to 90), so it shows that the
    // drawing moved along with the frame.
    EXPECT_LT(shot->pixelAt(55, 75).red, 0.9);
}
