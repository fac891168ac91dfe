// The message items of every kind, their factories and sizes, the media files
// of service messages (made by ImageMagick and ffmpeg in a temporary data
// folder), documents, contact initials and the selection registry.

#include <gtest/gtest.h>

#include "PhotoChangeItem.h"

#include <cstdlib>
#include <fstream>
#include <thread>

#include "chat/ui/messagelist/MessageTableItemAudio.h"
#include "chat/ui/messagelist/MessageTableItemContact.h"
#include "chat/ui/messagelist/MessageTableItemDocument.h"
#include "chat/ui/messagelist/MessageTableItemGif.h"
#include "chat/ui/messagelist/MessageTableItemPhoto.h"
#include "chat/ui/messagelist/MessageTableItemServiceMessage.h"
#include "chat/ui/messagelist/MessageTableItemText.h"
#include "chat/ui/messagelist/MessageTableItemVideo.h"
#include "chat/ui/messagelist/SelectTextManager.h"
#include "chat/ui/messagelist/VoiceFileDuration.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/ImageUtils.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/StandardFolders.h"
#include "platform/ui/Pasteboard.h"
#include "schema/local/LocalMessages.h"
#include "store/CardFolders.h"
#include "store/SettingsArchiver.h"
#include "testsupport/TestEnvironment.h"

namespace lumoro {
namespace {

namespace fs = std::filesystem;

// Builds a service record with only its kind, content, file name and time set. The kind picks the
// item class in messageItemFromObject1: 0 is text, 1 voice, 2 a photo, 3 a document. The time is
// the same for each record, so a test that needs an order can't take it from here.
lumMessage serviceRecord(int32_t type, std::optional<std::string> content, std::optional<std::string> file = {}) {
    lumMessage message;
    message.mType = type;
    message.mContent = std::move(content);
    message.mFilename = std::move(file);
    message.mCreateTime = 1500000000000;
    return message;
}

// Wraps media in a delivered schema message. The tests vary only the media, the id and the text.
// The id matters where the selection registry is checked, since ranges of schema items are joined
// in id order.
std::shared_ptr<TL_localMessage> schemaMessage(std::shared_ptr<SVMessageMedia> media, int32_t id = 1,
                                               std::string text = {}) {
    return TL_localMessage::create(id, 7, TL_peerUser::create(8), false, false, 1500000000, std::move(text),
                                   std::move(media), 0, 0, TL_localMessage::kDelivered);
}

// Encodes the picture as PNG so that a cached photo size can carry it inside the message as plain
// bytes.
Bytes bytesOf(const plat::ImagePtr& image) {
    const std::string png = image->pngData();
    return Bytes(png.begin(), png.end());
}

// A data folder of its own, with the card folders inside it.
class MessageItemsTest : public ::testing::Test {
protected:
    // The variable belongs to the whole process, so its old value is kept for TearDown. It has to
    // be redirected before the first getFolderPathForFileType call. The folders are made here
    // because convert, ffmpeg and std::ofstream don't create missing ones.
    void SetUp() override {
        const char* old = std::getenv("XDG_DATA_HOME");
        // Copied into a string at once, because the setenv below may overwrite what getenv's
        // pointer refers to. A variable that was not set leaves the optional empty, which TearDown
        // tells apart from an empty value.
        if (old) oldDataHome_ = old;
        setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
        for (int kind : {MessageTableItemMedia::kVoiceFolder, MessageTableItemMedia::kImageFolder,
                         MessageTableItemMedia::kDocumentFolder})
            fs::create_directories(card_folders::getFolderPathForFileType(kind));
    }
    void TearDown() override {
        if (oldDataHome_) setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        // The registry is static and outlives the fixture, so ranges left in it would show up in
        // the next test.
        SelectTextManager::clear();
    }
    static fs::path folder(int kind) { return card_folders::getFolderPathForFileType(kind); }
    // Returns void because ASSERT_EQ needs it. A failed command ends only this helper: picture()
    // and opus() still return their path, and the test runs on with its failure already recorded.
    static void run(const std::string& command) {
        ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
    }
    // Writes a picture of one flat colour and returns its path. ImageMagick takes the format from
    // the extension in `name`. The path stands in single quotes for the shell, so a name must not
    // hold one.
    static fs::path picture(const std::string& name, int width, int height, const std::string& colour = "magenta") {
        const fs::path path = folder(MessageTableItemMedia::kImageFolder) / name;
        run("convert -size " + std::to_string(width) + "x" + std::to_string(height) + " xc:" + colour + " '" +
            path.string() + "'");
        return path;
    }
    // Encodes a sine tone of the given length with Opus. ffmpeg picks the container from the
    // extension; -y lets it overwrite without asking and -nostdin keeps it from reading the test's
    // input.
    static fs::path opus(const std::string& name, double seconds) {
        const fs::path path = folder(MessageTableItemMedia::kVoiceFolder) / name;
        run("ffmpeg -nostdin -y -f lavfi -i sine=d=" + std::to_string(seconds) + " -c:a libopus '" + path.string() + "'");
        return path;
    }
    // Goes through the factory as a real record would, with the file name as the only link to the
    // picture. Gives null if the factory made another kind of item.
    static std::shared_ptr<MessageTableItemPhoto> servicePhoto(const std::string& name) {
        return std::dynamic_pointer_cast<MessageTableItemPhoto>(
            MessageTableItem::messageItemFromObject1(serviceRecord(2, "", name)));
    }
    // Answers "no item" instead of failing on a null pointer, so a wrong kind shows up as a
    // readable difference in the caller's comparison.
    static std::string voiceDuration(const std::string& name) {
        auto item = std::dynamic_pointer_cast<MessageTableItemAudio>(
            MessageTableItem::messageItemFromObject1(serviceRecord(1, "", name)));
        return item ? item->duration() : "no item";
    }

