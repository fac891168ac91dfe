// The picture store's files and the shared image cache's two halves.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "media/images/ImageStorage.h"
#include "platform/ui/Image.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/images/ImageCache.h"

using lumoro::ImageCache;
using lumoro::ImageStorage;
using lumoro::SVPictureLocation;

namespace fs = std::filesystem;

namespace {

// Sets just the three numbers and leaves the other fields at their defaults, which is enough here
// because the cache looks pictures up by volume and secret.
SVPictureLocation location(int64_t volume, int32_t local, int64_t secret) {
    SVPictureLocation at;
    at.volume_id = volume;
    at.local_id = local;
    at.secret = secret;
    return at;
}

plat::ImagePtr picture() { return plat::Image::filled({40, 30}, plat::Color::rgb255(200, 40, 40)); }

}  // namespace

TEST(ImageStorage, PictureSavedByNameIsJpegInATiffNamedFileAndClearingEmptiesEverything) {
    // Saving reports back through the callback, so the test pumps until the flag is set before it
    // looks for the file.
    std::atomic<bool> saved = false;
    ImageStorage::saveImageWithName("avatar_5", picture(), [&] { saved = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return saved.load(); }));
    EXPECT_TRUE(fs::exists(ImageStorage::folder() / "avatar_5.tiff"));

    std::optional<std::string> data;
    std::atomic<bool> loaded = false;
    ImageStorage::loadFile("avatar_5", [&](const std::optional<std::string>& bytes) {
        // The bytes are stored before the flag, so whoever sees the flag true also sees the data.
        data = bytes;
        loaded = true;
    });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return loaded.load(); }));
    ASSERT_TRUE(data && data->size() > 2);
    // FF D8 opens a JPEG stream, whatever the file's extension says. The cast matters where char
    // is signed: there 0xFF would read as -1 and not equal 255.
    EXPECT_EQ(static_cast<unsigned char>((*data)[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>((*data)[1]), 0xD8);

    // One entry goes into each half of the shared cache first, so that the zero counts below come
    // from clearCache and not from a cache that was empty anyway.
    ImageCache::sharedManager().setImage(picture(), location(1, 0, 2));
    ImageCache::sharedManager().setRoundImageToMemory(picture(), 99);
    ImageStorage::clearCache();
    EXPECT_TRUE(fs::is_directory(ImageStorage::folder()));
    EXPECT_TRUE(fs::is_empty(ImageStorage::folder()));
    EXPECT_EQ(ImageCache::sharedManager().fullCount(), 0u);
    EXPECT_EQ(ImageCache::sharedManager().count(), 0u);
}

TEST(ImageStorage, MissingFileAndNamesWithAPathGiveNoData) {
    for (const std::string name : {"never_saved", "../outside", ""}) {
        SCOPED_TRACE(name);
        std::atomic<bool> loaded = false;
        // Starts with a value so that an empty result at the end proves the callback passed no
        // data.
        std::optional<std::string> data = std::string("x");
        ImageStorage::loadFile(name, [&](const std::optional<std::string>& bytes) {
            data = bytes;
            loaded = true;
        });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return loaded.load(); }));
        EXPECT_FALSE(data);
    }
    std::atomic<bool> saved = false;
    // A refused name still has to call back, or the pump would time out. The check then looks
    // where the joined path would have landed, one level above the folder.
    ImageStorage::saveImageWithName("../outside", picture(), [&] { saved = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return saved.load(); }));
    EXPECT_FALSE(fs::exists(ImageStorage::folder().parent_path() / "outside.tiff"));
}

TEST(ImageCacheHalves, LocationsShareAnEntryByVolumeAndSecretWhateverTheLocalId) {
    ImageCache cache;
    auto image = picture();
    cache.setImage(image, location(7, 1, 9));
    EXPECT_EQ(cache.imageFromMemory(location(7, 2, 9)), image);
    EXPECT_EQ(cache.imageFromMemory(location(7, 1, 9), 44), image) << "the round size is not used";
    EXPECT_EQ(cache.imageFromMemory(location(7, 1, 8)), nullptr);

    // Neither location is in the cache, so the edit must add nothing. The next edit moves a real
    // entry: the old key misses and the new one gives the same picture.
    cache.editCacheKey(location(1, 0, 1), location(2, 0, 2));
    EXPECT_EQ(cache.fullCount(), 1u);
    cache.editCacheKey(location(7, 0, 9), location(8, 0, 9));
    EXPECT_EQ(cache.imageFromMemory(location(7, 0, 9)), nullptr);
    EXPECT_EQ(cache.imageFromMemory(location(8, 0, 9)), image);

    cache.setImage(nullptr, location(3, 0, 3));
    EXPECT_EQ(cache.fullCount(), 1u) << "a missing picture is refused";
    cache.removeFromCache(location(8, 0, 9));
    EXPECT_EQ(cache.fullCount(), 0u);
}

TEST(ImageCacheHalves, EachHalfKeepsItsLastHundred) {
    ImageCache cache;
    auto image = picture();
    // 150 different keys go into each half. With the limit at 100 the oldest 50 are dropped, so
    // hash 49 is the last one gone and hash 50 the first one kept.
    for (uint64_t i = 0; i < 150; ++i) {
        cache.setRoundImageToMemory(image, i);
        cache.setImage(image, location(static_cast<int64_t>(i), 0, 1));
    }
    EXPECT_EQ(cache.count(), ImageCache::kCountLimit);
    EXPECT_EQ(cache.fullCount(), ImageCache::kCountLimit);
    EXPECT_EQ(cache.roundImageFromMemoryByHash(49), nullptr);
    EXPECT_EQ(cache.roundImageFromMemoryByHash(50), image);
    cache.setRoundImageToMemory(nullptr, 500);
    EXPECT_EQ(cache.roundImageFromMemoryByHash(500), nullptr);
}
