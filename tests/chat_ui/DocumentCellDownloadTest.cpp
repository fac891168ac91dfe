// A received document opened from its cell: the click downloads it through
// the document download, so that when the cell shows the file present the
// file has left "<id>.download" for the documents folder, the stored message
// (read back from the chat store) names it as an outgoing document and its
// thumbnail is in the picture cache; the next click opens that file. A link
// planted at the document's name is not followed: the document gets a new
// file of its own. A download whose ".download" file vanished is logged and
// leaves the stored message, the folder and the cell's links as they were.

#include <gtest/gtest.h>

#include "ChatStoreFixture.h"
#include "MediaCellFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "chat/ui/messagecells/MediaCellState.h"
#include "chat/ui/messagecells/MessageTableCellDocumentView.h"
#include "chat/ui/messagelist/MessageTableItemDocument.h"
#include "DocumentsFolderHost.h"
#include "foundation/FileUtilsHost.h"
#include "media/images/AvatarRecordOf.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"
#include "schema/local/LocalMessages.h"
#include "schema/local/TL_outDocument.h"
#include "uikit/images/ImageCache.h"

namespace chatuitest {
namespace {

using namespace lumoro;
namespace fs = std::filesystem;
using testsupport::pumpUntil;

constexpr int32_t kMessageId = 77;
constexpr int64_t kDocumentId = 601;

// Writes the document's bytes into the item's own path from a thread of its
// own and ends the item there, as the chat's queue does; with `vanish` the
// file is gone by the time the download ends.
class FileQueue : public DownloadQueue {
public:
    explicit FileQueue(std::string bytes) : bytes_(std::move(bytes)) {}
    ~FileQueue() override {
        for (auto& thread : threads_) thread.join();
    }
    void add(const DownloadItemPtr& item) override {
        std::lock_guard lock(mutex_);
        threads_.emplace_back([item, bytes = bytes_, vanish = vanish] {
            if (!vanish) std::ofstream(item->localPath(), std::ios::binary) << bytes;
            item->finish(std::nullopt, 0);
        });
    }
    void remove(const DownloadItemPtr&) override {}
    bool vanish = false;

private:
    std::string bytes_;
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

std::string pngBytes() { return plat::Image::filled({64, 48}, plat::Color::rgb255(20, 120, 220))->pngData(); }

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DocumentCellDownloadTest : public MediaCellTest {
protected:
    void SetUp() override {
        MediaCellTest::SetUp();
        fs::create_directories(documents.path());
        FileUtilsHost::install(std::make_shared<foundationtest::DocumentsFolderHost>(documents.path()));
        queue = std::make_shared<FileQueue>(pngBytes());
        DownloadQueue::setShared(queue);
        store = std::make_unique<Storage>(chatstoretest::settingsUnder(
            storeDir.path(), defaults, [] { return std::string(chatstoretest::kAccount); }, nullptr));
        MessageTableItemDocument::setDownloadStore(store.get());
    }
    void TearDown() override {
        MessageTableItemDocument::setDownloadStore(nullptr);
        DownloadQueue::setShared(nullptr);
        queue.reset();
        if (auto databases = store->queue()) databases->inDatabaseWithDealocing([](SqlConnection&) {});
        store.reset();
        FileUtilsHost::install(nullptr);
        MediaCellTest::TearDown();
    }

    // A received document with a thumbnail, stored as the chat engine stores it.
    std::shared_ptr<TL_localMessage> received() {
        auto thumb = TL_photoSize::create("s", thumbLocation, 90, 90, 100);
        auto document = TL_document::create(kDocumentId, 9, 5, 1700000000, "report.png", "image/png",
                                            int32_t(pngBytes().size()), thumb, 2);
        auto message = TL_localMessage::create(kMessageId, 5, TL_peerUser::create(8), false, false, 1700000000, "",
                                               TL_messageMediaDocument::create(document), 0, 0,
                                               TL_localMessage::kDelivered);
        bool inserted = false;
        store->insertMessage(message, [&] { inserted = true; });
        EXPECT_TRUE(pumpUntil([&] { return inserted; }));
        return message;
    }

    // The cell's item and the cell, after a click on the attach button has
    // started the download and the download's end has reached the cell.
    std::shared_ptr<MessageTableCellDocumentView> clickAndWaitForTheEnd(std::shared_ptr<MessageTableItemDocument>& item) {
        item = std::dynamic_pointer_cast<MessageTableItemDocument>(MessageTableItem::messageItemFromObject(received()));
        EXPECT_TRUE(item);
        if (!item) return nullptr;
        auto cell = cellFor<MessageTableCellDocumentView>(item);
        EXPECT_EQ(cell->cellState(), media_cell::Absent);
        cell->attachClicked();
        EXPECT_TRUE(item->downloadItem()) << "the click started a download";
        // The cell drops the download item once it has handled its end.
        EXPECT_TRUE(pumpUntil([&] { return !item->downloadItem(); }));
        return cell;
    }

    std::shared_ptr<TL_localMessage> storedMessage() const { return store->messageById(kMessageId); }

    testsupport::TempDir documents;
    testsupport::TempDir storeDir;
    plat::UserDefaults defaults{storeDir / "user-defaults.json"};
    std::shared_ptr<FileQueue> queue;
    std::unique_ptr<Storage> store;
    // Each test's own, as the picture cache is the process's.
    std::shared_ptr<TL_fileLocation> thumbLocation = TL_fileLocation::create(2, 980 + ++thumbs, 1, 981);
    static inline int64_t thumbs = 0;
};

TEST_F(DocumentCellDownloadTest, TheClickDownloadsThroughTheDocumentItemAndTheNextOneOpensTheKeptFile) {
    std::shared_ptr<MessageTableItemDocument> item;
    auto cell = clickAndWaitForTheEnd(item);
    ASSERT_TRUE(cell);
    const fs::path kept = documents.path() / "report.png";
    EXPECT_EQ(cell->cellState(), media_cell::Present);
    EXPECT_EQ(item->state(), MessageTableItemDocument::Downloaded);
    EXPECT_EQ(bytesOf(kept), pngBytes());
    EXPECT_FALSE(fs::exists(documents.path() / (std::to_string(kDocumentId) + ".download")));

    auto reread = storedMessage();
    ASSERT_TRUE(reread && reread->media);
    auto out = std::dynamic_pointer_cast<TL_outDocument>(reread->media->document);
    ASSERT_TRUE(out) << "the stored message holds the outgoing document";
    EXPECT_EQ(out->file_path, kept.string());
    EXPECT_EQ(out->n_id, kDocumentId);
    EXPECT_TRUE(ImageCache::sharedManager().imageFromMemory(*pictureLocationOf(thumbLocation)))
        << "the thumbnail is in the picture cache";

    cell->attachClicked();
    ASSERT_EQ(viewer_->shown.size(), 1u);
    EXPECT_EQ(viewer_->shown[0], kept);
}

TEST_F(DocumentCellDownloadTest, ALinkPlantedAtTheNameIsNeitherFollowedNorKept) {
    const fs::path outside = storeDir / "outside.png";
    std::ofstream(outside, std::ios::binary) << std::string(pngBytes().size(), 'o');  // the document's size
    fs::create_symlink(outside, documents.path() / "report.png");
    std::shared_ptr<MessageTableItemDocument> item;
    auto cell = clickAndWaitForTheEnd(item);
    ASSERT_TRUE(cell);
    EXPECT_EQ(bytesOf(outside), std::string(pngBytes().size(), 'o')) << "nothing was written through the link";
    EXPECT_TRUE(fs::is_symlink(documents.path() / "report.png"));
    auto out = std::dynamic_pointer_cast<TL_outDocument>(storedMessage()->media->document);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->file_path, (documents.path() / "report (1).png").string()) << "the link's name is taken";
    EXPECT_EQ(bytesOf(out->file_path), pngBytes());
    EXPECT_EQ(cell->cellState(), media_cell::Present);
}

TEST_F(DocumentCellDownloadTest, ADownloadWhoseFileVanishedIsLoggedAndChangesNothing) {
    queue->vanish = true;
    plat::log::Capture log;
    std::shared_ptr<MessageTableItemDocument> item;
    auto cell = clickAndWaitForTheEnd(item);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(log.contains("is gone; nothing is kept")) << log.joined();
    auto reread = storedMessage();
    ASSERT_TRUE(reread && reread->media);
    EXPECT_FALSE(std::dynamic_pointer_cast<TL_outDocument>(reread->media->document));
    EXPECT_TRUE(fs::is_empty(documents.path()));
    EXPECT_FALSE(ImageCache::sharedManager().imageFromMemory(*pictureLocationOf(thumbLocation)));
    EXPECT_EQ(cell->cellState(), media_cell::Absent) << "the cell offers the download again";
    EXPECT_EQ(item->state(), MessageTableItemDocument::NotDownloaded);
}

}  // namespace
}  // namespace chatuitest
