// Round avatar copies, images with margins, and the picture holder of a
// message cell fetching its file through the download queue.

#include <gtest/gtest.h>

#include "FileDownloadQueue.h"
#include "ImageFixtures.h"
#include "Pixels.h"
#include "platform/core/Log.h"
#include "uikit/images/ImageAdditions.h"
#include "uikit/images/OVImageUtils.h"
#include "uikit/images/SVImageObject.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::Color;

namespace {

// Checks drawn images by single pixels, and follows a picture object from its download request to
// its delegate. The fixture installs a FileDownloadQueue as the shared queue: servedPicture writes
// a file, the object adds a download item, the queue reads the file in the background, and the
// result reaches the recorder. As that happens later, the tests pump until the expected number of
// calls is in.
const Color kRed = Color::rgb(1, 0, 0);

bool transparent(const plat::ImagePtr& image, int x, int y) { return image->pixelAt(x, y).alpha < 0.05; }
bool opaqueRed(const plat::ImagePtr& image, int x, int y) { return uikit_test::near(image->pixelAt(x, y), kRed); }

class ImageDelegateRecorder : public SVImageObjectDelegate {
public:
    void didDownloadImage(const plat::ImagePtr& image, SVImageObject& object) override {
        // The object is kept by address only, to be compared, so a test has to hold its
        // SVImageObject for as long as it reads calls.
        calls.push_back({image, &object});
    }
    std::vector<std::pair<plat::ImagePtr, SVImageObject*>> calls;
};

class ImageHolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        queue = std::make_shared<uikit_test::FileDownloadQueue>(served.path());
        DownloadQueue::setShared(queue);
    }
    // The shared queue is global, so it is cleared to keep later tests from adding items to this
    // one.
    void TearDown() override { DownloadQueue::setShared(nullptr); }
    SVPictureLocationPtr servedPicture(int64_t volume, const std::string& bytes) {
        // The queue looks for the item's identifier plus ".png", so the file has to be named after
        // the volume to be found.
        uikit_test::writeBytes(served / (std::to_string(volume) + ".png"), bytes);
        auto location = std::make_shared<SVPictureLocation>();
        location->volume_id = volume;
        location->secret = 77;
        // Nothing is written to this path here, so the queue finds no local file and turns to the
        // served folder.
        location->path = local / std::to_string(volume);
        return location;
    }

    testsupport::TempDir served, local;
    std::shared_ptr<uikit_test::FileDownloadQueue> queue;
};

}  // namespace

TEST(ImageAdditionsTest, InsetsAddTransparentMarginsAroundThePicture) {
    auto image = plat::Image::filled({16, 16}, kRed);
    // The 4 adds columns at the left and the 2 adds the rows at y 0 and 1: 16 + 4 = 20 wide and 16
    // + 2 = 18 high. The picture then covers x 4 to 19 and y 2 to 17, and the checks below sit on
    // both sides of that border.
    auto framed = imageWithInsets(*image, {0, 4, 2, 0});
    EXPECT_EQ(framed->size(), (plat::Size{20, 18}));
    EXPECT_TRUE(opaqueRed(framed, 4, 2));
    EXPECT_TRUE(opaqueRed(framed, 19, 17));
    EXPECT_TRUE(transparent(framed, 3, 2));
    EXPECT_TRUE(transparent(framed, 4, 1));
    EXPECT_FALSE(bitmapImage(plat::Image()));
    EXPECT_TRUE(bitmapImage(*image));
}

TEST(OVImageUtilsTest, RoundedImageIsACircleAtTheScreenScale) {
    auto image = plat::Image::filled({10, 10}, kRed);
    for (double scale : {1.0, 2.0}) {
        auto round = OVImageUtils::roundedImage(image, {40, 40}, scale);
        ASSERT_TRUE(round);
        EXPECT_EQ(round->size(), (plat::Size{40, 40})) << scale;
        EXPECT_EQ(round->pixelWidth(), int(40 * scale));
        // At scale 1 the point (2, 2) is about 25.5 from the centre (20, 20), outside the radius
        // of 20. Scaling the test points along with the image keeps them at the same place of the
        // circle at scale 2, where the image is 80 pixels wide.
        int mid = round->pixelWidth() / 2, corner = int(2 * scale);
        EXPECT_TRUE(opaqueRed(round, mid, mid));
        EXPECT_TRUE(transparent(round, corner, corner));
        EXPECT_TRUE(opaqueRed(round, int(1 * scale), mid)) << "the circle reaches the left edge";
    }
    EXPECT_FALSE(OVImageUtils::roundedImage(nullptr, {40, 40}, 1));
}

