// Preview items: the names they propose, the files they accept, the folders
// they look in (peer names stay bare names inside the message-files folder),
// and pictures fetched once on demand.

#include <gtest/gtest.h>

#include "ViewerFixture.h"
#include "media/viewer/OVPreviewAudioItem.h"
#include "media/viewer/OVPreviewChatPicture.h"
#include "media/viewer/OVPreviewDocumentItem.h"
#include "media/viewer/OVPreviewPhotoItem.h"
#include "media/viewer/OVPreviewVideoItem.h"
#include "testsupport/TestEnvironment.h"

namespace viewertest {
namespace {

// A non-empty content is copied into the message; otherwise mContent keeps its default, so a test
// can hand over a message that has just a file name.
PreviewObject instantMessage(const std::string& fileName, const std::string& content = {}) {
    lumMessage message;
    message.mFilename = fileName;
    if (!content.empty()) message.mContent = content;
    return PreviewObject::initWithMessage(message);
}

// The declared size goes into the audio record, while the real size is that of the file on disk.
// The id and 77 together make the name that voiceFileOf builds, so the two helpers have to change
// together.
PreviewObject voiceRecord(int64_t id, int32_t declared) {
    auto audio = TL_audio::create(id, 77, 5, 1700000000, 3, "audio/ogg", declared, 1);
    return PreviewObject::initWithMsdId(9, messageWith(9, TL_messageMediaAudio::create(audio)), 5);
}

// For id 501 this gives 501_77.ogg directly under FileUtils::path().
fs::path voiceFileOf(int64_t id) { return fs::path(FileUtils::path()) / (std::to_string(id) + "_77.ogg"); }

TEST(PreviewItemsTest, PhotoNamesProposeJpegForTiffAndFileWithoutAUrl) {
    auto photo = OVPreviewPhotoItem::initWithItem(instantMessage("a.tiff"));
    // A fatal check, because the next line dereferences the URL.
    ASSERT_TRUE(photo->url());
    EXPECT_EQ(photo->url()->filename(), "a.tiff");
    // Only the proposed name changes its extension; the URL checked above still ends in .tiff.
    EXPECT_EQ(photo->fileName(), "a.jpg");
    // A default PreviewObject carries no message, so there is no name to derive and the fallback
    // is used.
    EXPECT_EQ(OVPreviewPhotoItem::initWithItem(PreviewObject{})->fileName(), "file");
    // A peer's name with a path keeps only its last element, inside the chat-image folder.
    auto climbing = OVPreviewPhotoItem::initWithItem(instantMessage("../../x.jpg"));
    ASSERT_TRUE(climbing->url());
    EXPECT_EQ(climbing->url()->parent_path(), card_folders::getFolderPathForFileType(3));
    // ".." has no last element that could name a file. An item still comes back, but its URL is
    // empty.
    EXPECT_FALSE(OVPreviewPhotoItem::initWithItem(instantMessage(".."))->url());
}

// The file holds 1000 bytes. Declared sizes 1016 and 984 are each 16 away and pass, while 1017 is
// 17 away and is refused, so the limit is inclusive and holds in both directions.
TEST(PreviewItemsTest, AVoiceFileIsAcceptedWithinSixteenBytesOfItsDeclaredSize) {
    writeFile(voiceFileOf(501), std::string(1000, 'v'));
    EXPECT_TRUE(OVPreviewAudioItem::initWithItem(voiceRecord(501, 1016)));
    EXPECT_TRUE(OVPreviewAudioItem::initWithItem(voiceRecord(501, 984)));
    EXPECT_FALSE(OVPreviewAudioItem::initWithItem(voiceRecord(501, 1017)));
    writeFile(voiceFileOf(502), "");
    EXPECT_FALSE(OVPreviewAudioItem::initWithItem(voiceRecord(502, 0)));
    EXPECT_FALSE(OVPreviewAudioItem::initWithItem(voiceRecord(503, 10))) << "no file at all";
    auto item = OVPreviewAudioItem::initWithItem(voiceRecord(501, 1000));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->previewItemTitle(), "Voice message");
    EXPECT_EQ(item->fileName(), "501_77.ogg");
}

TEST(PreviewItemsTest, ADocumentOpensOnlyBareNamesInsideTheMessageFilesFolder) {
    const fs::path folder = card_folders::getFolderPathForFileType(kMessageFiles);
    writeFile(folder / "report.pdf", "%PDF-1.4 report");
    writeFile(folder / "named.pdf", "%PDF-1.4 named");
    testsupport::TempDir outside;
    // The file really exists, so a refusal below comes from where it lies and not from a failed
    // lookup.
    writeFile(outside / "secret.txt", "not for peers");
    fs::create_directories(folder);
    // create_symlink throws if the name is already taken, for instance by an earlier run in the
    // same folder. Removing a name that does not exist is no error.
    fs::remove(folder / "link.txt");
    fs::create_symlink(outside / "secret.txt", folder / "link.txt");

    struct Case {
        const char* fileName;
        const char* content;
        const char* opens;  // nullptr: no item
    };
    // The table keeps just a pointer into this string, so it has to live as long as the cases do.
    const std::string outsideFile = (outside / "secret.txt").string();
    // The first two rows fix the order of lookup: the message's own file name wins when that file
    // exists, and the name after the colon in the content is tried when it does not. The other
    // rows give no item, whether the bad name comes from the file name or from the content, and a
    // link inside the folder that points outside counts as bad too.
    const Case cases[] = {
        {"missing.pdf", "file:report.pdf", "report.pdf"},
        {"named.pdf", "file:report.pdf", "named.pdf"},
        {"missing.pdf", "", nullptr},
        {outsideFile.c_str(), "", nullptr},
        {"../../../secret.txt", "", nullptr},
        {"missing.pdf", "file:../report.pdf", nullptr},
        {"missing.pdf", "x:/etc/passwd", nullptr},
        {"link.txt", "", nullptr},
        {"missing.pdf", "a:link.txt", nullptr},
        {"missing.pdf", "a:..", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fileName) + " / " + c.content);
        auto item = OVPreviewDocumentItem::initWithItem(instantMessage(c.fileName, c.content));
        if (!c.opens) {
            EXPECT_FALSE(item);
            continue;
        }
        ASSERT_TRUE(item);
        EXPECT_EQ(*item->url(), folder / c.opens);
    }
    // report.pdf exists and the content names it, yet a message without a file name gives no item:
    // the content is a second choice, not a replacement.
    lumMessage noName;
    noName.mContent = "file:report.pdf";
    EXPECT_FALSE(OVPreviewDocumentItem::initWithItem(PreviewObject::initWithMessage(noName)));
}

