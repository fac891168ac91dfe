// Photo, voice, forward, contact and secret-text senders over a real chat
// store file: what each builds, what is saved, and the requests their
// transport steps build and drop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CachesOverStore.h"
#include "chat/engine/AudioSenderItem.h"
#include "chat/engine/DroppedRequests.h"
#include "chat/engine/FileLocationExtensions.h"
#include "chat/engine/ForwardSenterItem.h"
#include "chat/engine/ImageSenderItem.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessageSenderSecretItem.h"
#include "chat/engine/ShareContactSenterItem.h"
#include "foundation/FileUtils.h"
#include "platform/ui/GraphicsContext.h"
#include "testsupport/FfmpegProcess.h"

namespace chattest {
namespace {

// Records the top-message updates the saves ask for, then does them.
class TopRecordingLink : public ChatManagersLink {
public:
    void updateTop(const std::shared_ptr<TL_localMessage>& message, bool needUpdate, bool update_real_date) override {
        {
            // Saves may come from another thread than the one that reads the list, hence the lock.
            // It is released before the base class does its work, so that work never runs while
            // the mutex is held.
            std::lock_guard lock(mutex);
            tops.push_back(message);
        }
        ChatManagersLink::updateTop(message, needUpdate, update_real_date);
    }
    std::mutex mutex;
    std::vector<std::shared_ptr<TL_localMessage>> tops;
};

class MediaSendersTest : public CachesOverStore {
protected:
    void SetUp() override {
        CachesOverStore::SetUp();
        // The base SetUp must run first because it provides the store. The fixture keeps
        // ownership: the empty deleter lets the engine hold a shared pointer without ever deleting
        // the store.
        ChatEngine::install(std::shared_ptr<ChatStoreLink>(store.get(), [](ChatStoreLink*) {}), link);
    }
    std::shared_ptr<TL_conversation> dialog =
        TL_conversation::create(TL_peerUser::create(5), 0, 0, chatstoretest::kNow, nullptr, 0, 0, chatstoretest::kNow);
    std::shared_ptr<TopRecordingLink> link = std::make_shared<TopRecordingLink>();

