// The picture components offscreen: the grid's aspect-fill view, the GIF
// layer's key times and frames (and files that are none), the cached image
// view's rounding, caches and wide-strip window, and the blurred view.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

#include "HeldDownloads.h"
#include "foundation/images/ImageUtils.h"
#include "media/images/BluredPhotoImageView.h"
#include "media/images/DiscreteKeyframeAnimation.h"
#include "media/images/GifAnimationLayer.h"
#include "media/images/MediaImageView.h"
#include "media/images/PhotoPictures.h"
#include "media/images/SVImageView.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "testsupport/TestEnvironment.h"

using lumoro::GifAnimationLayer;
using lumoro::MediaImageView;
using lumoro::SVImageView;

namespace {

using media_test::HeldDownloads;

// Tests take different volume numbers because the shared image cache outlives each test and
// TearDown does not empty it; a reused number could find an earlier test's picture. The path is
// only composed, as in 4201_7.jpg, and no file is written there.
lumoro::SVPictureLocationPtr locationNumbered(int64_t volume, const std::filesystem::path& folder) {
    auto location = std::make_shared<lumoro::SVPictureLocation>();
    location->volume_id = volume;
    location->secret = 7;
    location->dc_id = 1;
    location->path = folder / (std::to_string(volume) + "_7.jpg");
    return location;
}

// Three 8 x 8 frames with delays in hundredths of a second.
std::filesystem::path makeGif(const testsupport::TempDir& dir, const std::string& name, int d0, int d1, int d2,
                              int loop = 0) {
    auto path = dir / name;
    // Needs ImageMagick's convert on the machine. The frames are solid red, lime and blue, so one
    // pixel tells which frame is shown. A loop of 0 means repeat for ever.
    auto made = testsupport::runCommand("convert -size 8x8 -delay " + std::to_string(d0) + " xc:red -delay " +
                                        std::to_string(d1) + " xc:lime -delay " + std::to_string(d2) +
                                        " xc:blue -loop " + std::to_string(loop) + " '" + path.string() + "'");
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns a path.
    EXPECT_EQ(made.status, 0) << made.output;
    return path;
}

// A GIF whose screen and only image claim 30000 x 30000 pixels over a few
// bytes of data.
std::string hugeGifHeader() {
    std::string bytes = "GIF89a";
    // GIF stores its 16-bit numbers low byte first: 30000 is 0x7530 and goes out as 0x30, 0x75.
    auto le16 = [&](int v) { bytes += static_cast<char>(v & 0xFF), bytes += static_cast<char>((v >> 8) & 0xFF); };
    le16(30000), le16(30000);
    bytes += '\x80', bytes += '\0', bytes += '\0';  // a global table of two colours
    // The length is given because the literal holds zero bytes; read as a C string it would end at
    // the first of them. The last append below does the same.
    bytes += std::string("\0\0\0\xff\xff\xff", 6);
    // A comma starts an image descriptor: left, top, width and height follow, here the same 30000
    // x 30000 as the screen.
    bytes += ',';
    le16(0), le16(0), le16(30000), le16(30000);
    bytes += '\0';
    bytes += std::string("\x02\x02\x44\x01\x00\x3b", 6);
    return bytes;
}

// Gives each test its own temporary folder and puts back the process-wide state that tests change:
// the shared download queue and the animation clock.
class ImageViewsTest : public ::testing::Test {
protected:
    // gtest runs this even when an ASSERT has ended the test early, so a held queue or a stopped
    // clock cannot reach the next test.
    void TearDown() override {
        lumoro::DownloadQueue::setShared(nullptr);
        plat::AnimationEngine::shared().useManualClock(false);
    }
    testsupport::TempDir dir;
};

}  // namespace