    testsupport::TempDir data_;
    // Empty means the variable was not set before the test, in which case TearDown unsets it
    // instead of restoring a value.
    std::optional<std::string> oldDataHome_;
};

// ---- Factories and row sizes ----

TEST_F(MessageItemsTest, ServiceTypesGiveTheirKindsAndOtherTypesNone) {
    auto text = MessageTableItem::messageItemFromObject1(serviceRecord(0, "hello"));
    EXPECT_NE(std::dynamic_pointer_cast<MessageTableItemText>(text), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MessageTableItemPhoto>(MessageTableItem::messageItemFromObject1(serviceRecord(2, ""))), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MessageTableItemAudio>(MessageTableItem::messageItemFromObject1(serviceRecord(1, ""))), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MessageTableItemDocument>(MessageTableItem::messageItemFromObject1(serviceRecord(3, ""))), nullptr);
    EXPECT_EQ(MessageTableItem::messageItemFromObject1(serviceRecord(5, "x")), nullptr);
    EXPECT_EQ(text->identifier(), "text");
}

TEST_F(MessageItemsTest, SchemaMediaPickTheKind) {
    // Media of an unsupported kind still becomes a text item, but with a notice in place of the
    // message's own text. The notice ends in the link checked here: its last occurrence starts
    // exactly one link length before the end.
    auto unsupported = schemaMessage(TL_messageMediaUnsupported::create({}), 1, "old text");
    auto text = std::dynamic_pointer_cast<MessageTableItemText>(MessageTableItem::messageItemFromObject(unsupported));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text().rfind("/sorvanta_osx"), text->text().size() - std::string("/sorvanta_osx").size());
    EXPECT_EQ(text->text().find("old text"), std::string::npos);

    // The "image/gif" type alone doesn't make a GIF item. With an empty thumbnail there is no size
    // to lay a preview out by, and the message falls back to a plain document.
    auto emptyThumb = TL_document::create(1, 2, 0, 0, "a.gif", "image/gif", 10, TL_photoSizeEmpty::create("s"), 1);
    auto document = MessageTableItem::messageItemFromObject(schemaMessage(TL_messageMediaDocument::create(emptyThumb)));
    EXPECT_NE(std::dynamic_pointer_cast<MessageTableItemDocument>(document), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<MessageTableItemGif>(document), nullptr);

    auto thumb = TL_photoSize::create("s", TL_fileLocation::create(1, 2, 3, 4), 320, 240, 100);
    auto gif = TL_document::create(1, 2, 0, 0, "a.gif", "image/gif", 10, thumb, 1);
    auto gifItem = MessageTableItem::messageItemFromObject(schemaMessage(TL_messageMediaDocument::create(gif)));
    ASSERT_NE(std::dynamic_pointer_cast<MessageTableItemGif>(gifItem), nullptr);
    // 320 x 240 is scaled to a width of 250: 240 * 250 / 320 = 187.5, rounded up to 188.
    EXPECT_EQ(gifItem->blockSize(), plat::Size(250, 188));
}

TEST_F(MessageItemsTest, RowSizesAddTheHeaderAndForwardAllowances) {
    MessageTableItem forwarded;
    forwarded.setBlockSize({100, 20});
    forwarded.setIsForwadedMessage(true);
    forwarded.setIsHeaderMessage(true);
    forwarded.setIsHeaderForwardedMessage(true);
    // The block is 20 high, so the three flags together add 90.
    EXPECT_EQ(forwarded.viewSize().height, 110);
    MessageTableItem empty;
    empty.setBlockSize({0, 0});
    empty.setIsHeaderMessage(true);
    // A block of no height leaves just the row's own share: 50 with a header, 12 without one.
    EXPECT_EQ(empty.viewSize().height, 50);
    empty.setIsHeaderMessage(false);
    EXPECT_EQ(empty.viewSize().height, 12);
}

TEST_F(MessageItemsTest, ServiceMessageRowsHoldTheTextAndThePhoto) {
    // 17 points of text plus 16 of margin make 33. A photo adds its height and 10 more: 17 + 16 +
    // 188 + 10 = 231, as checked below.
    EXPECT_EQ(MessageTableItemServiceMessage::rowSize({180, 17}, {}), plat::Size(180, 33));
    const plat::Size photo = strongsizeWithMinMax({640, 480}, 40, 250);
    EXPECT_EQ(photo, plat::Size(250, 188));
    EXPECT_EQ(MessageTableItemServiceMessage::rowSize({180, 17}, photo).height, 231);

    // The same sum on a real item. Its text height depends on the font, so the check starts from
    // blockSize() and not from a fixed number.
    auto item = chatuitest::photoChangeItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->photoSize(), plat::Size(250, 188));
    EXPECT_EQ(item->viewSize().height, item->blockSize().height + 16 + 188 + 10);
}

