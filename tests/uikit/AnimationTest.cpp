// Layer animations of the kit: end states kept after removal, the shake,
// implicit actions, the completion delegate and the text layer.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"
#include "uikit/animation/OVAnimations.h"
#include "uikit/views/OVView.h"
#include "uikit/views/ViewAdditions.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::AnimationEngine;
using plat::Point;
using plat::Rect;

namespace {

// Drives the animation clock by hand, so that every frame is known.
class ManualClock : public ::testing::Test {
protected:
    // The engine is shared by the whole process, so this switch would outlast the test if TearDown
    // did not undo it. The real-clock test further down needs frames that come from the event loop
    // and not from advance().
    void SetUp() override { AnimationEngine::shared().useManualClock(true); }
    void TearDown() override { AnimationEngine::shared().useManualClock(false); }
    void advance(double seconds) { AnimationEngine::shared().advance(seconds); }
};

// Returns the child and hands the parent back through the reference, so the caller owns both for
// the whole test. The child joins its parent before prepareForAnimation runs on it.
std::shared_ptr<OVView> viewInParent(std::shared_ptr<OVView>& parent, Rect frame) {
    parent = OVView::make(Rect(0, 0, 300, 300));
    auto view = OVView::make(frame);
    parent->addSubview(view);
    prepareForAnimation(*view);
    return view;
}

}  // namespace

using KitAnimations = ManualClock;

TEST_F(KitAnimations, MoveLeavesTheEndPointAsOriginAfterRemoval) {
    std::shared_ptr<OVView> parent;
    auto view = viewInParent(parent, Rect(10, 10, 20, 20));
    setAnimation(*view, OVAnimations::postionWithDuration(0.2f, {10, 10}, {110, 60}), "move");
    advance(0);  // the animation starts: the model takes the end value
    EXPECT_EQ(view->frame().origin, (Point{110, 60}));
    // Half of the 0.2 s has passed, so the shown position must lie strictly between the two ends.
    // The exact value depends on the timing curve and is left open.
    advance(0.1);
    Point mid = view->layer()->presentationPosition();
    EXPECT_GT(mid.x, 10);
    EXPECT_LT(mid.x, 110);
    // The clock is now at 0.1 + 0.15 = 0.25 s, past the 0.2 s duration, so the engine has dropped
    // the animation.
    advance(0.15);
    EXPECT_EQ(view->layer()->animationForKey("move"), nullptr);
    EXPECT_EQ(view->frame().origin, (Point{110, 60}));
    // With the animation gone the presentation falls back on the model. If the model had kept its
    // old origin, the view would jump back to {10, 10} here.
    EXPECT_EQ(view->layer()->presentationPosition(), (Point{110, 60}));
}

TEST_F(KitAnimations, FadeLeavesTheEndValueAsOpacity) {
    std::shared_ptr<OVView> parent;
    auto view = viewInParent(parent, Rect(0, 0, 20, 20));
    setAnimation(*view, OVAnimations::fadeWithDuration(0.2f, 1.0f, 0.25f), "fade");
    advance(0);
    advance(0.1);
    double mid = view->layer()->presentationOpacity();
    EXPECT_GT(mid, 0.25);
    EXPECT_LT(mid, 1.0);
    // 0.1 + 0.2 = 0.3 s, again past the end of the 0.2 s fade.
    advance(0.2);
    EXPECT_TRUE(view->layer()->animationKeys().empty());
    // The fade takes floats while the layer returns a wider type, so both sides are compared as
    // floats.
    EXPECT_FLOAT_EQ(float(view->layer()->opacity()), 0.25f);
    EXPECT_FLOAT_EQ(float(view->layer()->presentationOpacity()), 0.25f);
}