    // Blue, with the columns from `redFrom` to `redTo` (left edge counted from 0) red.
    static plat::ImagePtr picture(int width, int height, int redFrom = -1, int redTo = -1) {
        auto image = plat::Image::filled({double(width), double(height)}, plat::Color{0, 0, 1, 1});
        // A negative redFrom leaves the picture plain blue. The rectangle may lie outside a narrow
        // picture, as with the one 30 wide, and then paints nothing.
        if (redFrom >= 0) {
            plat::GraphicsContext context(*image);
            context.fillRect({double(redFrom), 0, double(redTo - redFrom), double(height)}, plat::Color{1, 0, 0, 1});
        }
        return image;
    }
    // The photo's sizes have a fixed order: first the thumbnail, which carries its bytes with it,
    // then the full picture, which has only a location. A missing entry throws; one of another
    // type gives null.
    static std::shared_ptr<TL_photoCachedSize> cachedSize(const SenderItem& sender) {
        return std::dynamic_pointer_cast<TL_photoCachedSize>(sender.message()->media->photo->sizes.at(0));
    }
    static std::shared_ptr<TL_photoSize> fullSize(const SenderItem& sender) {
        return std::dynamic_pointer_cast<TL_photoSize>(sender.message()->media->photo->sizes.at(1));
    }
    static std::string mediaPath(const SenderItem& sender) {
        MessageMediaInfo info;
        info.kind = MessageMediaKind::Photo;
        // The file is found through the cache key of the full picture's location, the thumbnail
        // having no file of its own here. No path gives an empty string, which fails the caller's
        // check of the ending.
        info.photoCacheKey = cacheKey(fullSize(sender)->location);
        return mediaFilePath(info).value_or("");
    }
};

TEST_F(MediaSendersTest, APhotoIsKeptAtLeastOneHundredAndAWideOneGetsItsMiddleStripAsThumbnail) {
    struct Case {
        int width, height;
        int keptWidth, keptHeight;  // the picture as sent
        int thumbWidth, thumbHeight;  // the decoded thumbnail
    };
    // A side under 100 is raised to 100 in the picture as sent: 30x200 becomes 100x200, and
    // 1000x45 becomes 1000x100. Only the wide one is cut for its thumbnail, to a quarter of its
    // width: 250 columns starting at (1000 - 250) / 2 = 375, exactly where the red begins.
    for (const Case& c : {Case{30, 200, 100, 200, 30, 200}, Case{1000, 45, 1000, 100, 250, 40},
                          Case{800, 600, 800, 600, 800, 600}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto sender = ImageSenderItem::initWithImage(picture(c.width, c.height, 375, 625), dialog);
        ASSERT_TRUE(sender);
        EXPECT_EQ(sender->image()->size().width, c.keptWidth);
        EXPECT_EQ(sender->image()->size().height, c.keptHeight);
        auto cached = cachedSize(*sender);
        ASSERT_TRUE(cached);
        EXPECT_EQ(cached->type, "x");
        // Both sizes report the dimensions of the picture as given, so for 1000x45 they match
        // neither the kept picture nor the decoded thumbnail.
        EXPECT_EQ(std::pair(cached->w, cached->h), std::pair(c.width, c.height));
        EXPECT_EQ(std::pair(fullSize(*sender)->w, fullSize(*sender)->h), std::pair(c.width, c.height));
        auto thumbnail = plat::Image::fromData(std::string(cached->bytes.begin(), cached->bytes.end()));
        ASSERT_TRUE(thumbnail && thumbnail->isValid());
        EXPECT_EQ(thumbnail->pixelWidth(), c.thumbWidth);
        EXPECT_EQ(thumbnail->pixelHeight(), c.thumbHeight);
        if (c.width == 1000) {
            // Samples close to both edges and in the middle of the 250 columns, so a strip that is
            // shifted by more than a few pixels shows blue. The loose limits leave room for losses
            // in scaling and encoding.
            for (int x : {5, 125, 244}) {
                auto colour = thumbnail->pixelAt(x, 20);
                EXPECT_GT(colour.red, 0.6) << "the strip from x 375 is the red middle, at " << x;
                EXPECT_LT(colour.blue, 0.4);
            }
        }
        EXPECT_EQ(sender->message()->dstate, TL_localMessage::kSending);
    }
    EXPECT_EQ(sql("select count(*) from messages;"), "0\n") << "a photo is not saved when made";
}

TEST_F(MediaSendersTest, ThePhotosFileUnderItsTiffNameHoldsJpeg) {
    auto sender = ImageSenderItem::initWithImage(picture(640, 480), dialog);
    ASSERT_TRUE(sender);
    const std::string path = mediaPath(*sender);
    ASSERT_TRUE(path.ends_with(".tiff")) << path;
    ASSERT_TRUE(std::filesystem::exists(path));
    // The file command judges by content and not by name, so it sees past the .tiff ending. Code
    // that reads these files must not trust the ending either.
    EXPECT_NE(testsupport::runCommand("file -b '" + path + "'").output.find("JPEG"), std::string::npos);
}

TEST_F(MediaSendersTest, APictureWithoutPixelsGivesNoSender) {
    // No picture, data that doesn't decode and a picture of size zero all end the same way, so
    // callers have to check for a null sender.
    EXPECT_EQ(ImageSenderItem::initWithImage(nullptr, dialog), nullptr);
    EXPECT_EQ(ImageSenderItem::initWithImage(plat::Image::fromData("not a picture"), dialog), nullptr);
    EXPECT_EQ(ImageSenderItem::initWithImage(plat::Image::make({0, 0}), dialog), nullptr);
}

TEST_F(MediaSendersTest, AForwardSortsItsSourcesSharesOneRandomIdAndOnlyTheNewestMovesTheTop) {
    auto peer = TL_peerUser::create(6);
    auto source = [&](int32_t id) { return chatstoretest::textMessage(id, chatstoretest::kNow - 100 + id, peer, "m" + std::to_string(id)); };
    // Its date, 90 seconds back, is later than those of messages 5 and 7, at 95 and 93 seconds
    // back. It still sorts as the oldest, which shows that the ids decide the order and not the
    // dates.
    auto alreadyForwarded = TL_localMessageForwarded::create(3, 99, 12345, 6, peer, false, false, chatstoretest::kNow - 90,
                                                              "m3", TL_messageMediaEmpty::create(), 3, 1003, 77, 2);
    auto sender = ForwardSenterItem::initWithMessages({source(7), alreadyForwarded, source(5)}, dialog);
    // The copies are saved on the stage queue, so it has to run empty before the list of tops and
    // the table are looked at.
    drainStageQueue();

    EXPECT_EQ(sender->msg_ids(), (std::vector<int32_t>{3, 5, 7}));
    auto fakes = sender->fakes();
    ASSERT_EQ(fakes.size(), 3u);
    // The copies run from newest to oldest while msg_ids runs from oldest to newest. The two lists
    // can't be matched by index: fakes[0] belongs to msg_ids[2].
    EXPECT_EQ(fakes[0]->fwd_n_id, 7);
    EXPECT_EQ(fakes[1]->fwd_n_id, 5);
    EXPECT_EQ(fakes[2]->fwd_n_id, 3);
    EXPECT_EQ(fakes[0]->randomId, fakes[1]->randomId);
    EXPECT_EQ(fakes[1]->randomId, fakes[2]->randomId);
    EXPECT_EQ(fakes[2]->fwd_from_id, 99) << "a forward of a forward keeps the first author";
    EXPECT_EQ(fakes[2]->fwd_date, 12345);
    EXPECT_EQ(fakes[0]->fwd_from_id, 6);
    EXPECT_EQ(fakes[0]->to_id->user_id, 5);
    EXPECT_EQ(fakes[0]->dstate, TL_localMessage::kSending);
    {
        std::lock_guard lock(link->mutex);
        ASSERT_EQ(link->tops.size(), 1u) << "only the last save moves the top";
        EXPECT_EQ(link->tops[0], fakes[0]);
    }
    // State 4 is sending, as the copies themselves report. The source that was already a forward
    // had state 2, so a copy starts with a state of its own.
    EXPECT_EQ(sql("select message_text, dstate from messages order by message_text;"), "m3|4\nm5|4\nm7|4\n");
    EXPECT_EQ(sql("select count(distinct random_id) from messages;"), "1\n");
}

TEST_F(MediaSendersTest, AFailedForwardStoresEveryCopyAsFailedAsOne) {
    auto peer = TL_peerUser::create(6);
    auto sender = ForwardSenterItem::initWithMessages(
        {chatstoretest::textMessage(3, chatstoretest::kNow, peer, "a"), chatstoretest::textMessage(4, chatstoretest::kNow, peer, "b")},
        dialog);
    sender->send();
    drainStageQueue();
    sender->setState(SenderItem::kFailed);
    // State 8 is failed. The new state reaches the store later, so the query is repeated until
    // both rows have it; one failed request fails every message it was carrying.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return sql("select group_concat(dstate) from messages;") == "8,8\n"; }, 20));
}

TEST_F(MediaSendersTest, TransportStepsBuildTheirRequestsAndDropThem) {
    std::vector<std::string> dropped;
    // The observer sees each request that a transport step builds and then drops, in order. It
    // refers to a local list, so it has to be removed before the test ends.
    DroppedRequests::setObserver([&](const std::shared_ptr<TLApiObject>& request) { dropped.push_back(request->className()); });
    SVUser user;
    user.n_id = 12;
    user.phone = "555";
    user.first_name = "Ada";
    auto contact = ShareContactSenterItem::initWithContact(user, dialog);
    // Called directly rather than through send(), so only the transport step runs. The forward
    // without messages builds no request, which is why just two names are expected from three
    // senders.
    contact->performRequest();
    auto forward = ForwardSenterItem::initWithMessages({chatstoretest::textMessage(3, chatstoretest::kNow, TL_peerUser::create(6))}, dialog);
    forward->performRequest();
    auto empty = ForwardSenterItem::initWithMessages({}, dialog);
    empty->performRequest();
    DroppedRequests::setObserver(nullptr);
    EXPECT_EQ(dropped, (std::vector<std::string>{"TLAPI_messages_sendMedia", "TLAPI_messages_forwardMessages"}));
    EXPECT_EQ(empty->state(), SenderItem::kSent) << "nothing to forward is sent at once";
    EXPECT_EQ(contact->message()->media->phone_number, "555");
    EXPECT_EQ(sql("select count(*) from messages where message_text = \"\";"), "1\n") << "the contact is saved";
}

TEST_F(MediaSendersTest, ASecretTextIsSavedAndWithoutAKeyNothingIsSent) {
    auto secret = TL_conversation::create(TL_peerSecret::create(44), 0, 0, chatstoretest::kNow, nullptr, 0, 0, chatstoretest::kNow);
    auto sender = MessageSenderSecretItem::initWithMessage("psst", secret);
    auto message = std::dynamic_pointer_cast<TL_destructMessage>(sender->message());
    ASSERT_TRUE(message);
    EXPECT_EQ(message->to_id->chat_id, 44);
    EXPECT_EQ(message->dstate, TL_localMessage::kSending);
    int dropped = 0;
    DroppedRequests::setObserver([&](const std::shared_ptr<TLApiObject>&) { ++dropped; });
    sender->performRequest();
    DroppedRequests::setObserver(nullptr);
    // The sender finds no key for chat 44 and stops before it builds a request. The text is stored
    // all the same, so the user's message isn't lost.
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(sql("select message_text from messages;"), "psst\n");
}

TEST_F(MediaSendersTest, AVoiceMessageTakesItsOpusDurationAndAnUnreadableFileCountsAsSilence) {
    testsupport::TempDir folder;
    const auto voice = folder / "voice.opus";
    testsupport::FfmpegProcess ffmpeg;
    // The test makes its own recording, a tone of 2.6 seconds. A duration that was cut off rather
    // than rounded would come out as 2.
    ASSERT_TRUE(ffmpeg.start({"-f", "lavfi", "-i", "sine=frequency=440:duration=2.6", "-c:a", "libopus", voice.string()}))
        << ffmpeg.error();
    // The file is complete only once the process has ended, and its size is compared below.
    ASSERT_TRUE(ffmpeg.waitForExit(30)) << ffmpeg.output();
    auto sender = AudioSenderItem::initWithPath(voice.string(), dialog);
    auto audio = sender->message()->media->audio;
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->duration, 3) << "2.6 s rounded to the nearest second";
    EXPECT_EQ(audio->mime_type, "opus");
    EXPECT_EQ(audio->size, static_cast<int32_t>(std::filesystem::file_size(voice)));

    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the sender opens it.
    std::ofstream(folder / "noise.opus") << "not opus";
    EXPECT_EQ(AudioSenderItem::initWithPath((folder / "noise.opus").string(), dialog)->message()->media->audio->duration, 0);
    // Even a missing file gives a sender with a message, with size 0, so callers can't take a
    // non-null result as proof that there is a recording.
    EXPECT_EQ(AudioSenderItem::initWithPath((folder / "missing.opus").string(), dialog)->message()->media->audio->size, 0);
}

}  // namespace
}  // namespace chattest