// ---- Photos, GIFs and videos ----

TEST_F(MessageItemsTest, ServicePhotosAreSizedByTheirFiles) {
    // The width goes to 250 and the height follows: 1280 x 720 gives 720 * 250 / 1280 = 140.6, so
    // 141. A very flat picture is kept from getting too low: 2000 x 160 would be 20 high and is
    // given 40. The 61 and 41 pin the exact rounding, one above the even figures, so a changed
    // order of scaling shows up here.
    const struct {
        int width, height;
        plat::Size list;
    } cases[] = {{1000, 500, {250, 125}}, {1280, 720, {250, 141}}, {30, 20, {61, 40}},
                 {3000, 200, {250, 41}},  {2000, 160, {250, 40}}};
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".jpg";
        picture(name, c.width, c.height);
        auto item = servicePhoto(name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->blockSize(), c.list) << name;
        EXPECT_EQ(item->previewSize(), c.list) << name;
        // The decoded picture is held to 800 pixels on its longer side however large the file is.
        // This is apart from the size in the list, which is in points.
        EXPECT_LE(std::max(item->originImage()->pixelWidth(), item->originImage()->pixelHeight()), 800) << name;
    }
    // Without a file the row is sized from the fallback picture by the same listSize rule, so it
    // still has a usable size.
    const plat::Size fallback = MessageTableItemPhoto::listSize(MessageTableItemPhoto::fallbackPicture()->size());
    EXPECT_EQ(servicePhoto("missing.jpg")->blockSize(), fallback);
    // The fallback is one shared image, so comparing pointers is enough to tell it from a picture
    // of the item's own.
    EXPECT_EQ(servicePhoto("missing.jpg")->originImage(), MessageTableItemPhoto::fallbackPicture());
}

// A page's pictures decode side by side on the global queue: each item shows
// its own file, whether its picture is taken at once or after the queue has
// decoded every one.
TEST_F(MessageItemsTest, APagesPhotosEachShowTheirOwnFile) {
    // Neighbouring items get different colours, so pictures swapped between them are noticed.
    // Items six apart share one. Full green is called "lime" because "green" names a darker shade.
    const struct {
        const char* name;
        plat::Color colour;
    } colours[] = {{"red", plat::Color::rgb255(255, 0, 0)},     {"lime", plat::Color::rgb255(0, 255, 0)},
                   {"blue", plat::Color::rgb255(0, 0, 255)},    {"yellow", plat::Color::rgb255(255, 255, 0)},
                   {"white", plat::Color::rgb255(255, 255, 255)}, {"black", plat::Color::rgb255(0, 0, 0)}};
    constexpr size_t kItems = 24;
    const auto nameOf = [](size_t i) { return "page" + std::to_string(i) + ".jpg"; };
    // Widths run from 1600 to 1784, all above the 800 pixel limit, so every decode also has to
    // scale down.
    for (size_t i = 0; i < kItems; ++i) picture(nameOf(i), 1600 + int(i) * 8, 1200, colours[i % 6].name);
    std::vector<std::shared_ptr<MessageTableItemPhoto>> items;
    for (size_t i = 0; i < kItems; ++i) items.push_back(servicePhoto(nameOf(i)));
    // ASSERT leaves only this lambda, so one bad item is reported and the loops below still check
    // the others.
    const auto expectOwnPicture = [&](size_t i) {
        const auto& shown = items[i]->originImage();
        ASSERT_TRUE(shown) << nameOf(i);
        ASSERT_NE(shown, MessageTableItemPhoto::fallbackPicture()) << nameOf(i);
        EXPECT_LE(std::max(shown->pixelWidth(), shown->pixelHeight()), 800) << nameOf(i);
        // JPEG is lossy, so the middle pixel is compared within a tolerance and not exactly.
        const plat::Color middle = shown->pixelAt(shown->pixelWidth() / 2, shown->pixelHeight() / 2);
        const plat::Color& want = colours[i % 6].colour;
        EXPECT_NEAR(middle.red, want.red, 0.05) << nameOf(i);
        EXPECT_NEAR(middle.green, want.green, 0.05) << nameOf(i);
        EXPECT_NEAR(middle.blue, want.blue, 0.05) << nameOf(i);
    };
    for (size_t i = 0; i < kItems; i += 2) expectOwnPicture(i);
    // Has to stand between the loops: the even items are asked for while decoding may still be
    // under way, the odd ones only once the queue is empty.
    plat::DispatchQueue::drainGlobal();
    for (size_t i = 1; i < kItems; i += 2) expectOwnPicture(i);
    // A second call must hand out the same image object, not a freshly decoded copy.
    for (size_t i = 0; i < kItems; ++i) EXPECT_EQ(items[i]->originImage(), items[i]->originImage()) << "taken once";
}

