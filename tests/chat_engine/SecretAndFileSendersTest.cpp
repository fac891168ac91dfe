// The document, location, video and secret-file senders over a real chat
// store file: what their messages carry, what is saved, failed copies, the
// key state a secret file needs, and an encrypted upload's parts against
// the reference script.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "CachesOverStore.h"
#include "CryptoVectors.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/DocumentSenderItem.h"
#include "chat/engine/EncryptedParams.h"
#include "chat/engine/FileSecretSenderItem.h"
#include "chat/engine/LocationSenderItem.h"
#include "chat/engine/QueueManager.h"
#include "chat/engine/UploadPartTransport.h"
#include "chat/engine/VideoSenderItem.h"
#include "chat/store/KeyStateRecords.h"

namespace chattest {
namespace {

// The chat added to ChatsManager, the peer of secretDialog and the key state from findAndCreate()
// are all found by this one id, so they have to use the same value.
constexpr int32_t kSecretChat = 93;

// Keeps every part it is handed and never answers.
class RecordingTransport : public UploadPartTransport {
public:
    // The callback is dropped, so a part is never confirmed and an upload stays unfinished until
    // it is cancelled. A part sent again replaces the earlier bytes, so the size of the map counts
    // distinct part numbers.
    void sendPart(const std::shared_ptr<TLApiObject>& request, std::function<void(bool)>) override {
        std::lock_guard lock(mutex);
        if (auto part = std::dynamic_pointer_cast<TLAPI_upload_saveFilePart>(request)) parts[part->file_part] = part->bytes;
    }
    // The copy is made under the lock, so a test can poll and read it while further parts come in.
    std::map<int32_t, Bytes> snapshot() {
        std::lock_guard lock(mutex);
        return parts;
    }
    std::mutex mutex;
    std::map<int32_t, Bytes> parts;
};

// Gives the sender tests a dialog with user 5, and helpers for files in the test's own directory.
// A test builds a sender, looks at the message it carries, then asks the store file what was
// saved.
class FileSendersTest : public CachesOverStore {
protected:
    void SetUp() override {
        CachesOverStore::SetUp();
        dialog = TL_conversation::create(TL_peerUser::create(5), 0, 0, 0, nullptr, 0, 0, 0);
    }
    // The answer keeps its line end, hence the comparisons with "0\n" and "1\n".
    std::string messageRows() { return sql("select count(*) from messages;"); }
    // The temporary stream closes at the end of its statement, so the bytes are in the file before
    // the path is returned. Binary mode keeps them unchanged on each platform.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const auto path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::shared_ptr<TL_conversation> dialog;
};

TEST_F(FileSendersTest, AVideoMessageCarriesItsRoundedLengthTheExportSizeAndAFrame) {
    const std::string clip = (dir / "clip.mp4").string();
    // testsrc draws 320x240 unless told otherwise, so the 640x480 expected below is the size of
    // the export and not of the clip itself. Without ffmpeg the test stops here.
    ASSERT_EQ(testsupport::runCommand("ffmpeg -v error -f lavfi -i testsrc=duration=2.2 -y '" + clip + "'").status, 0);
    auto sender = VideoSenderItem::initWithPath(clip, dialog);
    auto* video = sender->message()->media->video.get();
    ASSERT_NE(video, nullptr);
    // The length is rounded up: 2.2 seconds give 3, where rounding to the nearest would give 2.
    EXPECT_EQ(video->duration, 3);
    EXPECT_EQ(video->w, 640);
    EXPECT_EQ(video->h, 480);
    EXPECT_EQ(video->caption, "Video");
    auto* thumb = dynamic_cast<TL_photoCachedSize*>(video->thumb.get());
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->type, "jpeg");
    // The frame is square although the video is 4:3; scaling it to fit within 90 would have given
    // a height of about 68.
    EXPECT_EQ(thumb->w, 90);
    EXPECT_EQ(thumb->h, 90);
    // Decoding the bytes shows that they hold a real picture of the width the thumbnail declares.
    auto decoded = plat::Image::fromData(std::string(thumb->bytes.begin(), thumb->bytes.end()));
    ASSERT_TRUE(decoded && decoded->isValid());
    EXPECT_EQ(decoded->pixelWidth(), 90);
    EXPECT_EQ(sender->state(), SenderItem::kReady);
    EXPECT_EQ(messageRows(), "0\n") << "not saved";