TEST(PreviewItemsTest, CopyIsOfferedForPhotosUserPicturesAndImageDocumentsOnly) {
    const fs::path folder = card_folders::getFolderPathForFileType(kMessageFiles);
    writeFile(folder / "pic.png", "png");
    // The media supplies the MIME type and the message supplies the file name, so one object needs
    // both. The message is shared as const, which is why it is filled in first and then put in as
    // a whole.
    auto documentRecord = [](const std::string& mime) {
        PreviewObject object =
            PreviewObject::initWithMsdId(4, messageWith(4, TL_messageMediaDocument::create(documentOf("pic.png", mime))), 5);
        lumMessage message;
        message.mFilename = "pic.png";
        object.message = std::make_shared<const lumMessage>(message);
        return object;
    };
    EXPECT_TRUE(OVPreviewPhotoItem::initWithItem(photoRecord(1))->canCopy());
    EXPECT_TRUE(OVPreviewCollectionPhotoItem::initWithItem(photoRecord(1))->canCopy());
    EXPECT_TRUE(OVPreviewDocumentItem::initWithItem(documentRecord("image/png"))->canCopy());
    EXPECT_FALSE(OVPreviewDocumentItem::initWithItem(documentRecord("application/pdf"))->canCopy());
    // The record is of the same kind as the copyable photos above, so it is the video item that
    // says no, not the media.
    EXPECT_FALSE(OVPreviewVideoItem::initWithItem(photoRecord(2))->canCopy());
    PreviewObject user = PreviewObject::initWithUser({8, "head.jpg"});
    user.media = TL_fileLocation::create(1, 10, 7, 11);
    EXPECT_TRUE(OVPreviewUserPicture::initWithItem(user)->canCopy());
    PreviewObject chat = PreviewObject::initWithMsdId(0, photoOf(12, 13), 3);
    EXPECT_FALSE(OVPreviewChatPicture::initWithItem(chat)->canCopy());
    EXPECT_EQ(OVPreviewDocumentItem::initWithItem(documentRecord("image/png"))->fileName(), "pic.png");
}

TEST(PreviewItemsTest, AnUncachedChatPictureStartsOneDownloadUntilItEnds) {
    // The shared queue is global state. This one records requests and transfers nothing, so the
    // test decides when a download ends.
    auto queue = std::make_shared<CountingQueue>();
    DownloadQueue::setShared(queue);
    // An empty photo has no size and so no file location to fetch from.
    EXPECT_FALSE(OVPreviewChatPicture::initWithItem(PreviewObject::initWithMsdId(0, TL_photoEmpty::create(1), 3)));

    auto picture = OVPreviewChatPicture::initWithItem(PreviewObject::initWithMsdId(0, photoOf(9001, 9002), 3));
    ASSERT_TRUE(picture);
    // The first call finds no file, queues the download and returns nothing. The second finds that
    // download still held and adds no other.
    EXPECT_FALSE(picture->previewItemURL());
    EXPECT_FALSE(picture->previewItemURL());
    ASSERT_EQ(queue->added.size(), 1u);
    EXPECT_EQ(queue->added[0]->localPath(), *picture->url());
    EXPECT_EQ(picture->url()->filename(), "9001_9002.tiff");
    EXPECT_EQ(picture->fileName(), "9001_9002.jpg");

    // The test plays the downloader: the bytes must be at the item's URL before finish reports
    // them, or the next lookup would find no file.
    writeFile(*picture->url(), "picture");
    queue->added[0]->finish(picture->url()->string());
    // The item lets go of its download while events are pumped, so the test waits for that instead
    // of checking at once.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !picture->fetch().holds(); }));
    EXPECT_EQ(picture->previewItemURL(), picture->url());
    EXPECT_EQ(queue->added.size(), 1u) << "a file on disk needs no download";

    // Equal by the file location of the last size, whatever else differs.
    auto again = OVPreviewChatPicture::initWithItem(PreviewObject::initWithMsdId(0, photoOf(9001, 9002, 10, 10), 4));
    // The second picture has another pixel size and another peer but the same location. Below,
    // changing 9001 to 9003 is enough to make two pictures differ.
    EXPECT_TRUE(picture->isEqualToItem(*again));
    EXPECT_FALSE(picture->isEqualToItem(*OVPreviewChatPicture::initWithItem(
        PreviewObject::initWithMsdId(0, photoOf(9003, 9002), 3))));
    // Takes the counting queue out of the global slot, so that later tests do not add to it.
    DownloadQueue::setShared(nullptr);
}

}  // namespace
}  // namespace viewertest