TEST_F(ImageViewsTest, MediaViewFillsItsBoundsCentringTheOverflow) {
    struct Case {
        plat::Size image, bounds;
        plat::Rect drawn;
    };
    // The larger of the two scales wins, so the picture covers the bounds and the rest hangs over
    // equally on both sides. For 400 x 300 in 100 x 100 the scales are 0.25 and 0.333; the width
    // becomes 133.33 and x is (100 - 133.33) / 2 = -16.67, rounded to -17. For 1280 x 720 in 60 x
    // 34 the overhang is under half a point and rounds away; -0 equals 0. A picture without width
    // gives an empty rectangle.
    const Case cases[] = {
        {{400, 300}, {100, 100}, {-17, 0, 133, 100}},  // 133.33 rounded
        {{300, 400}, {100, 100}, {0, -17, 100, 133}},
        {{50, 50}, {100, 100}, {0, 0, 100, 100}},
        {{1280, 720}, {60, 34}, {-0, 0, 60, 34}},
        {{0, 300}, {100, 100}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaImageView::destinationRect(c.image, c.bounds), c.drawn)
            << c.image.width << "x" << c.image.height << " in " << c.bounds.width << "x" << c.bounds.height;

    // Drawn for real: the middle of a wide picture, its left and right cut off.
    auto picture = plat::Image::make({400, 300});
    {
        // The context lives in its own block, so drawing has ended before the picture is used.
        plat::GraphicsContext context(*picture);
        context.fillRect({0, 0, 100, 300}, plat::Color::rgb(1, 0, 0));
        context.fillRect({100, 0, 200, 300}, plat::Color::rgb(0, 0, 1));
        context.fillRect({300, 0, 100, 300}, plat::Color::rgb(0, 1, 0));
    }
    // At a scale of one third and an x of -17 the blue band covers about 16 to 83 of the view,
    // with red to its left and green to its right, which is why 2, 50 and 97 are sampled.
    auto view = std::make_shared<MediaImageView>(plat::Rect{0, 0, 100, 100});
    view->setImage(picture);
    auto shot = plat::Image::make({100, 100});
    view->drawIntoImage(*shot, view->bounds());
    EXPECT_GT(shot->pixelAt(50, 50).blue, 0.9);
    EXPECT_GT(shot->pixelAt(2, 50).red, 0.9) << "the red edge from x 0 to 16 shows its last 16 points";
    EXPECT_GT(shot->pixelAt(97, 50).green, 0.9);
}

TEST_F(ImageViewsTest, GifLayerStepsThroughFramesByTheirOwnDelays) {
    auto layer = GifAnimationLayer::layerWithGifFilePath(makeGif(dir, "three.gif", 10, 20, 30, 2));
    ASSERT_EQ(layer->numberOfFrames(), 3u);
    EXPECT_GT(layer->loopCount(), 0u) << "a limited loop count";
    EXPECT_NEAR(layer->totalDuration(), 0.6, 1e-9);
    ASSERT_TRUE(layer->contents()) << "frame 0 is shown at once";
    EXPECT_GT(layer->contents()->pixelAt(4, 4).red, 0.9);

    // With the manual clock on, time moves by advance() and not by the wall clock, so the frame
    // expected at each step is exact.
    plat::AnimationEngine::shared().useManualClock(true);
    layer->startAnimating();
    auto animation = std::dynamic_pointer_cast<lumoro::DiscreteKeyframeAnimation>(
        layer->animationForKey(GifAnimationLayer::kAnimationKey));
    ASSERT_TRUE(animation);
    // Key times are the running sum of the delays over the total: 0, 0.1 / 0.6, 0.3 / 0.6 and 0.6
    // / 0.6. Three frames thus give four keys; the last value, 3, marks the end and is no frame
    // index.
    const std::vector<double> expected{0, 1.0 / 6, 0.5, 1};
    ASSERT_EQ(animation->keyTimes().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(animation->keyTimes()[i], expected[i], 1e-9) << i;
    EXPECT_EQ(animation->values(), (std::vector<double>{0, 1, 2, 3}));
    EXPECT_NEAR(animation->duration(), 0.6, 1e-9);
    EXPECT_EQ(animation->repeatCount(), static_cast<double>(layer->loopCount()));

    struct Step {
        double fraction;
        double frame;
    };
    // Values step and do not blend. Frame 1 lasts from 0.1 s to 0.3 s, so 0.29 s still gives 1 and
    // 0.31 s gives 2.
    for (const Step& s : {Step{0.05 / 0.6, 0}, Step{0.15 / 0.6, 1}, Step{0.29 / 0.6, 1}, Step{0.31 / 0.6, 2}})
        EXPECT_EQ(animation->valueAt(s.fraction), s.frame) << s.fraction;

    plat::AnimationEngine::shared().advance(0);  // the animation starts on this frame
    plat::AnimationEngine::shared().advance(0.15);
    // display() makes the layer take up the frame for the current time; advancing to 0.15 s lands
    // in the second frame, the lime one.
    layer->display();
    EXPECT_EQ(layer->currentIndex(), 1u);
    ASSERT_TRUE(layer->contents());
    EXPECT_GT(layer->contents()->pixelAt(4, 4).green, 0.9);

    layer->pauseAnimating();
    // The clock is now at 0.35 s, inside the third frame. The pause holds the picture but not the
    // time: after resuming, the layer goes straight to frame 2 without another advance.
    plat::AnimationEngine::shared().advance(0.2);
    layer->display();
    EXPECT_EQ(layer->currentIndex(), 1u) << "a paused layer keeps its frame";
    layer->resumeAnimating();
    layer->display();
    EXPECT_EQ(layer->currentIndex(), 2u);

    auto forever = GifAnimationLayer::layerWithGifFilePath(makeGif(dir, "forever.gif", 10, 10, 10, 0));
    forever->startAnimating();
    auto endless = forever->animationForKey(GifAnimationLayer::kAnimationKey);
    ASSERT_TRUE(endless);
    EXPECT_TRUE(std::isinf(endless->repeatCount()));
}

TEST_F(ImageViewsTest, GifLayerOfAFileThatIsNoAnimationStaysEmpty) {
    // A valid GIF read back as bytes, from which the damaged cases below are cut.
    const std::string good = [&] {
        std::ifstream in(makeGif(dir, "good.gif", 10, 10, 10), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    struct Case {
        const char* name;
        std::string bytes;
    };
    // 13 bytes are the signature and the screen descriptor, a correct start with no frame after
    // it. The huge one has sound sizes in form but far too little data to fill them.
    const Case cases[] = {
        {"text", "this is no picture"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"header only", good.substr(0, 13)},
        {"30000 x 30000", hugeGifHeader()},
    };
    for (const Case& c : cases) {
        const auto path = dir / (std::string(c.name) + ".gif");
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the layer opens the file.
        std::ofstream(path, std::ios::binary) << c.bytes;
        auto layer = GifAnimationLayer::layerWithGifFilePath(path);
        EXPECT_EQ(layer->numberOfFrames(), 0u) << c.name;
        EXPECT_FALSE(layer->contents()) << c.name;
        // Starting an empty layer must do nothing: no animation is added, and asking for frame 0
        // gives no picture.
        layer->startAnimating();
        EXPECT_FALSE(layer->animationForKey(GifAnimationLayer::kAnimationKey)) << c.name;
        EXPECT_FALSE(layer->copyImageAtFrameIndex(0)) << c.name;
    }
    auto missing = GifAnimationLayer::layerWithGifFilePath(dir / "missing.gif");
    EXPECT_EQ(missing->numberOfFrames(), 0u);
}

TEST_F(ImageViewsTest, WideStripShowsTheMiddleWindowOnlyAtExactlyTwoHundredFiftyByForty) {
    auto picture = plat::Image::make({600, 300});
    {
        plat::GraphicsContext context(*picture);
        context.fillRect({0, 0, 175, 300}, plat::Color::rgb(1, 0, 0));
        context.fillRect({175, 0, 250, 300}, plat::Color::rgb(0, 0, 1));
        context.fillRect({425, 0, 175, 300}, plat::Color::rgb(0, 1, 0));
    }
    // The window is centred: (600 - 250) / 2 = 175 up to 425, exactly the blue band. A window off
    // by one pixel would show red at its left end or green at its right end.
    auto strip = SVImageView::stripWindow(picture, {600, 300}, {250, 40});
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->size(), (plat::Size{250, 40}));
    EXPECT_GT(strip->pixelAt(0, 10).blue, 0.9) << "the window starts at x 175";
    EXPECT_GT(strip->pixelAt(249, 10).blue, 0.9);
    // In these three cases the same picture object comes back: the view is 41 high, the stated
    // width is no more than the window's, or the stated size is empty. The size passed in decides,
    // since the picture itself is 600 wide throughout.
    EXPECT_EQ(SVImageView::stripWindow(picture, {600, 300}, {250, 41}), picture);
    EXPECT_EQ(SVImageView::stripWindow(picture, {250, 300}, {250, 40}), picture);
    EXPECT_EQ(SVImageView::stripWindow(picture, {}, {250, 40}), picture);
}

TEST_F(ImageViewsTest, RoundedEntriesAreKeyedByRoundSizeAndBorderRed) {
    auto location = locationNumbered(4101, dir.path());
    auto a = SVImageView::make({0, 0, 100, 100});
    auto b = SVImageView::make({0, 0, 100, 100});
    a->setRoundSize(6);
    b->setRoundSize(6);
    // The two views are different objects, so equal keys mean that the key comes from the location
    // and the look. That is what lets one view find a picture rounded by another.
    EXPECT_EQ(a->getKeyFromFileLocation(*location), b->getKeyFromFileLocation(*location));
    b->setRoundSize(8);
    EXPECT_NE(a->getKeyFromFileLocation(*location), b->getKeyFromFileLocation(*location));
    b->setRoundSize(6);
    b->setBorderColor(plat::Color::rgb(0.5, 0, 0));
    EXPECT_NE(a->getKeyFromFileLocation(*location), b->getKeyFromFileLocation(*location));
    // Green and blue now differ between the borders while red is 0.5 in both, and the keys match
    // again. Views whose borders differ in those parts alone therefore share one rounded entry.
    a->setBorderColor(plat::Color::rgb(0.5, 1, 1));
    EXPECT_EQ(a->getKeyFromFileLocation(*location), b->getKeyFromFileLocation(*location)) << "only red counts";

    auto rounded = a->roundedImage(plat::Image::filled({40, 40}, plat::Color::rgb(0, 0, 1)), {40, 40});
    ASSERT_TRUE(rounded);
    EXPECT_LT(rounded->pixelFromTop(0, 0).alpha, 0.1) << "a cut corner";
    EXPECT_GT(rounded->pixelFromTop(20, 20).alpha, 0.9);
    // With no picture, or a size with a zero side, there is nothing to round and the result is
    // null.
    EXPECT_FALSE(a->roundedImage(nullptr, {40, 40}));
    EXPECT_FALSE(a->roundedImage(rounded, {0, 40}));
}

TEST_F(ImageViewsTest, CachedPictureShowsAtOnceAndADownloadFillsTheCacheEvenForAReplacedObject) {
    auto queue = std::make_shared<HeldDownloads>();
    lumoro::DownloadQueue::setShared(queue);
    auto cached = locationNumbered(4201, dir.path());
    auto picture = plat::Image::filled({30, 20}, plat::Color::rgb(1, 0, 0));
    // Put in the cache before the view gets its object, so setObject can show it in the same call
    // and the queue stays empty.
    lumoro::ImageCache::sharedManager().setImage(picture, *cached);

    auto view = SVImageView::make({0, 0, 30, 20});
    view->setObject(lumoro::SVImageObject::initWithLocation(cached));
    EXPECT_EQ(view->image(), picture) << "round size 0: the cached picture as it is";
    EXPECT_TRUE(queue->held.empty());
    // A picture shown unrounded is not copied into the rounded half of the cache.
    EXPECT_FALSE(SVImageView::getCacheImageByHash(view->getKeyFromFileLocation(*cached)));

    // Not cached, no placeholder: empty until the download, which then shows.
    auto fresh = locationNumbered(4202, dir.path());
    view->setObject(lumoro::SVImageObject::initWithLocation(fresh));
    EXPECT_FALSE(view->image());
    ASSERT_EQ(queue->held.size(), 1u);
    auto blue = plat::Image::filled({30, 20}, plat::Color::rgb(0, 0, 1));
    queue->held[0]->finish(blue->pngData());
    // The downloaded bytes reach the view later than finish() returns, so the test pumps until a
    // picture appears.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return view->image() != nullptr; }));
    EXPECT_GT(view->image()->pixelAt(5, 5).blue, 0.9);

    // A late download for an object the view no longer shows: cache only.
    // (The message item holds the object, as a cell's item does.)
    auto late = locationNumbered(4203, dir.path());
    auto lateObject = lumoro::SVImageObject::initWithLocation(late);
    view->setObject(lateObject);
    ASSERT_EQ(queue->held.size(), 2u);
    // The view moves on while the second item is unfinished. HeldDownloads keeps removed items, so
    // held[1] is still there to be finished below.
    view->setObject(lumoro::SVImageObject::initWithLocation(cached));
    queue->held[1]->finish(plat::Image::filled({30, 20}, plat::Color::rgb(0, 1, 0))->pngData());
    // Waits on the cache, because the view is expected not to change and so offers nothing to wait
    // for.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return lumoro::ImageCache::sharedManager().imageFromMemory(*late) != nullptr; }));
    EXPECT_EQ(view->image(), picture);
}

TEST_F(ImageViewsTest, RoundedDownloadWithoutASizeTakesTheFrameAndIsCachedRounded) {
    auto queue = std::make_shared<HeldDownloads>();
    lumoro::DownloadQueue::setShared(queue);
    auto location = locationNumbered(4301, dir.path());
    auto view = SVImageView::make({0, 0, 48, 32});
    view->setRoundSize(5);
    // Made without a size, so the view has to supply its own frame: the 96 x 64 download ends up
    // as 48 x 32.
    auto object = lumoro::SVImageObject::initWithLocation(location);
    view->setObject(object);
    ASSERT_EQ(queue->held.size(), 1u);
    queue->held[0]->finish(plat::Image::filled({96, 64}, plat::Color::rgb(0, 0, 1))->pngData());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return view->image() != nullptr; }));
    EXPECT_EQ(object->imageSize(), (plat::Size{48, 32})) << "the frame's size is written back";
    // Compared by pointer: the cached entry is the very picture on show, under the key for this
    // round size.
    EXPECT_EQ(SVImageView::getCacheImageByHash(view->getKeyFromFileLocation(*location)), view->image());
    EXPECT_LT(view->image()->pixelFromTop(0, 0).alpha, 0.1);

    // Shown again in another view: the rounded entry, no new download.
    auto again = SVImageView::make({0, 0, 48, 32});
    // Same location and same round size give the same key. A different round size would miss this
    // entry.
    again->setRoundSize(5);
    again->setObject(lumoro::SVImageObject::initWithLocation(location));
    EXPECT_EQ(again->image(), view->image());
    EXPECT_EQ(queue->held.size(), 1u);
}

