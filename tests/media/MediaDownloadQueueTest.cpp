// The chat's download queue with real cache files: one download per file id,
// photos served from complete cache files, cancelling.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "FileStoreFixture.h"
#include "media/download/MediaDownloadQueue.h"
#include "testsupport/TestEnvironment.h"

using lumoro::DownloadEventListener;
using lumoro::DownloadItem;
using lumoro::DownloadItemPtr;
using lumoro::MediaDownloadQueue;
using lumoro::SVPictureLocation;

namespace fs = std::filesystem;

namespace {

// Runs a MediaDownloadQueue over real files in a temporary cache folder and checks what each
// item's listeners hear. A test builds items with photo(), ties each to a Heard through listen(),
// starts them and pumps until the counts settle. The fixture's queue is installed as the shared
// one first, because items are started and cancelled without being handed a queue. Two items with
// the same id share one path and one download, which the waiting and cancelling tests rely on.
struct Heard {
    int complete = 0;
    int error = 0;
    // Empty before any completion and also after one without bytes, so a test has to check
    // complete before reading it.
    std::optional<std::string> result;
};

class DownloadQueueTest : public ::testing::Test {
protected:
    void SetUp() override { lumoro::DownloadQueue::setShared(queue); }
    void TearDown() override { lumoro::DownloadQueue::setShared(nullptr); }

    // The id and the fixed secret form the file name, so photo(41, 5) looks for "41_77.jpg" and a
    // second call gives a separate item on the same path.
    DownloadItemPtr photo(int64_t id, int32_t size, int32_t dc = 2) {
        auto location = std::make_shared<SVPictureLocation>();
        location->volume_id = id;
        location->secret = 77;
        location->dc_id = dc;
        location->path = cache.path() / (std::to_string(id) + "_77.jpg");
        return DownloadItem::photoItem(location, size);
    }

    void listen(const DownloadItemPtr& item, Heard& heard) {
        auto listener = DownloadEventListener::initWithItem(item);
        // The handlers keep a reference to heard, so it must live as long as a callback can still
        // come.
        listener->setCompleteHandler([&heard](const DownloadItemPtr& done) {
            ++heard.complete;
            heard.result = done->result();
        });
        listener->setErrorHandler([&heard](const DownloadItemPtr&) { ++heard.error; });
        item->addEvent(listener);
    }

    testsupport::TempDir cache;
    std::shared_ptr<MediaDownloadQueue> queue = std::make_shared<MediaDownloadQueue>();
};

}  // namespace

TEST_F(DownloadQueueTest, TwoItemsOfOneFileRunOneDownloadAndBothHearTheSameBytes) {
    auto first = photo(41, 5);
    auto second = photo(41, 5);
    media_test::writeFile(first->localPath(), "JPEG!");
    Heard a, b;
    listen(first, a);
    listen(second, b);
    first->start();
    second->start();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return a.complete == 1 && b.complete == 1; }));
    EXPECT_EQ(a.result, std::optional<std::string>("JPEG!"));
    EXPECT_EQ(b.result, a.result);
    EXPECT_EQ(queue->queuedCount(), 0u);
    EXPECT_EQ(queue->loadingCount(), 0u);
}

TEST_F(DownloadQueueTest, CacheFileShorterThanTheSizeIsNotServed) {
    auto item = photo(42, 1000);
    media_test::writeFile(item->localPath(), "short");
    Heard heard;
    listen(item, heard);
    item->start();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return queue->loadingCount() == 1; }));
    // Leaves time for a wrong completion to arrive; without it the zero below could pass too
    // early.
    testsupport::pumpFor(0.1);
    EXPECT_EQ(heard.complete, 0) << "it waits for a download";
    DownloadItemPtr running;
    // The lookup runs on the queue's own dispatcher, and sync makes sure running is set before it
    // is compared.
    queue->dispatcher()->sync([&] { running = queue->find(42); });
    EXPECT_EQ(running, item);
}

TEST_F(DownloadQueueTest, SizeZeroServesAnyNonEmptyCacheFile) {
    auto item = photo(43, 0);
    media_test::writeFile(item->localPath(), "x");
    Heard heard;
    listen(item, heard);
    item->start();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return heard.complete == 1; }));
    EXPECT_EQ(heard.result, std::optional<std::string>("x"));
}

TEST_F(DownloadQueueTest, ItemWithoutADataCentreCompletesAtOnceWithNoResult) {
    auto item = photo(44, 10, 0);
    Heard heard;
    listen(item, heard);
    item->start();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return heard.complete == 1; }));
    EXPECT_FALSE(heard.result);
}

TEST_F(DownloadQueueTest, CancelDeletesTheFileAndCompletesTheWaitersWithNoResult) {
    auto running = photo(45, 1000);
    auto waiting = photo(45, 1000);
    media_test::writeFile(running->localPath(), "partial");
    Heard cancelled, waiter;
    listen(running, cancelled);
    listen(waiting, waiter);
    running->start();
    waiting->start();
    // Both items must be in the queue before the cancel, or there would be no waiter to complete.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return queue->queuedCount() == 2; }));
    running->cancel();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return waiter.complete == 1; }));
    EXPECT_FALSE(waiter.result);
    EXPECT_EQ(cancelled.complete + cancelled.error, 0) << "a cancelled item's own listeners hear nothing";
    EXPECT_FALSE(fs::exists(running->localPath()));
    EXPECT_EQ(queue->queuedCount(), 0u);
    EXPECT_EQ(queue->loadingCount(), 0u);
}

TEST_F(DownloadQueueTest, CancellingAWaiterLeavesTheRunningDownloadAlone) {
    auto running = photo(46, 1000);
    auto waiting = photo(46, 1000);
    running->start();
    waiting->start();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return queue->queuedCount() == 2; }));
    waiting->cancel();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return queue->queuedCount() == 1; }));
    // One item remains queued and it is the one loading, so only the waiter was taken out.
    EXPECT_EQ(queue->loadingCount(), 1u);
}
