// The submit row: layout at the top edge, the error line pushing the button
// down and back, loading, and the exit animation's phases on a manual clock.

#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "account/signup/LoginButtonAndErrorView.h"
#include "platform/ui/Animation.h"
#include "uikit/views/OVView.h"

using namespace lumoro;
using accounttest::settle;
using plat::AnimationEngine;
using plat::Point;

namespace {

// The row is 40 points high and y grows upwards, so whatever touches its top edge has its origin
// at 40 minus its own height. The heights are read from the live views, and the expected positions
// are worked out from them.
struct RowHost : accounttest::Host {
    std::shared_ptr<LoginButtonAndErrorView> row = OVView::make<LoginButtonAndErrorView>(plat::Rect(20, 20, 300, 40));
    RowHost() {
        add(row);
        row->setButtonText("Start messaging");
    }
    plat::Rect button() { return row->textButton()->frame(); }
    double hb() { return button().height(); }
    double he() { return row->errorTextField()->frame().height(); }
    // Waits until every animation of the row has ended and the completion ran.
    void finish() {
        // The end of the animations is not enough: the steps they leave on the main queue, such as
        // hiding a view, run in settle. A failed ASSERT here leaves only this helper, not the test
        // that called it.
        ASSERT_TRUE(uitest::pumpUntil([&] { return AnimationEngine::shared().runningCount() == 0; }));
        settle();
    }
};

// Animation time moves only when a test calls advance. The engine is shared by the whole process,
// so TearDown gives the real clock back to the tests that wait for animations, even after a failed
// test.
class ManualClock : public ::testing::Test {
protected:
    void SetUp() override { AnimationEngine::shared().useManualClock(true); }
    void TearDown() override { AnimationEngine::shared().useManualClock(false); }
};

}  // namespace

TEST(LoginButtonAndErrorView, ButtonSitsAtTheTopWithTheArrowBesideIt) {
    RowHost host;
    EXPECT_EQ(host.button().origin, (Point{0, 40 - host.hb()}));
    // The arrow stands 7 points right of the button and 2 above its bottom edge. With a button 20
    // high, the button is at y 20 and the arrow at y 22.
    EXPECT_EQ(host.row->nextImageView()->frame().origin, (Point{host.button().width() + 7, 40 - host.hb() + 2}));
    EXPECT_TRUE(host.row->nextImageView()->isHidden());
    host.row->setHasImage(true);
    EXPECT_FALSE(host.row->nextImageView()->isHidden());
    EXPECT_EQ(host.row->textButton()->textColor(), plat::Color::rgb255(29, 128, 204));
}

TEST(LoginButtonAndErrorView, ErrorPushesTheButtonDownAndBack) {
    RowHost host;
    host.row->showErrorWithText(std::string("Wrong number"));
    host.finish();
    auto& error = *host.row->errorTextField();
    EXPECT_FALSE(error.isHidden());
    EXPECT_EQ(error.stringValue(), "Wrong number");
    EXPECT_EQ(error.frame().origin.y, 40 - host.he());
    // The error line takes the top edge and the button follows 5 points below it. With a button 20
    // high and an error 15 high, the error is at y 25 and the button at 40 - 20 - 15 - 5 = 0.
    EXPECT_EQ(host.button().origin, (Point{0, 40 - host.hb() - host.he() - 5}));
    // Here the arrow is placed 18 points below the button's top edge, not 2 above its bottom edge.
    // The two rules agree only for a button 20 points high.
    EXPECT_EQ(host.row->nextImageView()->frame().origin, (Point{host.button().width() + 7, 40 - host.he() - 5 - 18}));
    EXPECT_FALSE(host.row->wantsLayer());  // a 1x screen drops the layers again
    EXPECT_FALSE(host.row->textButton()->wantsLayer());

    // A second error changes the text without fading or moving the button.
    host.row->showErrorWithText(std::string("Still wrong, and longer"));
    // The keys are read straight after the call, because pumping would let the animations end and
    // remove them. Only the arrow gets a new move, although the error was already showing.
    EXPECT_TRUE(host.row->textButton()->layer()->animationKeys().empty());
    EXPECT_TRUE(error.layer()->animationKeys().empty());
    EXPECT_EQ(host.row->nextImageView()->layer()->animationKeys(), std::vector<std::string>{"position"});
    host.finish();
    EXPECT_EQ(error.stringValue(), "Still wrong, and longer");

    // An empty optional means no error: the line fades out while the button slides back up. The
    // line is hidden only once the fade has ended, so isHidden is checked after finish.
    host.row->showErrorWithText(std::nullopt);
    EXPECT_EQ(error.layer()->animationKeys(), std::vector<std::string>{"alpha"});
    EXPECT_EQ(host.row->textButton()->layer()->animationKeys(), std::vector<std::string>{"position"});
    host.finish();
    EXPECT_TRUE(error.isHidden());
    EXPECT_EQ(host.button().origin, (Point{0, 40 - host.hb()}));
    EXPECT_EQ(host.row->nextImageView()->frame().origin, (Point{host.button().width() + 7, 40 - host.hb() + 2}));

    // Hiding again while nothing shows: no fade, no move.
    host.row->showErrorWithText(std::nullopt);
    EXPECT_TRUE(error.layer()->animationKeys().empty());
    EXPECT_TRUE(host.row->textButton()->layer()->animationKeys().empty());
    host.finish();
}

