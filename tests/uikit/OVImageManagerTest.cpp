// The location-keyed picture cache with round copies made on demand.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/core/MainQueue.h"
#include "platform/ui/Color.h"
#include "uikit/images/ImageCache.h"
#include "uikit/images/OVImageManager.h"
#include "uitest/UiTestEnvironment.h"

namespace {

using lumoro::OVImageManager;
using lumoro::SVPictureLocation;

// Fills the three fields that make up a cache key, in the order in which they appear in the key's
// text.
SVPictureLocation locationOf(int64_t volume, int32_t local, int64_t secret) {
    SVPictureLocation location;
    location.volume_id = volume;
    location.local_id = local;
    location.secret = secret;
    return location;
}

// All tests share the one instance of the manager, so pictures left by one would be found by the
// next and would upset the counts. It is emptied on both sides of each test.
class OVImageManagerTest : public ::testing::Test {
protected:
    void SetUp() override { manager.removeAllObjects(); }
    void TearDown() override { manager.removeAllObjects(); }
    OVImageManager& manager = OVImageManager::instance();
};

TEST_F(OVImageManagerTest, KeysKeepLocalIdsApartWhereTheSharedCacheJoinsThem) {
    const SVPictureLocation first = locationOf(-1, 7, 42), second = locationOf(-1, 8, 42);
    // The volume id is written as an unsigned 64-bit number, so -1 becomes 2^64 - 1, while the
    // local id keeps its sign, as "1_-1_2" shows. The round key is the full key with the radius
    // added, which keeps copies of different radii apart.
    EXPECT_EQ(OVImageManager::fullKey(first), "18446744073709551615_7_42");
    EXPECT_EQ(OVImageManager::roundKey(first, 30), "18446744073709551615_7_42_30");
    EXPECT_EQ(OVImageManager::fullKey(locationOf(1, -1, 2)), "1_-1_2");

    const auto red = plat::Image::filled({8, 8}, plat::Color::rgb255(255, 0, 0));
    const auto blue = plat::Image::filled({8, 8}, plat::Color::rgb255(0, 0, 255));
    manager.setObject(red, OVImageManager::fullKey(first));
    manager.setObject(blue, OVImageManager::fullKey(second));
    EXPECT_EQ(manager.getImageFromCache(first), red);
    EXPECT_EQ(manager.getImageFromCache(second), blue);

    // Both locations have volume -1 and secret 42 and differ only in the local id, so the second
    // picture replaces the first under one key and asking for the first gives blue.
    lumoro::ImageCache shared;
    shared.setImage(red, first);
    shared.setImage(blue, second);
    EXPECT_EQ(shared.imageFromMemory(first), blue) << "the shared cache's key has no local id";
}

TEST_F(OVImageManagerTest, ARoundCopyIsMadeFromTheFullPictureOnceAndKept) {
    const SVPictureLocation location = locationOf(5, 1, 6);
    // A miss must leave no entry behind either, so the count stays at zero.
    EXPECT_EQ(manager.getImageFromCache(location, 10), nullptr) << "nothing cached: nothing made";
    EXPECT_EQ(manager.count(), 0u);

    manager.setObject(plat::Image::filled({40, 40}, plat::Color::rgb255(0, 200, 0)), OVImageManager::fullKey(location));
    // No entry exists under the round key yet, so the copy is cut from the picture under the full
    // key and then stored under the round one.
    const auto rounded = manager.getImageFromCache(location, 10);
    ASSERT_TRUE(rounded);
    EXPECT_EQ(manager.objectForKey(OVImageManager::roundKey(location, 10)), rounded);
    EXPECT_EQ(manager.getImageFromCache(location, 10), rounded) << "the kept copy, not a new one";
    // The corner is cut away; the middle and the edges' middles stay.
    const double scale = rounded->pixelWidth() / 40.0;
    EXPECT_LT(rounded->pixelAt(0, 0).alpha, 0.1);
    // The copy may have more pixels than points, so positions are scaled: at 80 pixels wide the
    // scale is 2 and the middle is pixel 40. With radius 10 the straight part of the top edge runs
    // from 10 to 30, so its middle at 20 stays opaque.
    EXPECT_GT(rounded->pixelAt(int(20 * scale), int(20 * scale)).alpha, 0.9);
    EXPECT_GT(rounded->pixelAt(int(20 * scale), 0).alpha, 0.9);
    EXPECT_GT(rounded->pixelAt(int(20 * scale), int(20 * scale)).green, 0.7);
}

TEST_F(OVImageManagerTest, ALookUpFromAnotherThreadIsAnsweredOnTheMainThread) {
    const SVPictureLocation location = locationOf(9, 0, 9);
    const auto picture = plat::Image::filled({4, 4}, plat::Color::rgb255(1, 2, 3));
    manager.setObject(picture, OVImageManager::fullKey(location));
    std::atomic<bool> done{false};
    plat::ImagePtr found;
    std::thread asking([&] {
        found = manager.getImageFromCache(location);
        done = true;
    });
    // The main thread has to keep serving its queue here, because the other thread's look-up is
    // answered on it. Joining at once would leave each thread waiting for the other. Reading found
    // needs no lock, since it happens after the join.
    ASSERT_TRUE(uitest::pumpUntil([&] { return done.load(); }));
    asking.join();
    EXPECT_EQ(found, picture);
}

TEST_F(OVImageManagerTest, TheOldestPicturesGoPastTheCountLimitAndNoPictureIsStored) {
    // The loop includes the limit itself, so it stores one picture more than fits and exactly the
    // oldest, k0, has to go.
    for (size_t i = 0; i <= OVImageManager::kCountLimit; ++i)
        manager.setObject(plat::Image::filled({2, 2}, plat::Color::rgb255(9, 9, 9)), "k" + std::to_string(i));
    EXPECT_EQ(manager.count(), OVImageManager::kCountLimit);
    EXPECT_EQ(manager.objectForKey("k0"), nullptr);
    EXPECT_NE(manager.objectForKey("k1"), nullptr);
    manager.setObject(nullptr, "none");
    EXPECT_EQ(manager.objectForKey("none"), nullptr);
    EXPECT_EQ(OVImageManager::roundCornersImageCornerRadius(4, nullptr), nullptr);
}

TEST(AddRoundedRectToPath, AZeroOvalGivesThePlainRectangle) {
    // One zero measure is enough for the plain rectangle, even with the other at 4. Only the
    // numbers of path elements are compared; rounded corners add some.
    const plat::Rect rect(0, 0, 20, 10);
    EXPECT_EQ(lumoro::addRoundedRectToPath(rect, 0, 4).elements().size(), plat::BezierPath::rect(rect).elements().size());
    EXPECT_GT(lumoro::addRoundedRectToPath(rect, 4, 4).elements().size(), plat::BezierPath::rect(rect).elements().size());
}

}  // namespace