TEST_F(ImageViewsTest, BlurSwitchShowsTheSamePictureBlurredThenSharp) {
    auto view = lumoro::BluredPhotoImageView::make({0, 0, 200, 100});
    auto sharp = plat::Image::make({200, 100});
    {
        plat::GraphicsContext context(*sharp);
        context.fillRect({0, 0, 100, 100}, plat::Color::rgb(0, 0, 0));
        context.fillRect({100, 0, 100, 100}, plat::Color::rgb(1, 1, 1));
    }
    view->setPhoto(nullptr);
    auto object = lumoro::SVImageObject::initWithLocation(locationNumbered(4401, dir.path()));
    // The picture is cached under the object's location before setObject, so the view shows it
    // without a download.
    lumoro::ImageCache::sharedManager().setImage(sharp, *object->location());
    view->setObject(object);
    EXPECT_EQ(view->image(), sharp);
    view->setIsAlwaysBlur(true);
    ASSERT_TRUE(view->image());
    EXPECT_NE(view->image(), sharp);
    // The sharp picture is kept beside the blurred one, which is how switching the blur off can
    // bring back the same object.
    EXPECT_EQ(view->originImage(), sharp);
    // Samples the border between the black and white halves, where a sharp picture would be near 0
    // or 1. The column comes from the blurred picture's own pixel width, so it stays in the middle
    // whatever size that copy has.
    const double edge = view->image()->pixelAt(view->image()->pixelWidth() / 2, 50).red;
    EXPECT_GT(edge, 0.1) << "radius 100 mixes the two halves";
    EXPECT_LT(edge, 0.9);
    auto blurred = view->image();
    view->setIsAlwaysBlur(true);
    EXPECT_EQ(view->image(), blurred) << "the same value changes nothing";
    view->setIsAlwaysBlur(false);
    EXPECT_EQ(view->image(), sharp);
}