    // A file that can't be read as video still gets a message with a video in it. Its thumbnail is
    // an empty size of type "x" rather than null.
    auto unreadable = VideoSenderItem::initWithPath(writeFile("broken.mp4", "no video here"), dialog);
    auto* empty = dynamic_cast<TL_photoSizeEmpty*>(unreadable->message()->media->video->thumb.get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->type, "x");
}

TEST_F(FileSendersTest, ADocumentHasAThumbnailOnlyWhenItHasAPreview) {
    const std::string png = (dir / "picture.png").string();
    ASSERT_TRUE(plat::Image::filled({300, 200}, plat::Color{0.8, 0.1, 0.1, 1.0})->writePNG(png));
    auto picture = DocumentSenderItem::initWithPath(png, dialog);
    auto* document = picture->message()->media->document.get();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->file_name, "picture.png");
    auto* thumb = dynamic_cast<TL_photoCachedSize*>(document->thumb.get());
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->type, "x");
    // Only the longer side is checked: 300x200 scaled to 90 gives 90x60, and the test leaves the
    // rounding of the shorter side open.
    EXPECT_EQ(std::max(thumb->w, thumb->h), 90);
    // The thumbnail's location is tied to the document by carrying its id as volume_id.
    EXPECT_EQ(thumb->location->volume_id, document->n_id);

    // A hundred bytes of value 1 are no picture, so there is no preview to draw. The size in the
    // message still has to match the file's length.
    auto binary = DocumentSenderItem::initWithPath(writeFile("data.bin", std::string(100, '\1')), dialog);
    auto* none = dynamic_cast<TL_photoSizeEmpty*>(binary->message()->media->document->thumb.get());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->type, "x");
    EXPECT_EQ(binary->message()->media->document->size, 100);
    EXPECT_EQ(messageRows(), "0\n") << "not saved";
}

TEST_F(FileSendersTest, ADocumentWhoseCopyFailsFailsAndKeepsItsPath) {
    auto sender = DocumentSenderItem::initWithPath(writeFile("gone.bin", "x"), dialog);
    const std::string original = sender->filePath();
    // The file has to exist while the sender is built and be gone before performRequest(), so that
    // it is the copy that finds nothing to read.
    std::filesystem::remove(original);
    sender->performRequest();
    // There is no pumping in between, so the failure has to be set by the time performRequest()
    // returns.
    EXPECT_EQ(sender->state(), SenderItem::kFailed);
    EXPECT_EQ(sender->filePath(), original);
}

TEST_F(FileSendersTest, ALocationIsSavedWithItsPoint) {
    // The pair is latitude, then longitude. Two different numbers make a swap show: 10 has to come
    // out as lat and 20 as n_long.
    auto sender = LocationSenderItem::initWithCoordinates({10, 20}, dialog);
    auto* geo = dynamic_cast<TL_geoPoint*>(sender->message()->media->geo.get());
    ASSERT_NE(geo, nullptr);
    EXPECT_EQ(geo->n_long, 20);
    EXPECT_EQ(geo->lat, 10);
    // Building the sender is enough to save this message, unlike the document and video senders
    // above, which leave the table empty.
    EXPECT_EQ(messageRows(), "1\n");
}

