// The image view: content modes, stretchable centres, and GIF playback that
// shows each frame for its duration, waits while the view cannot be seen,
// and stops when the view is no longer shown.

#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "Pixels.h"
#include "platform/ui/Window.h"
#include "uikit/images/BTRImage.h"
#include "uikit/images/BTRImageView.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::ContentsGravity;
using plat::Rect;

namespace {

// The view sits two levels below an ordered-front window, because playback depends on whether the
// view can be seen and the tests take it out of its container and put it back. Members are
// destroyed in reverse order, so the view and the window go before the directory holding the GIF
// files.
class ImageViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<plat::Window>(Rect(100, 100, 300, 200));
        container = plat::View::make(Rect(10, 10, 200, 150));
        window->contentView()->addSubview(container);
        view = BTRImageView::make(Rect(10, 10, 64, 64));
        container->addSubview(view);
        window->makeKeyAndOrderFront();
    }
    // Durations are in hundredths of a second: gif(10, 20, 30) later gives timer intervals of 0.1
    // and 0.2 s. The counter gives each call its own file name, so a second GIF in the same test
    // does not overwrite the first.
    BTRImagePtr gif(int d0 = 10, int d1 = 20, int d2 = 30) {
        auto path = uikit_test::makeThreeFrameGif(dir / ("f" + std::to_string(++made) + ".gif"), d0, d1, d2);
        return BTRImage::animatedImageWithContentsOfFile(path);
    }
    // Reads the picture the layer really holds, so a test can tell a change of frame index from a
    // change on screen.
    int shownColor() const { return uikit_test::frameColorIndex(view->imageLayer()->contents()); }

    testsupport::TempDir dir;
    int made = 0;
    std::unique_ptr<plat::Window> window;
    plat::ViewPtr container;
    std::shared_ptr<BTRImageView> view;
};

}  // namespace

TEST(ImageViewModes, ContentModesMapToGravitiesAndOthersClearIt) {
    // The position in this table is the numeric content mode, so its order is the contract: mode 3
    // must give Center and mode 11 BottomRight.
    const std::optional<ContentsGravity> expected[] = {
        ContentsGravity::Resize,  ContentsGravity::ResizeAspect, ContentsGravity::ResizeAspectFill,
        ContentsGravity::Center,  ContentsGravity::Top,          ContentsGravity::Bottom,
        ContentsGravity::Left,    ContentsGravity::Right,        ContentsGravity::TopLeft,
        ContentsGravity::TopRight, ContentsGravity::BottomLeft,  ContentsGravity::BottomRight};
    auto view = BTRImageView::make(Rect(0, 0, 10, 10));
    for (int mode = 0; mode < 12; ++mode) {
        view->setContentMode(mode);
        EXPECT_EQ(view->imageLayer()->contentsGravity(), expected[mode]) << mode;
    }
    // The loop above leaves BottomRight set, so an empty gravity for -1 shows that the old value
    // is cleared and not merely kept. The mode itself is stored unchanged even when no gravity
    // matches it.
    for (int mode : {-1, 12, 1000}) {
        view->setContentMode(mode);
        EXPECT_EQ(view->contentMode(), mode);
        EXPECT_FALSE(view->imageLayer()->contentsGravity()) << mode;
    }
}