// Copies made ahead on another thread are shown as they are by a view of
// their look, and are the very pixels the view would make itself; a view of
// another look makes its own.
TEST_F(ImageViewsTest, PhotoPicturesMadeAheadAreShownAsMadeAndMatchTheViewsOwnCopies) {
    auto photo = plat::Image::make({500, 250});
    {
        plat::GraphicsContext context(*photo);
        context.fillRect({0, 0, 250, 250}, plat::Color::rgb(0, 0, 1));
        context.fillRect({250, 0, 250, 250}, plat::Color::rgb(1, 0, 0));
    }
    // The round size is set before look() is read below, so the copies made ahead are made for
    // these corners. Two views built with the same frame have the same look, and one can check the
    // other.
    auto viewOf = [](plat::Rect frame) {
        auto view = lumoro::BluredPhotoImageView::make(frame);
        view->setRoundSize(4);
        return view;
    };
    auto ahead = viewOf({0, 0, 250, 125});
    auto own = viewOf({0, 0, 250, 125});
    lumoro::PhotoPictures pictures = lumoro::PhotoPictures::make(photo, ahead->look(), true);
    ASSERT_TRUE(pictures.rounded && pictures.blurred);
    // Looks at every seventh pixel in both directions to keep the test quick, and asks for exact
    // equality with no tolerance. Missing pictures or different pixel sizes count as not the same.
    auto samePixels = [](const plat::ImagePtr& a, const plat::ImagePtr& b) {
        if (!a || !b || a->pixelWidth() != b->pixelWidth() || a->pixelHeight() != b->pixelHeight()) return false;
        for (int y = 0; y < a->pixelHeight(); y += 7)
            for (int x = 0; x < a->pixelWidth(); x += 7)
                if (!(a->pixelAt(x, y) == b->pixelAt(x, y))) return false;
        // The rounded corner's pixels too.
        return a->pixelAt(0, 0) == b->pixelAt(0, 0) && a->pixelAt(1, 1) == b->pixelAt(1, 1);
    };

    // One view gets the finished copies, the other just the photo. Pointer checks show that the
    // first uses the copies as they are; pixel checks show that they match what the second makes.
    ahead->setPhotoPictures(pictures);
    own->setPhoto(photo);
    EXPECT_EQ(ahead->photo(), photo);
    EXPECT_EQ(ahead->image(), pictures.rounded);
    EXPECT_TRUE(samePixels(ahead->image(), own->image()));
    ahead->setIsAlwaysBlur(true);
    own->setIsAlwaysBlur(true);
    EXPECT_EQ(ahead->image(), pictures.blurred);
    EXPECT_TRUE(samePixels(ahead->image(), own->image()));
    ahead->setIsAlwaysBlur(false);
    EXPECT_EQ(ahead->image(), pictures.rounded);

    // Another size: the view rounds and blurs the photo itself.
    auto wider = viewOf({0, 0, 300, 150});
    auto widerOwn = viewOf({0, 0, 300, 150});
    wider->setPhotoPictures(pictures);
    widerOwn->setPhoto(photo);
    EXPECT_EQ(wider->photo(), photo);
    EXPECT_NE(wider->image(), pictures.rounded);
    EXPECT_TRUE(samePixels(wider->image(), widerOwn->image()));
    wider->setIsAlwaysBlur(true);
    widerOwn->setIsAlwaysBlur(true);
    EXPECT_NE(wider->image(), pictures.blurred);
    EXPECT_TRUE(samePixels(wider->image(), widerOwn->image()));
    // No photo shows nothing.
    wider->setPhotoPictures({});
    EXPECT_FALSE(wider->photo());
    EXPECT_FALSE(wider->image());
}