TEST_F(MessageItemsTest, APhotoNameWithAFolderHasNoFile) {
    picture("inside.jpg", 1000, 500);
    const fs::path outside = folder(MessageTableItemMedia::kDocumentFolder) / "g.jpg";
    run("convert -size 1000x500 xc:green '" + outside.string() + "'");
    // The absolute path names a picture that was really written, so an empty mediaPath shows a
    // refusal and not a missing file. "sub/inside.jpg" catches code that would drop the folder and
    // use the last part, as inside.jpg exists in the image folder.
    for (const std::string& name : std::vector<std::string>{"../msgfile/g.jpg", outside.string(), "sub/inside.jpg", "..", ""}) {
        auto item = servicePhoto(name);
        EXPECT_EQ(item->mediaPath(), std::nullopt) << name;
        EXPECT_EQ(item->originImage(), MessageTableItemPhoto::fallbackPicture()) << name;
    }
    // The counterpart: the bare name of the same picture is found, so it was the folder part that
    // was refused above.
    EXPECT_EQ(servicePhoto("inside.jpg")->blockSize(), plat::Size(250, 125));
}

TEST_F(MessageItemsTest, AWideSchemaBannerShowsThePlaceholdersMiddleStrip) {
    // Left third red, middle green, right third blue: the strip is the middle.
    auto placeholder = plat::Image::make({300, 24});
    placeholder->fill(plat::Color::rgb255(0, 255, 0));
    auto left = plat::Image::filled({100, 24}, plat::Color::rgb255(255, 0, 0));
    // The small size carries its PNG bytes in the message, so a placeholder can be shown before
    // anything is downloaded. It is 12.5 times as wide as high, just like the 2000 x 160 banner.
    auto tiny = TL_photoCachedSize::create("s", TL_fileLocation::create(1, 1, 1, 1), 300, 24, bytesOf(placeholder));
    auto banner = TL_photoSize::create("x", TL_fileLocation::create(1, 5, 5, 5), 2000, 160, 5000);
    auto photo = TL_photo::create(1, 1, 0, 0, "", nullptr, TLObjectList{tiny, banner});
    auto item = std::dynamic_pointer_cast<MessageTableItemPhoto>(
        MessageTableItem::messageItemFromObject(schemaMessage(TL_messageMediaPhoto::create(photo))));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->blockSize(), plat::Size(250, 40));
    ASSERT_NE(item->placeholder(), nullptr);
    // The banner would be 20 high at a width of 250 and is raised to 40. The 300 x 24 placeholder
    // is brought to that same size, so it fills the row without being stretched.
    EXPECT_EQ(item->placeholder()->size(), plat::Size(250, 40));
    EXPECT_EQ(item->mediaPath(), std::nullopt);

    // 3000 x 200 is 15 times as wide as high and no longer has the placeholder's proportions. Here
    // the placeholder keeps its own 300 x 24.
    auto wide = TL_photoSize::create("x", TL_fileLocation::create(1, 5, 5, 5), 3000, 200, 5000);
    auto kept = std::dynamic_pointer_cast<MessageTableItemPhoto>(MessageTableItem::messageItemFromObject(
        schemaMessage(TL_messageMediaPhoto::create(TL_photo::create(1, 1, 0, 0, "", nullptr, TLObjectList{tiny, wide})))));
    EXPECT_EQ(kept->blockSize(), plat::Size(250, 41));
    EXPECT_EQ(kept->placeholder()->size(), plat::Size(300, 24));
}

TEST_F(MessageItemsTest, GifAndVideoPreviewsFollowTheirThumbnails) {
    EXPECT_EQ(MessageTableItemGif::blockSizeForThumb(320, 240), plat::Size(250, 188));
    // A thumbnail without a size still gives a block that can be laid out. In the next case 40 *
    // 250 / 480 = 20.8 is raised to the least height of 36.
    EXPECT_EQ(MessageTableItemGif::blockSizeForThumb(0, 0), plat::Size(36, 250));
    EXPECT_EQ(MessageTableItemGif::blockSizeForThumb(480, 40), plat::Size(250, 36));
    EXPECT_EQ(MessageTableItemVideo::previewSizeForThumb(320, 180), plat::Size(250, 141));
    // A small thumbnail gets a square preview. By its proportions alone 40 x 30 would give 250 x
    // 188.
    EXPECT_EQ(MessageTableItemVideo::previewSizeForThumb(40, 30), plat::Size(250, 250));
}