TEST(OVImageUtilsTest, RoundedImageNewClipsToTheInscribedEllipse) {
    auto image = plat::Image::filled({10, 10}, kRed);
    auto oval = OVImageUtils::roundedImageNew(image, {60, 30}, 1);
    EXPECT_EQ(oval->size(), (plat::Size{60, 30}));
    // The half axes are 30 and 15 around (30, 15). This point is 27 / 30 = 0.9 of the way to the
    // left edge, so inside; a centred circle of 30 points would only begin at x 15.
    EXPECT_TRUE(opaqueRed(oval, 3, 15)) << "an ellipse, not a 30-point circle";
    EXPECT_TRUE(opaqueRed(oval, 30, 1));
    // Outside the ellipse: (27 / 30)² + (13 / 15)² is about 1.56, above 1.
    EXPECT_TRUE(transparent(oval, 3, 2));
    EXPECT_TRUE(transparent(oval, 57, 28));

    // Without an image this one still returns a clear picture of the asked size, where
    // roundedImage returns none.
    auto empty = OVImageUtils::roundedImageNew(nullptr, {20, 20}, 1);
    EXPECT_EQ(empty->size(), (plat::Size{20, 20}));
    EXPECT_TRUE(transparent(empty, 10, 10));
}

TEST(FileLocationTest, TheCacheKeyIsVolumeAndSecretAndItsHashIsStable) {
    SVPictureLocation a;
    a.volume_id = 12;
    a.secret = 34;
    EXPECT_EQ(a.cacheKey(), "12_34");
    SVPictureLocation b = a;
    EXPECT_EQ(a.hashCacheKey(), b.hashCacheKey());
    SVPictureLocation c;
    c.volume_id = 12;
    c.secret = 35;
    // The volume is the same and only the secret differs, so the hash has to cover both parts.
    EXPECT_NE(c.hashCacheKey(), a.hashCacheKey());
}

TEST_F(ImageHolderTest, OneDownloadHandsThePictureToTheDelegateWithTheObject) {
    auto recorder = std::make_shared<ImageDelegateRecorder>();
    auto placeholder = plat::Image::filled({2, 2}, Color::black());
    auto object = SVImageObject::initWithLocation(servedPicture(5, uikit_test::pngOf(kRed)), placeholder, 9, 0);
    object->setDelegate(recorder);
    EXPECT_EQ(object->sourceId(), 9);
    EXPECT_EQ(object->placeholder(), placeholder);

    object->initDownloadItem();
    object->initDownloadItem();
    EXPECT_EQ(queue->added.size(), 1u) << "a second call while downloading starts nothing";
    ASSERT_TRUE(object->downloadItem());
    EXPECT_EQ(object->downloadItem()->localPath().extension(), ".tiff");

    ASSERT_TRUE(uitest::pumpUntil([&] { return !recorder->calls.empty(); }));
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_EQ(recorder->calls[0].second, object.get());
    ASSERT_TRUE(recorder->calls[0].first);
    EXPECT_TRUE(opaqueRed(recorder->calls[0].first, 8, 8));
    EXPECT_TRUE(object->isLoaded());
    // The item is let go with the result. Were it kept, the next call would take the download for
    // a running one and add nothing.
    EXPECT_FALSE(object->downloadItem());

    // Loaded: only the item's presence is tested, so a new call fetches again.
    object->initDownloadItem();
    EXPECT_EQ(queue->added.size(), 2u);
    ASSERT_TRUE(uitest::pumpUntil([&] { return recorder->calls.size() == 2; }));
}

TEST_F(ImageHolderTest, OneDelegateServesManyObjectsAndBadDataArrivesAsNone) {
    auto recorder = std::make_shared<ImageDelegateRecorder>();
    auto good = SVImageObject::initWithLocation(servedPicture(1, uikit_test::pngOf(kRed)));
    auto bad = SVImageObject::initWithLocation(servedPicture(2, "this is no picture"));
    good->setDelegate(recorder);
    bad->setDelegate(recorder);
    // Has to exist before the downloads start, or the message about the bad data could be logged
    // before anything captures it.
    plat::log::Capture capture;
    good->initDownloadItem();
    bad->initDownloadItem();
    ASSERT_TRUE(uitest::pumpUntil([&] { return recorder->calls.size() == 2; }));
    // The two files are read in the background and may finish in either order, so each result is
    // matched by its object and not by its position.
    for (auto& [image, object] : recorder->calls) {
        if (object == good.get()) EXPECT_TRUE(image);
        else EXPECT_FALSE(image);
    }
    // Loaded means the download ended with data, even if no picture could be made from it; the
    // failed download in the next test stays not loaded.
    EXPECT_TRUE(bad->isLoaded());
    EXPECT_TRUE(capture.contains("is no picture"));
}

TEST_F(ImageHolderTest, AFailedDownloadLeavesTheObjectNotLoaded) {
    auto recorder = std::make_shared<ImageDelegateRecorder>();
    auto location = std::make_shared<SVPictureLocation>();
    location->volume_id = 404;
    location->path = local / "404";
    auto object = SVImageObject::initWithLocation(location);
    object->setDelegate(recorder);
    // Must be set before the item is added, since the queue checks it at that moment. Otherwise
    // the background read would find no 404.png and finish the item itself, without the error
    // type.
    queue->holding = true;
    object->initDownloadItem();
    auto item = object->downloadItem();
    ASSERT_TRUE(item);
    item->finish(std::nullopt, 3);  // an error type: only error handlers run
    // There is no call to wait for, so a short fixed time gives a wrong one the chance to arrive.
    uitest::pumpFor(0.1);
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_FALSE(object->isLoaded());
}