TEST_F(KitAnimations, ShakeLeavesTheOriginUnchanged) {
    std::shared_ptr<OVView> parent;
    auto view = viewInParent(parent, Rect(40, 40, 20, 20));
    // The two ends lie 4 points to either side of the resting x of 40, and y stays the same.
    auto shake = OVAnimations::shakeWithDuration(0.05f, {36, 40}, {44, 40});
    // The factories tag their animations with a "type" value: 0 for a shake here, 1 for a fade and
    // 2 for a move in FadeTimingAndResize.
    EXPECT_EQ(shake->intValue("type"), 0);
    // 4 * 2 * 0.05 = 0.4 s. The duration arrives as a float, so the expected value is widened from
    // 0.05f too; the double 0.05 differs by more than EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(shake->activeDuration(), 4 * 2 * double(0.05f));  // four go-and-return cycles
    setAnimation(*view, shake, "shake");
    advance(0);
    bool moved = false;
    // 40 steps of 0.013 s make 0.52 s, which is past the 0.4 s of the shake. The step does not
    // divide the 0.05 s of one swing, so the samples fall on different phases, and one of them off
    // x = 40 is enough.
    for (int i = 0; i < 40; ++i) {
        advance(0.013);
        moved = moved || view->layer()->presentationPosition().x != 40;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(view->layer()->animationForKey("shake"), nullptr);
    // Unlike a move, a shake must not write its end value {44, 40} into the model.
    EXPECT_EQ(view->frame().origin, (Point{40, 40}));
}

TEST_F(KitAnimations, WithActionsDisabledAPositionChangeHasNoIntermediateFrame) {
    auto host = OVView::make(Rect(0, 0, 200, 200));
    host->setWantsLayer(true);
    // The first pass shows that a plain text layer does animate a position change. Without it, the
    // second pass could succeed merely because nothing ever moves.
    for (bool disabled : {false, true}) {
        auto layer = OVTextLayer::make();
        host->layer()->addSublayer(layer);
        if (disabled) disableActions(*layer);
        layer->setPosition({0, 0});
        advance(1);  // let any implicit move settle
        layer->setPosition({100, 0});
        std::vector<double> frames;
        // 20 frames of 1/60 s cover a third of a second. The implicit move has to be over by then,
        // since x is expected to be exactly 100 after the loop.
        for (int i = 0; i < 20; ++i) {
            advance(1.0 / 60);
            frames.push_back(layer->presentationPosition().x);
        }
        // The start 0 and the end 100 do not count, so a direct jump from one to the other leaves
        // this false.
        bool intermediate = false;
        for (double x : frames) intermediate = intermediate || (x > 0 && x < 100);
        EXPECT_EQ(intermediate, !disabled) << "disabled=" << disabled;
        EXPECT_EQ(layer->presentationPosition().x, 100);
        layer->removeFromSuperlayer();
    }
    // A view's own layer never animates implicitly.
    host->layer()->setOpacity(0.5);
    EXPECT_TRUE(host->layer()->animationKeys().empty());
}

TEST_F(KitAnimations, FadeTimingAndResize) {
    using TF = plat::TimingFunction;
    // A falling opacity eases out and a rising one eases in. Equal ends, 0.5 to 0.5, count as
    // rising.
    EXPECT_EQ(OVAnimations::fadeWithDuration(1, 1, 0)->timingFunction(), TF::EaseOut);
    EXPECT_EQ(OVAnimations::fadeWithDuration(1, 0, 1)->timingFunction(), TF::EaseIn);
    EXPECT_EQ(OVAnimations::fadeWithDuration(1, 0.5f, 0.5f)->timingFunction(), TF::EaseIn);
    EXPECT_EQ(OVAnimations::fadeWithDuration(1, 0, 1)->intValue("type"), 1);
    EXPECT_EQ(OVAnimations::postionWithDuration(1, {}, {})->intValue("type"), 2);

    auto layer = plat::Layer::make();
    layer->setBounds(Rect(0, 0, 10, 10));
    // The call reads the old bounds for the start value, sets the new ones on the model at once,
    // and adds the animation under "bounds". The pointer it returns is the very object the layer
    // holds.
    auto resize = OVAnimations::resizeLayer(*layer, {40, 20});
    EXPECT_EQ(layer->bounds(), Rect(0, 0, 40, 20));
    EXPECT_EQ(std::get<Rect>(resize->fromValue()), Rect(0, 0, 10, 10));
    EXPECT_EQ(std::get<Rect>(resize->toValue()), Rect(0, 0, 40, 20));
    EXPECT_DOUBLE_EQ(resize->duration(), 0.2);
    EXPECT_EQ(layer->animationForKey("bounds"), resize);
}

TEST_F(KitAnimations, CancelledCompletionRemovesTheLayerButKeepsItsOpacity) {
    auto parent = plat::Layer::make();
    auto layer = plat::Layer::make();
    parent->addSublayer(layer);
    auto delegate = std::make_shared<SVAnimationBlockDelegate>(layer);
    delegate->setRemoveLayerOnCompletion(true);
    delegate->setOpacityOnCompletion(0.0f);
    std::vector<bool> calls;
    delegate->setCompletion([&](bool finished) { calls.push_back(finished); });
    auto fade = OVAnimations::fadeWithDuration(0.2f, 1, 0);
    fade->setDelegate(delegate);
    layer->addAnimation(fade, "fade");
    advance(0.05);
    // Only 0.05 s of the 0.2 s fade have been played, so the removal reports finished == false.
    // The layer still leaves its parent, but the completion opacity of 0 is not applied and the
    // model stays at 1.
    layer->removeAnimation("fade");
    EXPECT_EQ(calls, std::vector<bool>{false});
    EXPECT_EQ(layer->superlayer(), nullptr);
    EXPECT_EQ(layer->opacity(), 1.0);
    delegate->animationDidStop(*fade, true);  // the callback runs at most once
    EXPECT_EQ(calls.size(), 1u);

    // Finished: the opacity is applied.
    auto kept = plat::Layer::make();
    auto finishing = std::make_shared<SVAnimationBlockDelegate>(kept);
    finishing->setOpacityOnCompletion(0.3f);
    auto again = OVAnimations::fadeWithDuration(0.1f, 1, 0.3f);
    again->setDelegate(finishing);
    kept->addAnimation(again, "fade");
    advance(0);
    advance(0.2);
    EXPECT_FLOAT_EQ(float(kept->opacity()), 0.3f);
}

TEST_F(KitAnimations, TextLayerSizesToWholePoints) {
    auto layer = OVTextLayer::make();
    layer->setString("abc");
    {
        // The capture lives in its own block, so it ends before the font is set and the layer is
        // measured again.
        plat::log::Capture capture;
        // Without a font there is nothing to measure with: the size is zero and the error is
        // logged, with no exception.
        EXPECT_EQ(layer->size(), (plat::Size{0, 0}));
        EXPECT_TRUE(capture.contains("ERROR size [Line"));
        EXPECT_TRUE(capture.contains("set text font"));
    }
    layer->setPosition({5, 7});
    layer->setTextFont(plat::Font::named("HelveticaNeue", 13));
    EXPECT_EQ(layer->fontName(), "HelveticaNeue");
    EXPECT_EQ(layer->fontSize(), 13);
    layer->sizeToFit();
    Rect f = layer->frame();
    // Fitting changes the size alone. The origin still equals the position set before, so the
    // layer grows away from that point.
    EXPECT_EQ(f.origin, (Point{5, 7}));
    EXPECT_GT(f.width(), 0);
    // A value equals its own floor only when it is whole, so fractional text widths must have been
    // rounded.
    EXPECT_EQ(f.width(), std::floor(f.width()));
    EXPECT_EQ(f.height(), std::floor(f.height()));
}

// A plain TEST without the fixture, so the engine runs on its real clock and pumpUntil has to
// drive the event loop. The limit of 5 is far above the 0.1 s that the move takes.
TEST(KitAnimationsRealClock, AMoveFinishesOnTheEventLoop) {
    auto parent = OVView::make(Rect(0, 0, 100, 100));
    auto view = OVView::make(Rect(0, 0, 10, 10));
    parent->addSubview(view);
    prepareForAnimation(*view);
    setAnimation(*view, OVAnimations::postionWithDuration(0.1f, {0, 0}, {50, 50}), "move");
    uint64_t frames = AnimationEngine::shared().frameCount();
    EXPECT_TRUE(uitest::pumpUntil([&] { return view->layer()->animationKeys().empty(); }, 5));
    // More than one further frame shows that the move was played in steps and did not jump to its
    // end in a single one.
    EXPECT_GT(AnimationEngine::shared().frameCount(), frames + 1);
    EXPECT_EQ(view->frame().origin, (Point{50, 50}));
}

TEST_F(KitAnimations, AnAnimationStartedFromACompletionStillRuns) {
    auto layer = plat::Layer::make();
    layer->setOpacity(1);
    auto first = OVAnimations::fadeWithDuration(0.1f, 1, 0);
    auto delegate = std::make_shared<SVAnimationBlockDelegate>(layer);
    // A strong capture could close a cycle from the layer through its animation, the delegate and
    // this closure back to the layer.
    std::weak_ptr<plat::Layer> weak = layer;
    delegate->setCompletion([weak](bool) {
        if (auto l = weak.lock()) l->addAnimation(OVAnimations::fadeWithDuration(0.1f, 0, 1), "second");
    });
    first->setDelegate(delegate);
    layer->addAnimation(first, "first");
    advance(0);
    // 0.15 s is past the 0.1 s of the first fade. The completion then adds to the layer's
    // animations while the engine is still ending one, and the new entry must survive that.
    advance(0.15);  // the first ends; its completion adds the second
    ASSERT_NE(layer->animationForKey("second"), nullptr);
    // The second fade starts at this frame, so the 0.05 s that follow bring it to its middle, and
    // the 0.1 s after that take it past its end.
    advance(0);
    advance(0.05);
    double mid = layer->presentationOpacity();
    EXPECT_GT(mid, 0.0);
    EXPECT_LT(mid, 1.0);
    advance(0.1);
    EXPECT_EQ(layer->animationForKey("second"), nullptr);
}