// ---- Voice ----

TEST_F(MessageItemsTest, VoiceDurationsComeFromTheContent) {
    opus("short.ogg", 7.6);
    // Rounded to the nearest second: 7.6 becomes 8 here, while 3.2 becomes 3 further down.
    EXPECT_EQ(voiceDuration("short.ogg"), "00:08");
    // An hour and more, looped from a short piece without encoding it again.
    const fs::path piece = opus("piece.ogg", 5);
    // Looping 744 more times plays the piece 745 times: 745 * 5 = 3725 seconds, which is 3600 + 2
    // * 60 + 5, shown as 1:02:05. The hour has no leading zero and is left out below one hour.
    run("ffmpeg -nostdin -y -stream_loop 744 -i '" + piece.string() + "' -t 3725 -c copy '" +
        (folder(MessageTableItemMedia::kVoiceFolder) / "long.ogg").string() + "'");
    EXPECT_EQ(voiceDuration("long.ogg"), "1:02:05");
    // A WAV recording sent under ".m4a", as voice messages are.
    run("ffmpeg -nostdin -y -f lavfi -i sine=d=3.2 -ar 48000 -ac 1 -c:a pcm_s16le -f wav '" +
        (folder(MessageTableItemMedia::kVoiceFolder) / "rec.m4a").string() + "'");
    EXPECT_EQ(voiceDuration("rec.m4a"), "00:03");
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // duration is read. Two lines down the same form, with nothing written, leaves an empty file.
    std::ofstream(folder(MessageTableItemMedia::kVoiceFolder) / "junk.m4a") << "not a sound at all";
    EXPECT_EQ(voiceDuration("junk.m4a"), "00:00");
    std::ofstream(folder(MessageTableItemMedia::kVoiceFolder) / "empty.m4a");
    EXPECT_EQ(voiceDuration("empty.m4a"), "00:00");
    EXPECT_EQ(voiceDuration("absent.m4a"), "00:00");
    // A voice name with a folder part counts as having no file, just as for photos.
    EXPECT_EQ(voiceDuration("../msgvoice/short.ogg"), "00:00");
}

TEST_F(MessageItemsTest, ASchemaVoiceOfNoLengthShowsZeroAndReportsOne) {
    auto audio = TL_audio::create(11, 12, 0, 0, 0, "audio/ogg", 1000, 1);
    auto item = std::dynamic_pointer_cast<MessageTableItemAudio>(
        MessageTableItem::messageItemFromObject(schemaMessage(TL_messageMediaAudio::create(audio))));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->duration(), "00:00");
    // Making the item writes to the schema object it was given: a length of 0 is raised to 1
    // there, while the item goes on showing zero. Whoever shares the TL_audio sees the change.
    EXPECT_EQ(audio->duration, 1);
    EXPECT_EQ(item->mediaPath(), std::nullopt);
    EXPECT_EQ(item->blockSize(), plat::Size(200, 36));
}

// ---- Documents and downloads ----

TEST_F(MessageItemsTest, ServiceDocumentContentsGiveNameAndSize) {
    // The name is what follows the last colon, so "a:b.txt" gives "b.txt" and a content with the
    // size alone gives "9KB" as its name. The prefix "E-FILE-SIZE:" is 12 characters long.
    // "12345678901" has 11, so cutting from position 12 without a length check would throw.
    const struct {
        std::string content, name, size;
    } cases[] = {{"E-FILE-SIZE:12.30KB E-FILE-PATH:report.pdf", "report.pdf", "12.30KB"},
                 {"E-FILE-SIZE:1KB E-FILE-PATH:a:b.txt", "b.txt", "1KB"},
                 {"", "", ""},
                 {"E-FILE", "", ""},
                 {"E-FILE-SIZE:", "", ""},
                 {"12345678901", "", ""},
                 {"E-FILE-SIZE:9KB", "9KB", ""}};
    for (const auto& c : cases) {
        auto item = std::dynamic_pointer_cast<MessageTableItemDocument>(
            MessageTableItem::messageItemFromObject1(serviceRecord(3, c.content)));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->fileName(), c.name) << c.content;
        EXPECT_EQ(item->fileSize(), c.size) << c.content;
        // These hold for each content, even the empty one: a service document starts as uploading,
        // is not present and offers no download.
        EXPECT_EQ(item->state(), MessageTableItemDocument::Uploading);
        EXPECT_FALSE(item->isset());
        EXPECT_FALSE(item->canDownload());
        EXPECT_EQ(item->blockSize(), plat::Size(200, 36));
    }
}

