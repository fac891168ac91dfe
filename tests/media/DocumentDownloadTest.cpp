// A document downloaded from the loopback service to the end: the file moves
// from "<id>.download" to its place in the documents folder, the stored
// message names it as an outgoing document, the thumbnail lands in the
// picture cache and the media folder; a file already in place is kept, a
// download whose file is gone keeps the message as it was, and a removed
// listener hears nothing.

#include <gtest/gtest.h>

#include <thread>

#include "ViewerFixture.h"
#include "DocumentsFolderHost.h"
#include "foundation/FileUtilsHost.h"
#include "media/download/DownloadDocumentItem.h"
#include "media/images/AvatarRecordOf.h"
#include "platform/core/Log.h"
#include "schema/local/LocalMessages.h"
#include "schema/local/TL_outDocument.h"
#include "service/HttpClient.h"
#include "testsupport/TestService.h"

namespace lumoro {
namespace {

namespace fs = std::filesystem;

// Fetches each item's bytes from the service into the item's own path, then
// ends the item as the chat's queue does.
class ServiceQueue : public DownloadQueue {
public:
    // Only a reference is kept, so the service has to outlive the queue. The fixture drops the
    // queue in TearDown, before its members are destroyed.
    explicit ServiceQueue(testsupport::TestService& service) : service_(service) {}
    // The request returns at once and the bytes go straight into the item's path. The callback
    // holds the item by value, which keeps it alive until finish has been called.
    void add(const DownloadItemPtr& item) override {
        HttpRequest request;
        request.url = service_.url("/files/" + std::to_string(item->identifier()));
        request.downloadFile = item->localPath();
        HttpClient::shared().start(request, [item](const HttpResponse& response, const std::optional<RestError>& error) {
            // A transport error and any status other than 200 both count as failed. Finish then
            // gets 1 in place of 0, so an error page is not taken for the document.
            const bool fetched = !error && response.status == 200;
            // The end is reported off the main thread, as the queue reports it.
            std::thread([item, fetched] { item->finish(std::nullopt, fetched ? 0 : 1); }).detach();
        });
    }
    // Nothing is taken back here: a request once started runs to its end.
    void remove(const DownloadItemPtr&) override {}

private:
    testsupport::TestService& service_;
};

// The picture is encoded anew on each call. The tests rely on equal bytes each time, for the
// served body, the document's size and the final comparison.
std::string pngBytes() { return plat::Image::filled({64, 48}, plat::Color::rgb255(20, 120, 220))->pngData(); }

class DocumentDownloadTest : public ::testing::Test {
protected:
    // Only document 501 has an answer at the service. The host sends the documents folder to a
    // temporary directory, so no real files are touched.
    void SetUp() override {
        fs::create_directories(documents.path());
        FileUtilsHost::install(std::make_shared<foundationtest::DocumentsFolderHost>(documents.path()));
        DownloadQueue::setShared(std::make_shared<ServiceQueue>(service));
        service.reply("GET", "/files/501", testsupport::Reply::text(pngBytes(), "image/png"));
    }
    void TearDown() override {
        DownloadQueue::setShared(nullptr);
        FileUtilsHost::install(nullptr);
    }

    // The document gives the true size of the served picture. The insert is reported by a
    // callback, so the helper waits for it: a download started earlier might not find message 77.
    // EXPECT is used because ASSERT cannot leave a function that returns a value.
    std::shared_ptr<TL_localMessage> stored(std::shared_ptr<SVPhotoSize> thumb, int64_t documentId = 501) {
        auto document = TL_document::create(documentId, 9, 5, 1700000000, "report.png", "image/png",
                                            int32_t(pngBytes().size()), std::move(thumb), 2);
        auto message = TL_localMessage::create(77, 5, TL_peerUser::create(8), false, false, 1700000000, "",
                                               TL_messageMediaDocument::create(document), 0, 0,
                                               TL_localMessage::kDelivered);
        bool inserted = false;
        chat.store->insertMessage(message, [&] { inserted = true; });
        EXPECT_TRUE(testsupport::pumpUntil([&] { return inserted; }));
        return message;
    }

    // Starts the download and waits for its end as a listener hears it.
    std::shared_ptr<DownloadDocumentItem> download(const std::shared_ptr<TL_localMessage>& message,
                                                   bool* fileInPlaceAtCompletion = nullptr) {
        auto item = DownloadDocumentItem::initWithObject(message, *chat.store, images);
        EXPECT_NE(item, nullptr);
        bool ended = false;
        auto listener = DownloadEventListener::initWithItem(item);
        // The file is looked for inside the handler, so the result tells whether it was in place
        // at that moment and not merely some time later.
        listener->setCompleteHandler([&](const DownloadItemPtr& done) {
            ended = true;
            if (fileInPlaceAtCompletion) *fileInPlaceAtCompletion = fs::exists(done->localPath());
        });
        // An error ends the wait as well, so a failed download shows up in the checks that follow
        // and not as a timeout.
        listener->setErrorHandler([&](const DownloadItemPtr&) { ended = true; });
        // The listener is added before the start, otherwise a quick end could pass unheard.
        item->addEvent(listener);
        item->start();
        EXPECT_TRUE(testsupport::pumpUntil([&] { return ended; }));
        return item;
    }