// Adds what a secret file needs: a secret chat, a place for its key state and a transport that
// records parts. Each test sets the key state itself before it calls performRequest().
class SecretFileTest : public FileSendersTest {
protected:
    void SetUp() override {
        FileSendersTest::SetUp();
        // The cache is emptied before the new records are installed, so that findAndCreate()
        // doesn't return a state kept from an earlier test.
        EncryptedParams::dropCache();
        EncryptedParams::install(std::make_shared<KeyStateRecords>(store->yapStore()),
                                 SecretStore::openFile(dir / "chat-keys.dat", dir / "chat-keys.key"));
        ChatsManager::sharedManager().add({TL_encryptedChat::create(kSecretChat, 1, chatstoretest::kNow, 5, 8001, {}, 0)});
        drainStageQueue();
        secretDialog = TL_conversation::create(TL_peerSecret::create(kSecretChat), 0, 0, 0, nullptr, 0, 0, 0);
        QueueManager::setTransport(transport);
    }
    // The transport and the key state records are set through static calls and would outlive the
    // fixture, so they are taken back before the base class tears down the store.
    void TearDown() override {
        QueueManager::setTransport(nullptr);
        EncryptedParams::install(nullptr, nullptr);
        EncryptedParams::dropCache();
        FileSendersTest::TearDown();
    }
    // The message is set by hand after the sender is built. Its document declares 300000 bytes
    // whatever the file holds, which matches the upload test; the other test passes 1000 bytes and
    // uploads none of them.
    std::shared_ptr<FileSecretSenderItem> documentSender(const std::string& path) {
        auto sender = FileSecretSenderItem::initWithPath(path, UploadOperation::kDocument, secretDialog);
        auto document = TL_outDocument::create(1, 0, 8001, chatstoretest::kNow, "data.bin", "", 300000,
                                               TL_photoSizeEmpty::create("x"), 0, path);
        sender->setMessage(TL_destructMessage::create(0, 8001, TL_peerSecret::create(kSecretChat), true, true,
                                                      chatstoretest::kNow, "", TL_messageMediaDocument::create(document),
                                                      0, 4444, 1500000777, 4));
        return sender;
    }
    std::shared_ptr<TL_conversation> secretDialog;
    std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
};

TEST_F(SecretFileTest, NothingIsUploadedUnlessTheKeyIsEstablished) {
    const std::string path = writeFile("data.bin", std::string(1000, 'a'));
    for (int32_t state : {EncryptedParams::kWaiting, EncryptedParams::kCancelled}) {
        EncryptedParams::findAndCreate(kSecretChat)->setState(state);
        auto sender = documentSender(path);
        sender->performRequest();
        ASSERT_NE(sender->uploader(), nullptr);
        EXPECT_EQ(sender->uploader()->uploadState(), UploadOperation::kNew) << state;
        // The path would change once the file is copied, so the key state has to be checked before
        // the copy. The 32-byte file key is there all the same, as it doesn't depend on the state.
        EXPECT_EQ(sender->filePath(), path) << "not even copied";
        EXPECT_EQ(sender->key().size(), 32u);
    }
    EXPECT_TRUE(transport->snapshot().empty());
}

TEST_F(SecretFileTest, AnEstablishedChatUploadsPartsChainedAsOneRun) {
    EncryptedParams::findAndCreate(kSecretChat)->setState(EncryptedParams::kEstablished);
    // The temporary buffer lives until the end of the full expression, long enough for the string
    // to copy it.
    const std::string path = writeFile("data.bin", std::string(reinterpret_cast<const char*>(Crypto::randomBytes(300000).data()), 300000));
    auto sender = documentSender(path);
    sender->performRequest();
    // Three parts for 300000 bytes mean a part size from 100000 to 149999. As the transport never
    // answers, all three have to go out without waiting for the first to be confirmed.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return transport->snapshot().size() == 3; }, 20));
    auto upload = sender->uploader();
    EXPECT_TRUE(upload->isEncrypted());
    EXPECT_EQ(upload->fingerprint(), Crypto::fileKeyFingerprint(sender->key(), sender->iv()));
    auto parts = transport->snapshot();
    Bytes joined;
    // Parts are joined by number, not in the order they arrived.
    for (int32_t part = 0; part < 3; ++part) joined.insert(joined.end(), parts[part].begin(), parts[part].end());
    // 300000 is 18750 blocks of 16 bytes, so the encryption has nothing to pad and the length
    // stays the same.
    EXPECT_EQ(joined.size(), 300000u);
    // The script encrypts the whole file in one go. Starting again from the first iv at each part
    // would match for part 0 and differ from part 1 on.
    EXPECT_EQ(hexOf(joined), pythonLine({"igefile", "enc", hexOf(sender->key()), hexOf(sender->iv()), path}));
    sender->cancel();  // its parts are never answered: let the upload queue go
    EXPECT_TRUE(testsupport::pumpUntil([&] { return upload->isCancelled(); }));
}

}  // namespace
}  // namespace chattest
