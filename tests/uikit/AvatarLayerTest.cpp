// The avatar layer: pictures from the shared cache or downloaded, the grey
// background meanwhile, and late results of earlier subjects ignored.

#include <gtest/gtest.h>

#include "FileDownloadQueue.h"
#include "ImageFixtures.h"
#include "Pixels.h"
#include "platform/core/Log.h"
#include "uikit/images/CAAvatarLayer.h"
#include "uitest/UiTestEnvironment.h"

using namespace lumoro;
using plat::Color;

namespace {

class AvatarLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file-serving queue becomes the shared one before the layer exists, so the layer's
        // downloads are answered from the `served` folder.
        queue = std::make_shared<uikit_test::FileDownloadQueue>(served.path());
        DownloadQueue::setShared(queue);
        layer = CAAvatarLayer::make();
    }
    // Drops the global reference, so that later tests do not reach this queue and its temporary
    // folder.
    void TearDown() override { DownloadQueue::setShared(nullptr); }

    // A user whose small picture is served in `color`; no colour: no photo.
    SVAvatarUserPtr user(int32_t id, std::optional<Color> color) {
        auto u = std::make_shared<SVAvatarUser>();
        u->n_id = id;
        if (!color) return u;
        auto location = std::make_shared<SVPictureLocation>();
        // The volume id names the served file: user 1 is answered from "1001.png". The download's
        // own target is a path in the separate `local` folder, so source and result cannot
        // collide.
        location->volume_id = 1000 + id;
        location->secret = id;
        location->path = local / std::to_string(id);
        // The picture is written before the user is handed to a layer, because setUser may start
        // the download at once.
        uikit_test::writeBytes(served / (std::to_string(location->volume_id) + ".png"), uikit_test::pngOf(*color));
        u->photo = std::make_shared<SVAvatarPhoto>(SVAvatarPhoto{location});
        return u;
    }
    static bool shows(const std::shared_ptr<CAAvatarLayer>& layer, Color color) {
        auto& contents = layer->contents();
        // Empty contents mean that the background shows, which counts as no colour here and also
        // protects the pixel read.
        return contents && uikit_test::near(contents->pixelAt(8, 8), color);
    }

    // Members are destroyed in reverse order, so the layer and queue pointers go before the
    // folders are removed.
    testsupport::TempDir served, local;
    std::shared_ptr<uikit_test::FileDownloadQueue> queue;
    std::shared_ptr<CAAvatarLayer> layer;
    const Color red = Color::rgb(1, 0, 0), blue = Color::rgb(0, 0, 1);
};

}  // namespace

TEST_F(AvatarLayerTest, StartsAsAGreyBackgroundThatDoesNotAnimate) {
    ASSERT_TRUE(layer->backgroundColor());
    EXPECT_EQ(*layer->backgroundColor(), Color::white(0.5));
    // With these keys off, a picture that arrives replaces the background in one step, without a
    // cross-fade.
    for (const char* key : {"onOrderIn", "onOrderOut", "sublayers", "contents", "bounds"})
        EXPECT_FALSE(layer->implicitAnimationEnabled(key)) << key;
    EXPECT_FALSE(layer->contents());
}

TEST_F(AvatarLayerTest, DownloadsTheUsersPictureAndShowsIt) {
    auto cache = std::make_shared<ImageCache>();
    layer->setCacheDictionary(cache);
    auto alice = user(1, red);
    layer->setUser(alice);
    EXPECT_EQ(layer->type(), CAAvatarLayer::User);
    // Type and hash change inside setUser itself, while the contents follow once the event loop
    // has run.
    EXPECT_EQ(layer->currentHash(), alice->photo->photo_small->hashCacheKey());
    EXPECT_FALSE(layer->contents()) << "the background shows while the picture comes";
    ASSERT_TRUE(uitest::pumpUntil([&] { return shows(layer, red); }));
    EXPECT_FALSE(layer->downloadItem());
    // The finished picture is stored under the location's hash key, where the next layer with this
    // cache will look.
    EXPECT_TRUE(cache->objectForKey(alice->photo->photo_small->hashCacheKey()));
}

TEST_F(AvatarLayerTest, TextSubjectsShowTheBackgroundAndTheSameTextDoesNothing) {
    layer->setUser(user(1, red));
    ASSERT_TRUE(uitest::pumpUntil([&] { return shows(layer, red); }));
    layer->setText("AB");
    EXPECT_EQ(layer->type(), CAAvatarLayer::Text);
    EXPECT_FALSE(layer->contents()) << "a different text clears the picture at once";
    EXPECT_FALSE(layer->fileLocation());
    auto hash = layer->currentHash();
    // The change counter catches what the hash cannot: contents that are set again to the same
    // value.
    auto changes = layer->contentsChangeCount();
    layer->setText("AB");
    EXPECT_EQ(layer->currentHash(), hash);
    EXPECT_EQ(layer->contentsChangeCount(), changes);
    EXPECT_TRUE(layer->user()) << "other subjects' fields keep their last values";
}