TEST_F(ImageViewsTest, DownloadsThatAreNoPictureLeaveThePlaceholderAndTheCacheAlone) {
    auto queue = std::make_shared<HeldDownloads>();
    lumoro::DownloadQueue::setShared(queue);
    const std::string png = plat::Image::filled({40, 40}, plat::Color::rgb(0, 0, 1))->pngData();
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"an error page", "<html><body>404</body></html>"},
        {"a truncated PNG", png.substr(0, png.size() / 2)},
        {"a 30000 x 30000 GIF header", hugeGifHeader()},
        {"nothing", ""},
    };
    auto placeholder = plat::Image::filled({40, 40}, plat::Color::rgb(0.5, 0.5, 0.5));
    int64_t volume = 4501;
    for (const Case& c : cases) {
        // Each case has its own volume number, so the cache check at the end cannot be answered by
        // another case's entry.
        auto location = locationNumbered(volume++, dir.path());
        auto view = SVImageView::make({0, 0, 40, 40});
        auto object = lumoro::SVImageObject::initWithLocation(location, placeholder);
        view->setObject(object);
        EXPECT_EQ(view->image(), placeholder) << c.name;
        // The last held item belongs to the object just set, since the queue keeps the items of
        // the earlier cases too.
        ASSERT_FALSE(queue->held.empty());
        // Heard after the object's own listener, which was added first.
        bool heard = false;
        auto listener = lumoro::DownloadEventListener::initWithItem(queue->held.back());
        // Both endings set the flag, because the test does not care whether bad bytes end as a
        // completed or a failed download, just that the view has had its turn.
        listener->setCompleteHandler([&](const lumoro::DownloadItemPtr&) { heard = true; });
        listener->setErrorHandler([&](const lumoro::DownloadItemPtr&) { heard = true; });
        queue->held.back()->addEvent(listener);
        queue->held.back()->finish(c.bytes);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return heard; })) << c.name;
        // Compared by pointer, so even a redrawn copy of the placeholder would fail here.
        EXPECT_EQ(view->image(), placeholder) << c.name;
        EXPECT_FALSE(lumoro::ImageCache::sharedManager().imageFromMemory(*location)) << c.name;
    }
}