TEST(LoginButtonAndErrorView, LoadingDisablesTheButtonAndHidesTheArrow) {
    RowHost host;
    int taps = 0;
    host.row->textButton()->setTapBlock([&] { ++taps; });
    host.row->prepareForLoading();
    EXPECT_TRUE(host.row->textButton()->disable());
    EXPECT_EQ(host.row->textButton()->textColor(), plat::Color::rgb255(174, 174, 174));
    // The event goes straight to the button, so the disabled state alone has to keep the tap block
    // from running.
    host.row->textButton()->mouseDown(plat::Event{});
    EXPECT_EQ(taps, 0);
    host.row->loadingSuccess();
    EXPECT_TRUE(host.row->nextImageView()->isHidden());  // no arrow configured
    host.row->textButton()->mouseDown(plat::Event{});
    EXPECT_EQ(taps, 1);
    host.row->setHasImage(true);
    // Loading hides the arrow but does not forget that one is configured, so loadingSuccess can
    // bring it back. Without setHasImage(true), as above, it stays hidden.
    host.row->prepareForLoading();
    EXPECT_TRUE(host.row->nextImageView()->isHidden());
    host.row->loadingSuccess();
    EXPECT_FALSE(host.row->nextImageView()->isHidden());
}

TEST_F(ManualClock, ExitAnimationDropsAndFadesTheButtonInPhases) {
    RowHost host;
    auto& engine = AnimationEngine::shared();
    double hb = host.hb();
    host.row->performTextToBottomWithDuration(1.3f);
    plat::Layer& layer = *host.row->textButton()->layer();
    // The advances below add up from this point to 0.7, 0.85, 1.0 and 1.5 seconds.
    engine.advance(0);  // the animations start
    engine.advance(0.7);
    // By 0.7 s the button has come down from 40 - hb to the bottom edge of the row, y 0. The
    // second phase then takes it below the row, to -hb at 1.0 s.
    EXPECT_NEAR(layer.presentationPosition().y, 0, 0.5);
    engine.advance(0.15);
    double midway = layer.presentationPosition().y;
    // The limits only ask that the button is clearly between 0 and -hb, so the shape of the easing
    // curve does not matter but a jump would fail.
    EXPECT_LT(midway, -1);
    EXPECT_GT(midway, -hb + 1);
    engine.advance(0.15);
    EXPECT_NEAR(layer.presentationPosition().y, -hb, 0.5);
    // At 1.5 s the whole 1.3 s are over. The button is hidden by a step that needs the main queue
    // to run, hence settle before the checks.
    engine.advance(0.5);
    settle();
    EXPECT_TRUE(host.row->textButton()->isHidden());
    EXPECT_EQ(host.button().origin, (Point{0, -hb}));
}

TEST_F(ManualClock, ExitAnimationOpacityFallsInTwoSteps) {
    RowHost host;
    auto& engine = AnimationEngine::shared();
    // Two fades run one after the other under separate keys, "opacity" and "opacity2", so that
    // adding the second does not replace the first.
    host.row->performTextToBottomWithDuration(1.3f);
    plat::Layer& layer = *host.row->textButton()->layer();
    engine.advance(0);
    engine.advance(0.3);
    EXPECT_GT(layer.presentationOpacity(), 0.2);
    EXPECT_LT(layer.presentationOpacity(), 1.0);
    engine.advance(0.35);  // 0.65 s: the second fade runs from 0.1
    EXPECT_LE(layer.presentationOpacity(), 0.1);
    engine.advance(0.3);  // 0.95 s: both fades are over
    // Finished fades leave the layer by themselves, while the exit as a whole still runs until 1.3
    // s. Only then is the button hidden.
    EXPECT_EQ(layer.animationForKey("opacity"), nullptr);
    EXPECT_EQ(layer.animationForKey("opacity2"), nullptr);
    engine.advance(0.5);
    settle();
    EXPECT_TRUE(host.row->textButton()->isHidden());
}