TEST_F(AvatarLayerTest, AUserWithoutPhotoIgnoresTheDownloadOfThePreviousUser) {
    // While holding, the queue collects items and does not serve them, so the test decides when
    // the first download completes.
    queue->holding = true;
    layer->setUser(user(1, red));
    ASSERT_EQ(queue->held.size(), 1u);
    auto pending = queue->held[0];
    layer->setUser(user(2, std::nullopt));
    // The answer for user 1 arrives after the layer has moved on to user 2. There is no event to
    // wait for, so the loop runs for a fixed time to let a wrong update show itself.
    queue->release(pending);
    uitest::pumpFor(0.2);
    EXPECT_FALSE(layer->contents());
    EXPECT_FALSE(layer->drawImage());
}

TEST_F(AvatarLayerTest, ANewSubjectCancelsTheOldDownloadAndOnlyItsPictureShows) {
    queue->holding = true;
    layer->setUser(user(1, red));
    auto first = queue->held.at(0);
    layer->setUser(user(2, blue));
    // Starting a new download takes the old one out of the queue, marks it as cancelled and
    // detaches its listeners.
    ASSERT_EQ(queue->removed.size(), 1u);
    EXPECT_EQ(queue->removed[0], first);
    EXPECT_EQ(first->downloadState(), DownloadItem::Cancelled);
    EXPECT_TRUE(first->listeners().empty());
    ASSERT_EQ(queue->held.size(), 1u);
    // The newer download finishes first and the older one last, the order in which a stale red
    // picture could overwrite the blue one.
    queue->release(queue->held[0]);
    queue->release(first);  // too late, and cancelled: ignored
    ASSERT_TRUE(uitest::pumpUntil([&] { return shows(layer, blue); }));
    uitest::pumpFor(0.1);
    EXPECT_TRUE(shows(layer, blue));
}

TEST_F(AvatarLayerTest, ACachedSubjectLeavesTheOldDownloadToFinishAndIgnoresIt) {
    auto cache = std::make_shared<ImageCache>();
    layer->setCacheDictionary(cache);
    auto bob = user(2, blue);
    // Bob's picture is in the cache beforehand, so showing him needs no download.
    cache->setObject(bob->photo->photo_small->hashCacheKey(), plat::Image::filled({16, 16}, blue));
    queue->holding = true;
    layer->setUser(user(1, red));
    auto first = queue->held.at(0);
    layer->setUser(bob);
    EXPECT_TRUE(shows(layer, blue)) << "from the cache at once";
    // A cache hit does not cancel the running download, unlike the case above. Its result must
    // then be recognised as belonging to an earlier subject when it arrives.
    EXPECT_TRUE(queue->removed.empty());
    queue->release(first);
    uitest::pumpFor(0.2);
    EXPECT_TRUE(shows(layer, blue));
}

TEST_F(AvatarLayerTest, TwoLayersShareOneCacheAndWithoutACacheEveryRebuildDownloads) {
    auto cache = std::make_shared<ImageCache>();
    auto alice = user(1, red);
    layer->setCacheDictionary(cache);
    layer->setUser(alice);
    ASSERT_TRUE(uitest::pumpUntil([&] { return shows(layer, red); }));
    auto second = CAAvatarLayer::make();
    second->setCacheDictionary(cache);
    second->setUser(alice);
    // Checked without running the event loop: the second layer takes the picture from the cache
    // inside setUser, and the queue has still seen one download.
    EXPECT_TRUE(shows(second, red));
    EXPECT_EQ(queue->added.size(), 1u);

    auto uncached = CAAvatarLayer::make();
    uncached->setUser(alice);
    ASSERT_TRUE(uitest::pumpUntil([&] { return shows(uncached, red); }));
    uncached->rebuild();
    // 1 download for the cached pair, 1 for the uncached layer's setUser and 1 for its rebuild
    // make 3.
    EXPECT_EQ(queue->added.size(), 3u);
    // A layer waiting for its download keeps itself: the test ends after the picture came.
    ASSERT_TRUE(uitest::pumpUntil([&] { return shows(uncached, red); }));
}

TEST_F(AvatarLayerTest, DataThatIsNoPictureLeavesTheBackground) {
    auto mallory = user(3, red);
    // Replaces the valid picture that user() has just written as "1003.png", so the download
    // succeeds and the decoding fails.
    uikit_test::writeBytes(served / (std::to_string(mallory->photo->photo_small->volume_id) + ".png"), "<html>");
    plat::log::Capture capture;
    layer->setUser(mallory);
    // The contents never change in this case, so the log line is the sign that the data has been
    // handled.
    ASSERT_TRUE(uitest::pumpUntil([&] { return capture.contains("is no picture"); }));
    EXPECT_FALSE(layer->contents());
}

TEST_F(AvatarLayerTest, GroupChatsShowTheirPhoto) {
    auto chat = std::make_shared<SVAvatarChat>();
    chat->n_id = 7;
    // The helper user exists only to serve "1007.png" and build the photo, which the chat then
    // shares.
    chat->photo = user(7, blue)->photo;
    layer->setChat(chat);
    EXPECT_EQ(layer->type(), CAAvatarLayer::Chat);
    ASSERT_TRUE(uitest::pumpUntil([&] { return shows(layer, blue); }));
}