TEST_F(MessageItemsTest, ADocumentIsPresentWithin16BytesOfItsSize) {
    auto document = TL_document::create(21, 22, 0, 0, "notes.txt", "text/plain", 1016, nullptr, 0);
    auto item = std::dynamic_pointer_cast<MessageTableItemDocument>(
        MessageTableItem::messageItemFromObject(schemaMessage(TL_messageMediaDocument::create(document))));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->path());
    // Opening a std::ofstream doesn't create folders, and without this the writes below would fail
    // silently.
    fs::create_directories(fs::path(*item->path()).parent_path());
    const struct {
        size_t bytes;
        // 1016 - 1000 = 16 is still within the allowance, 1016 - 999 = 17 is not.
        bool present;
    } cases[] = {{1000, true}, {999, false}, {0, false}, {1016, true}};
    for (const auto& c : cases) {
        std::ofstream(*item->path(), std::ios::binary | std::ios::trunc) << std::string(c.bytes, 'x');
        // The same item answers differently as the file changes, so isset() has to look at the
        // disk on each call and must not remember an earlier answer.
        EXPECT_EQ(item->isset(), c.present) << c.bytes;
    }
    EXPECT_EQ(item->fileSize(), "1016 Bytes");
}

TEST_F(MessageItemsTest, ABigVoiceMessageDoesNotStartByItself) {
    // A precondition: with this setting off, the setting and not the size of 12 MB could be what
    // keeps the download from starting.
    ASSERT_TRUE(SettingsArchiver::instance().checkMaskedSetting(16));
    auto audio = TL_audio::create(31, 32, 0, 0, 9, "audio/ogg", 12 * 1024 * 1024, 1);
    auto item = MessageTableItem::messageItemFromObject(schemaMessage(TL_messageMediaAudio::create(audio)));
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->autoStart());
    // The download item is there all the same, waiting in the New state for a start by hand.
    ASSERT_NE(item->downloadItem(), nullptr);
    EXPECT_EQ(item->downloadItem()->downloadState(), DownloadItem::New);
    EXPECT_EQ(item->downloadItem()->kind(), DownloadItem::Kind::Audio);
}

TEST_F(MessageItemsTest, ACancelledDownloadWithoutItsFileGetsANewItem) {
    auto audio = TL_audio::create(41, 42, 0, 0, 9, "audio/ogg", 12 * 1024 * 1024, 1);
    auto item = MessageTableItem::messageItemFromObject(schemaMessage(TL_messageMediaAudio::create(audio)));
    // Holding on to the first item keeps its memory in use, so the new one can't get the same
    // address and pass for it in the comparison below.
    const DownloadItemPtr first = item->downloadItem();
    first->cancel();
    // Asked again after the cancel and with no file on disk, the message drops the cancelled item
    // for a fresh one with its own listener. The large size keeps that one from starting, so its
    // state can be checked as New.
    item->checkStartDownload(16, audio->size, DownloadItem::Kind::Audio);
    ASSERT_NE(item->downloadItem(), nullptr);
    EXPECT_NE(item->downloadItem(), first);
    EXPECT_EQ(item->downloadItem()->downloadState(), DownloadItem::New);
    EXPECT_NE(item->downloadListener(), nullptr);
    item->clean();
    EXPECT_EQ(item->downloadItem(), nullptr);
}

TEST_F(MessageItemsTest, ADownloadTellsItsProgressOnTheMainQueueAndEndsCompleted) {
    auto item = DownloadItem::mediaItem(DownloadItem::Kind::Document, {51, 52, 1, 2048, data_.path() / "51.download"});
    EXPECT_EQ(item->downloadState(), DownloadItem::New);
    EXPECT_FALSE(item->uniqueKey().empty());
    auto listener = DownloadEventListener::initWithItem(item);
    // Both handlers write to locals by reference, so they have to run before the test ends. The
    // progress handler checks that it is on the main thread, which is why the vector needs no
    // lock.
    std::vector<double> told;
    bool completed = false;
    const auto mainThread = std::this_thread::get_id();
    listener->setProgressHandler([&](const DownloadItemPtr& done) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        told.push_back(done->progress());
    });
    listener->setCompleteHandler([&](const DownloadItemPtr&) { completed = true; });
    item->addEvent(listener);
    // The progress is set on another thread while this one waits in join(), so the handler can't
    // have run yet. It is delivered only once pumpUntil lets the main queue work.
    std::thread queue([&] { item->setProgress(1.5); });
    queue.join();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !told.empty(); }, 15));
    // Progress is held to 1.0 at most: 1.5 went in.
    EXPECT_EQ(told.front(), 1.0);
    // Setting progress doesn't start the item, which is still New, so pause() has nothing to do.
    item->pause();
    EXPECT_EQ(item->downloadState(), DownloadItem::New) << "only a running download pauses";
    item->finish(std::string("51.download"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return completed; }, 15));
    EXPECT_EQ(item->downloadState(), DownloadItem::Completed);
    // Completion also drops the listeners, after the handler has been told. A listener has to be
    // added again to hear from the item later.
    EXPECT_TRUE(item->listeners().empty());
}

// ---- Text ----