TEST(ImageViewModes, GravityPlacesTheContentsInTheBounds) {
    const Rect bounds(0, 0, 100, 100);
    const plat::Size image{20, 10};
    // The 20x10 image fits 100x100 at scale 5, giving 100x50 with (100 - 50) / 2 = 25 below it.
    // Filling takes scale 10, giving 200x100 that starts at (100 - 200) / 2 = -50. The unscaled
    // gravities keep 20x10: centred at (40, 45), and at the top with y = 100 - 10 = 90, since y
    // grows upwards here.
    struct Case {
        ContentsGravity gravity;
        Rect expected;
    } cases[] = {
        {ContentsGravity::Resize, bounds},
        {ContentsGravity::ResizeAspect, Rect(0, 25, 100, 50)},
        {ContentsGravity::ResizeAspectFill, Rect(-50, 0, 200, 100)},
        {ContentsGravity::Center, Rect(40, 45, 20, 10)},
        {ContentsGravity::Top, Rect(40, 90, 20, 10)},
        {ContentsGravity::BottomRight, Rect(80, 0, 20, 10)},
        {ContentsGravity::TopLeft, Rect(0, 90, 20, 10)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::ContentsLayer::contentsRect(image, bounds, c.gravity, false), c.expected) << int(c.gravity);
    EXPECT_EQ(plat::ContentsLayer::contentsRect(image, bounds, ContentsGravity::Top, true), Rect(40, 0, 20, 10))
        << "a flipped drawing has its top at y = 0";
}

TEST(ImageViewModes, CapInsetsGiveTheContentsCentreAndWideInsetsStayInPoints) {
    auto view = BTRImageView::make(Rect(0, 0, 40, 40));
    auto stretchable = std::make_shared<BTRImage>(*plat::Image::filled({20, 10}, plat::Color::black()));
    stretchable->setCapInsets({2, 3, 4, 5});  // top, left, bottom, right
    view->setImage(stretchable);
    Rect centre = view->imageLayer()->contentsCenter();
    // The centre is a fraction of the image size: the left inset gives 3/20, the top inset 2/10,
    // and what the insets leave over gives (20 - 3 - 5)/20 = 12/20 and (10 - 2 - 4)/10 = 4/10.
    EXPECT_DOUBLE_EQ(centre.minX(), 3.0 / 20);
    EXPECT_DOUBLE_EQ(centre.minY(), 2.0 / 10);
    EXPECT_DOUBLE_EQ(centre.width(), 12.0 / 20);
    EXPECT_DOUBLE_EQ(centre.height(), 4.0 / 10);

    auto wide = std::make_shared<BTRImage>(*plat::Image::filled({20, 10}, plat::Color::black()));
    // With 12 + 8 = 20 nothing is left to stretch across, and x comes back as the plain inset 12
    // instead of 12/20. The vertical axis still has room, so it stays fractional: 1/10 and (10 - 1
    // - 1)/10 = 0.8.
    wide->setCapInsets({1, 12, 1, 8});  // left + right = width
    view->setImage(wide);
    EXPECT_EQ(view->imageLayer()->contentsCenter(), Rect(12, 0.1, 0, 0.8));

    // A plain image carries no cap insets, so the centre must return to the whole unit square and
    // not keep the values of the image before it.
    view->setImage(plat::Image::filled({4, 4}, plat::Color::black()));
    EXPECT_EQ(view->imageLayer()->contentsCenter(), Rect(0, 0, 1, 1));
}

TEST_F(ImageViewTest, SettingTheShownImageAgainDoesNothing) {
    auto image = gif();
    view->setImage(image);
    view->viewWillDraw();
    ASSERT_TRUE(view->isAnimationRunning());
    // Comparing the change counter catches a second assignment of the same picture, which
    // comparing the contents would miss.
    auto changes = view->imageLayer()->contentsChangeCount();
    view->setImage(image);
    EXPECT_TRUE(view->isAnimationRunning());
    EXPECT_EQ(view->imageLayer()->contentsChangeCount(), changes);
}

TEST_F(ImageViewTest, PlaysEachFrameForItsDurationAndLoops) {
    auto image = gif(10, 20, 30);
    ASSERT_TRUE(image->isAnimated());
    ASSERT_EQ(image->totalImageFrames(), 3u);
    EXPECT_EQ(image->animation()->decodeCount(), 0u) << "no frame is decoded before it is shown";
    view->setImage(image);
    view->viewWillDraw();
    EXPECT_EQ(shownColor(), 0);
    ASSERT_TRUE(view->animatedTimer());
    // The interval is the duration of the frame now showing, so it has to change with the frame:
    // 0.1 s for frame 0, then 0.2 s once frame 1 is up.
    EXPECT_DOUBLE_EQ(view->animatedTimer()->interval(), 0.1);
    ASSERT_TRUE(uitest::pumpUntil([&] { return shownColor() == 1; }));
    EXPECT_DOUBLE_EQ(view->animatedTimer()->interval(), 0.2);
    ASSERT_TRUE(uitest::pumpUntil([&] { return shownColor() == 2; }));
    // Colour 0 after colour 2 is the wrap to the start; the index must wrap with it.
    ASSERT_TRUE(uitest::pumpUntil([&] { return shownColor() == 0; }));
    EXPECT_EQ(view->currentFrame(), 0u);
}

TEST_F(ImageViewTest, ADrawStartsPlaybackButNotWhileHidden) {
    view->setImage(gif());
    view->setHidden(true);
    view->viewWillDraw();
    EXPECT_FALSE(view->isAnimationRunning());
    view->setHidden(false);
    // No direct viewWillDraw call here: taking the snapshot draws the view, and that draw is what
    // starts playback.
    view->snapshot();
    EXPECT_TRUE(view->isAnimationRunning());
    // What was drawn is the first frame, stretched over the view.
    auto drawn = view->snapshot();
    EXPECT_TRUE(uikit_test::near(drawn->pixelAt(32, 32), plat::Color::rgb(1, 0, 0)));
}

TEST_F(ImageViewTest, AnInvisibleViewKeepsItsFrameAndLooksAgainUntilItShows) {
    view->setImage(gif(5, 5, 5));
    view->viewWillDraw();
    ASSERT_TRUE(uitest::pumpUntil([&] { return shownColor() == 1; }));
    view->setFrame(Rect(10, 10, 0, 64));  // no visible width
    // The baseline is read after the view has lost its width. Two further retries show that it
    // keeps looking and does not give up after the first try.
    auto retries = view->visibilityRetryCount();
    ASSERT_TRUE(uitest::pumpUntil([&] { return view->visibilityRetryCount() >= retries + 2; }));
    EXPECT_EQ(shownColor(), 1) << "the frame is kept while waiting";
    // Waiting for visibility still counts as running, unlike removal from the window, which ends
    // playback.
    EXPECT_TRUE(view->isAnimationRunning());
    view->setFrame(Rect(10, 10, 64, 64));
    ASSERT_TRUE(uitest::pumpUntil([&] { return shownColor() == 2; }));
}

TEST_F(ImageViewTest, AViewNoLongerShownStopsLookingAndResumesWhenDrawnAgain) {
    view->setImage(gif(5, 5, 5));
    view->viewWillDraw();
    ASSERT_TRUE(uitest::pumpUntil([&] { return shownColor() == 1; }));
    view->removeFromSuperview();
    // The stop is waited for, not expected at once, so it may come with a later turn of the event
    // loop.
    ASSERT_TRUE(uitest::pumpUntil([&] { return !view->isAnimationRunning(); }));
    auto retries = view->visibilityRetryCount();
    // Six times the 0.05 s frame duration, long enough for a leftover retry to show up in the
    // counter.
    uitest::pumpFor(0.3);
    EXPECT_EQ(view->visibilityRetryCount(), retries);
    EXPECT_FALSE(view->animatedTimer());

    container->addSubview(view);
    view->viewWillDraw();
    EXPECT_TRUE(view->isAnimationRunning());
    EXPECT_EQ(shownColor(), 1) << "playback goes on from the frame it held";

    // A released view leaves nothing behind that still calls it.
    view->removeFromSuperview();
    // The container holds a reference too, so the view has to leave it first for this reset to
    // release the last one. The pump afterwards gives a leftover timer time to fire; the failure
    // would be a crash, not a failed expectation.
    view.reset();
    uitest::pumpFor(0.2);
}

TEST_F(ImageViewTest, AnImageWithoutFramesShowsItsStillPicture) {
    // A PNG loaded through the animated path still gives an image, but with zero frames. The view
    // then puts the image object itself on the layer and creates no timer.
    auto still = BTRImage::animatedImageWithData(uikit_test::pngOf(plat::Color::rgb(0, 0, 1)));
    ASSERT_TRUE(still);
    EXPECT_FALSE(still->isAnimated());
    EXPECT_EQ(still->totalImageFrames(), 0u);
    view->setImage(still);
    view->viewWillDraw();
    EXPECT_FALSE(view->isAnimationRunning());
    EXPECT_EQ(view->imageLayer()->contents(), still);
    EXPECT_FALSE(view->animatedTimer());
}

TEST_F(ImageViewTest, ADamagedGifShowsNoFramesAndNothingCrashes) {
    std::string good = uikit_test::readBytes(uikit_test::makeThreeFrameGif(dir / "good.gif"));
    // The first frame's pixels are there, the rest is cut off.
    auto cut = BTRImage::animatedImageWithData(good.substr(0, good.size() - 40));
    // Both outcomes are accepted for cut-off data: no image at all, or an image that does not
    // count as animated. Data that is no picture, and an unknown name, must give null.
    if (cut) {
        EXPECT_FALSE(cut->isAnimated());
        view->setImage(cut);
        view->viewWillDraw();
        EXPECT_FALSE(view->isAnimationRunning());
    }
    EXPECT_FALSE(BTRImage::animatedImageWithData(std::string(300, '\x01')));
    EXPECT_FALSE(BTRImage::animatedImage("no-such-image-anywhere"));
}

TEST_F(ImageViewTest, ANewImageStartsAtTheKeptFrameWhenItHasOne) {
    view->setImage(gif(5, 5, 5));
    view->viewWillDraw();
    ASSERT_TRUE(uitest::pumpUntil([&] { return view->currentFrame() == 2; }));
    // The frame index survives the change of image. Index 2 exists in the new three-frame GIF, so
    // its first shown picture is frame 2, not frame 0.
    view->setImage(gif(50, 50, 50));
    view->viewWillDraw();
    EXPECT_EQ(shownColor(), 2);

    // Two frames only: index 2 lies beyond them, so playback starts at 0.
    auto twoFrames = dir / "two.gif";
    // Needs ImageMagick's convert on the machine. The assertion on its status ends the test here
    // if the file could not be made.
    auto made2 = testsupport::runCommand("convert -size 8x8 -delay 50 xc:red -delay 50 xc:lime '" +
                                         twoFrames.string() + "'");
    ASSERT_EQ(made2.status, 0);
    view->setImage(BTRImage::animatedImageWithContentsOfFile(twoFrames));
    view->viewWillDraw();
    EXPECT_EQ(view->currentFrame(), 0u);
    EXPECT_EQ(shownColor(), 0);
}

TEST_F(ImageViewTest, StopOnAPlainImageClearsTheView) {
    view->setImage(plat::Image::filled({8, 8}, plat::Color::rgb(1, 0, 0)));
    ASSERT_TRUE(view->imageLayer()->contents());
    // Stopping empties the layer even when nothing was playing, so a caller that wants to keep a
    // still picture must not call this.
    view->stopGifAnimation();
    EXPECT_FALSE(view->imageLayer()->contents());
}

TEST_F(ImageViewTest, TheImageLayerFollowsTheViewAndForwardsItsProperties) {
    view->setFrame(Rect(0, 0, 30, 20));
    EXPECT_EQ(view->imageLayer()->frame(), Rect(0, 0, 30, 20));
    // The radius goes to the image layer and the view's own layer keeps 0, so code that reads the
    // view's layer directly will not see it.
    view->setCornerRadius(6);
    EXPECT_EQ(view->cornerRadius(), 6);
    EXPECT_EQ(view->layer()->cornerRadius(), 0);
    auto scale = plat::Transform3D::scale(2, 2);
    view->setTransform(scale);
    EXPECT_EQ(view->transform(), scale);
    // The frame, radius and transform changes above must leave no animation attached, or the
    // picture would trail behind the view.
    EXPECT_TRUE(view->imageLayer()->animationKeys().empty());
}