    testsupport::TestService service{testsupport::TestService::Scheme::Http};
    testsupport::TempDir documents;
    viewertest::PrivateStore chat;
    ImageCache images;
};

TEST_F(DocumentDownloadTest, TheFileMovesIntoPlaceAndTheStoredMessageAndThumbnailFollow) {
    auto thumbLocation = TL_fileLocation::create(2, 880, 1, 881);
    auto message = stored(TL_photoSize::create("s", thumbLocation, 90, 90, 100));
    EXPECT_EQ(DownloadDocumentItem::downloadPath(501), documents.path() / "501.download");
    bool inPlace = false;
    auto item = download(message, &inPlace);

    EXPECT_EQ(item->downloadState(), DownloadItem::Completed);
    const fs::path kept = documents.path() / "report.png";
    // The item's own path has changed from "501.download" to the final name, so later readers of
    // the item find the file.
    EXPECT_EQ(item->localPath(), kept);
    EXPECT_TRUE(inPlace) << "the listener hears the end with the file already in place";
    EXPECT_EQ(viewertest::readBytes(kept), pngBytes());
    EXPECT_FALSE(fs::exists(documents.path() / "501.download"));

    // The message is read back from the store, since the object in hand would not show whether the
    // change was saved.
    auto reread = chat.store->messageById(77);
    ASSERT_NE(reread, nullptr);
    auto out = std::dynamic_pointer_cast<TL_outDocument>(reread->media->document);
    ASSERT_NE(out, nullptr) << "the stored message holds the outgoing document";
    EXPECT_EQ(out->file_path, kept.string());
    EXPECT_EQ(out->n_id, 501);
    EXPECT_EQ(out->file_name, "report.png");

    const auto location = pictureLocationOf(thumbLocation);
    ASSERT_NE(images.imageFromMemory(*location), nullptr) << "the preview is in the picture cache";
    // The file is asked for with the extension "tiff", yet its first two bytes must be the JPEG
    // start marker. The content, not the name, tells the format.
    const std::string cached = viewertest::readBytes(locationFilePath(location->cacheKey(), "tiff"));
    ASSERT_GE(cached.size(), 2u);
    EXPECT_EQ(cached.substr(0, 2), std::string("\xFF\xD8")) << "the thumbnail file is JPEG";
}

TEST_F(DocumentDownloadTest, AFileAlreadyInPlaceIsKeptAndTheCopyDeletedWithoutThumbnailForAnEmptyOne) {
    auto message = stored(TL_photoSizeEmpty::create("s"));
    // All bytes are 'k', so the content shows afterwards which of the two files was kept, although
    // their sizes are equal.
    const std::string earlier(pngBytes().size(), 'k');  // same size: the same document, kept before
    viewertest::writeFile(documents.path() / "report.png", earlier);
    const size_t cachedBefore = images.fullCount();
    auto item = download(message);
    EXPECT_EQ(viewertest::readBytes(documents.path() / "report.png"), earlier);
    EXPECT_FALSE(fs::exists(documents.path() / "501.download"));
    auto out = std::dynamic_pointer_cast<TL_outDocument>(chat.store->messageById(77)->media->document);
    ASSERT_NE(out, nullptr);
    // The message still becomes an outgoing document and points to the file that was there before.
    EXPECT_EQ(out->file_path, (documents.path() / "report.png").string());
    EXPECT_EQ(images.fullCount(), cachedBefore) << "an empty thumbnail gets no preview";
}

TEST_F(DocumentDownloadTest, ADownloadWhoseFileIsGoneKeepsTheMessageAsItWas) {
    auto message = stored(TL_photoSizeEmpty::create("s"), 502);
    // The queue ends the item, but its ".download" file went away before.
    auto item = DownloadDocumentItem::initWithObject(message, *chat.store, images);
    plat::log::Capture log;
    // Start is never called, so no "502.download" exists. Finish reports success with code 0, and
    // the item has to notice the missing file itself.
    item->finish(std::nullopt, 0);
    EXPECT_TRUE(log.contains("is gone; nothing is kept"));
    // The item still counts as completed, so the state alone does not say that a file was kept.
    EXPECT_EQ(item->downloadState(), DownloadItem::Completed);
    auto reread = chat.store->messageById(77);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<TL_outDocument>(reread->media->document), nullptr);
    EXPECT_EQ(reread->media->document->n_id, 502) << "the stored document is untouched";
    // Here the media is null. The result is a null item, so callers have to check it before use.
    EXPECT_EQ(DownloadDocumentItem::initWithObject(
                  TL_localMessage::create(78, 5, TL_peerUser::create(8), false, false, 1, "", nullptr, 0, 0, 2),
                  *chat.store, images),
              nullptr)
        << "a message without a document has no document download";
}

TEST_F(DocumentDownloadTest, ARemovedListenerHearsNothingAndOneAddedTwiceHearsOnce) {
    auto message = stored(TL_photoSizeEmpty::create("s"));
    auto item = DownloadDocumentItem::initWithObject(message, *chat.store, images);
    int removedHeard = 0, keptHeard = 0;
    auto removed = DownloadEventListener::initWithItem(item);
    removed->setCompleteHandler([&](const DownloadItemPtr&) { ++removedHeard; });
    auto kept = DownloadEventListener::initWithItem(item);
    kept->setCompleteHandler([&](const DownloadItemPtr&) { ++keptHeard; });
    item->addEvent(removed);
    item->addEvent(kept);
    // The same listener is added again. The count of 1 after the removal shows that the second add
    // left no second entry.
    item->addEvent(kept);
    item->removeEvent(removed);
    EXPECT_EQ(item->listeners().size(), 1u);
    item->start();
    // The wait is for exactly one call. Two calls in the same round would take the count past 1,
    // and the wait would fail.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return keptHeard == 1; }));
    EXPECT_EQ(removedHeard, 0);
    EXPECT_EQ(keptHeard, 1);
}

}  // namespace
}  // namespace lumoro