TEST_F(MessageItemsTest, TextIsCleanedAndItsLinksMarked) {
    // Spaces and line breaks go at both ends, runs of spaces shrink to one, and typed dashes and
    // quotes become their typographic forms. A text of blanks alone ends up empty but still gives
    // an item.
    const struct {
        std::string raw, shown;
    } cases[] = {{" \n \t ", ""},
                 {"  hello  \n", "hello"},
                 {"two  spaces", "two spaces"},
                 {"a -- b", "a \u2014 b"},
                 {"<<quoted>>", "\u00abquoted\u00bb"}};
    for (const auto& c : cases) {
        auto item = std::dynamic_pointer_cast<MessageTableItemText>(
            MessageTableItem::messageItemFromObject1(serviceRecord(0, c.raw)));
        EXPECT_EQ(item->text(), c.shown) << c.raw;
        EXPECT_EQ(item->textAttributed().utf8(), c.shown) << c.raw;
    }
    auto linked = std::dynamic_pointer_cast<MessageTableItemText>(
        MessageTableItem::messageItemFromObject1(serviceRecord(0, "see https://example.org/a now")));
    const auto& text = linked->textAttributed();
    // "see " takes 4 characters and the address 21, so the link covers 4 to 24 and the space at 25
    // is outside. Byte counts serve as character positions only because the text is ASCII.
    const int64_t start = 4, length = int64_t(std::string("https://example.org/a").size());
    for (int64_t i = 0; i < text.length(); ++i) {
        const bool inside = i >= start && i < start + length;
        EXPECT_EQ(text.styleAt(i).link.has_value(), inside) << i;
    }
    EXPECT_EQ(text.styleAt(start).link.value_or(""), "https://example.org/a");
    // The record names no sender, so the item shows the localized text for a deleted user.
    EXPECT_EQ(linked->nameAttritutedString().utf8(), LocalizedStringTable::lookup("User.Deleted"));
}

TEST_F(MessageItemsTest, TextIsLaidOutInTheWidthLessTheDate) {
    auto item = std::dynamic_pointer_cast<MessageTableItemText>(
        MessageTableItem::messageItemFromObject1(serviceRecord(0, "word")));
    // Has to come before the measuring, which takes the date's width off: 400 - 30 leaves 370, and
    // another 10 make it 360. A forwarded message loses 50 more, which gives 310.
    item->setDateSize({30, 14});
    EXPECT_TRUE(item->makeSizeByWidth(400));
    EXPECT_EQ(item->blockSize().width, 360);
    EXPECT_GT(item->blockSize().height, 0);
    item->setIsForwadedMessage(true);
    item->makeSizeByWidth(400);
    EXPECT_EQ(item->blockSize().width, 310);
}

// ---- Selection registry ----

TEST_F(MessageItemsTest, TheRegistryJoinsRangesInMessageOrder) {
    auto five = MessageTableItem::messageItemFromObject(schemaMessage(TL_messageMediaEmpty::create(), 5, "abcdefgh"));
    auto three = MessageTableItem::messageItemFromObject(schemaMessage(TL_messageMediaEmpty::create(), 3, "ABCDEFGH"));
    SelectTextManager::addRange({2, 3}, five);
    SelectTextManager::addRange({0, 4}, three);
    // Range {0, 4} of message 3 is "ABCD" and {2, 3} of message 5 is "cde". Message 3 comes first
    // although it was added second: the id decides, not the order of the calls.
    EXPECT_EQ(SelectTextManager::fullString(), "ABCD\ncde");
    // A second range for the same item replaces the first, so the count stays at 2 and only "b" is
    // left of message 5.
    SelectTextManager::addRange({1, 1}, five);
    EXPECT_EQ(SelectTextManager::count(), 2u);
    ASSERT_TRUE(SelectTextManager::instance().canCopy());
    EXPECT_TRUE(SelectTextManager::instance().doCommand("copy:"));
    EXPECT_EQ(plat::Pasteboard::general().string().value_or(""), "ABCD\nb");
    SelectTextManager::clear();
    EXPECT_FALSE(SelectTextManager::instance().canCopy());
    EXPECT_EQ(SelectTextManager::fullString(), "");
}

// Counts how often the registry tells its delegate to clear.
struct CountingDelegate : SelectManagerDelegate {
    int cleared = 0;
    void clearSelection() override { ++cleared; }
};

TEST_F(MessageItemsTest, ServiceItemsGetDistinctKeysInListOrderAndClampedRanges) {
    lumMessage first = serviceRecord(0, "first line");
    lumMessage second = serviceRecord(0, "the second, longer line");
    second.mCreateTime = first.mCreateTime;  // the same millisecond: made later, ordered later
    auto older = MessageTableItem::messageItemFromObject1(first);
    auto newer = MessageTableItem::messageItemFromObject1(second);
    // With equal times the order of making decides. Distinct keys also keep the two items apart in
    // the registry, where one key for both would let one range replace the other.
    EXPECT_LT(older->selectionKey(), newer->selectionKey());
    CountingDelegate delegate;
    // The registry is handed the address of a local, so it has to be removed again before the test
    // returns.
    SelectTextManager::addSelectManagerDelegate(&delegate);
    SelectTextManager::addRange({0, 1000}, newer);
    SelectTextManager::addRange({0, 1000}, older);
    // "first line" has 10 characters, so a length of 1000 is cut to 10. Below, a start of 500
    // becomes 10 with length 0: an empty range at the end, which is not the same as no range.
    EXPECT_EQ(SelectTextManager::rangeForItem(older), (plat::TextRange{0, 10}));
    EXPECT_EQ(SelectTextManager::fullString(), "first line\nthe second, longer line");
    SelectTextManager::addRange({500, 3}, older);
    EXPECT_EQ(SelectTextManager::rangeForItem(older), (plat::TextRange{10, 0}));
    SelectTextManager::clear();
    // One call for the whole clear, although two items had ranges.
    EXPECT_EQ(delegate.cleared, 1);
    EXPECT_EQ(SelectTextManager::rangeForItem(older).location, plat::TextRange::kNotFound);
    SelectTextManager::removeSelectManagerDelegate(&delegate);
}

// ---- Contacts ----

TEST_F(MessageItemsTest, ContactInitialsTakeTheFirstCodePointOfEachName) {
    // The emoji takes four bytes in UTF-8 and the accented letter two, so cutting by bytes would
    // break them. "\xff" is not valid UTF-8 and is passed on as that one byte. The last literal is
    // split because "\xffb" would be read as a single hex escape.
    const struct {
        std::string first, last, initials;
    } cases[] = {{"Ann", "Lee", "AL"}, {"Ann", "", "A"}, {"", "Lee", "L"}, {"", "", ""},
                 {"\U0001F600x", "\u00c9mile", "\U0001F600\u00c9"}, {"\xff", "b", "\xff" "b"}};
    for (const auto& c : cases) EXPECT_EQ(MessageTableItemContact::initials(c.first, c.last), c.initials) << c.first;
    auto item = std::dynamic_pointer_cast<MessageTableItemContact>(MessageTableItem::messageItemFromObject(
        schemaMessage(TL_messageMediaContact::create("", "Ann", "<b>\nLee", 0))));
    ASSERT_NE(item, nullptr);
    // Initials come from the raw names. Taken from the escaped form, the second one would be "&"
    // and not "<".
    EXPECT_EQ(item->contactText().value_or("?"), "A<");
    // The displayed name is escaped for markup, and the line break inside the last name becomes a
    // space.
    EXPECT_EQ(item->contactName(), "Ann &lt;b&gt; Lee");
    EXPECT_EQ(item->contactNumberString(), LocalizedStringTable::lookup("User.Hidden"));
    EXPECT_EQ(item->blockSize(), plat::Size(300, 36));
    EXPECT_EQ(item->contactText()->find('\0'), std::string::npos);
}

// ---- Bad input ----

TEST_F(MessageItemsTest, BadPicturesShowTheFallback) {
    const fs::path images = folder(MessageTableItemMedia::kImageFolder);
    picture("whole.jpg", 400, 300);
    {
        // The braces close both streams before the files are read again. Forty bytes keep the JPEG
        // signature but hold no picture data, so the file looks right at its start and fails to
        // decode.
        std::ifstream whole(images / "whole.jpg", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), {});
        std::ofstream(images / "cut.jpg", std::ios::binary) << bytes.substr(0, 40);
    }
    std::ofstream(images / "text.jpg") << "plain words";
    std::ofstream(images / "empty.jpg");
    // A picture that says it is 30000 x 30000: its frame header patched.
    {
        std::ifstream whole(images / "whole.jpg", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)), {});
        // FF C0 starts a baseline JPEG's frame header. Two bytes of length and one of precision
        // follow, which puts the height at +5 and the width at +7, each in two bytes with the high
        // one first. 30000 is written as 0x75, 0x30.
        const size_t frame = bytes.find("\xff\xc0");
        ASSERT_NE(frame, std::string::npos);
        for (size_t at : {frame + 5, frame + 7}) {
            bytes[at] = char(30000 >> 8);
            bytes[at + 1] = char(30000 & 0xff);
        }
        std::ofstream(images / "huge.jpg", std::ios::binary) << bytes;
        // Shows that the patch hit the right bytes. The fallback below is then the answer to a
        // picture claiming 900 million pixels, not to a header that can't be read.
        EXPECT_EQ(plat::Image::fileImageSize(images / "huge.jpg"), plat::Size(30000, 30000));
    }
    for (const std::string name : {"cut.jpg", "text.jpg", "empty.jpg", "huge.jpg"}) {
        auto item = servicePhoto(name);
        EXPECT_EQ(item->originImage(), MessageTableItemPhoto::fallbackPicture()) << name;
    }
}

}  // namespace
}  // namespace lumoro
