// Received secret-chat messages made local, with their texts in the clear
// (a decryptor that hands the ciphertext back) over a real chat store file
// and a file secret store: a new time to live, deletions by random id,
// photo media with its key kept in the secret store, and texts that decrypt
// to nothing known.
#include <gtest/gtest.h>

#include <set>

#include "CachesOverStore.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/MessagesUtils.h"
#include "chat/engine/SecretFileKeys.h"
#include "chat/engine/SecretMessageConverter.h"
#include "chat/engine/SelfDestructionController.h"
#include "chat/engine/UsersManager.h"
#include "platform/core/Log.h"
#include "schema/TLClassStore.h"
#include "store/SecretStore.h"
#include "testsupport/ChildProcess.h"

namespace chattest {
namespace {

constexpr int32_t kChat = 91;
constexpr int32_t kOtherParty = 5;

// Texts are in the clear for the chats it holds keys of; others have no key state.
class ClearTextDecryptor : public SecretChatDecryptor {
public:
    // Drops the 24 bytes that arriving() puts in front and hands back the length and the object.
    // No value stands for a chat without key state, and also for a payload too short to hold those
    // 24 bytes.
    std::optional<Bytes> decrypt(int32_t chatId, const Bytes& payload) override {
        if (!chats.count(chatId) || payload.size() < 24) return std::nullopt;
        return Bytes(payload.begin() + 24, payload.end());
    }
    // Open to the tests, so that one can add keys for a chat that doesn't exist.
    std::set<int32_t> chats{kChat};
};

// What arrives: fingerprint, message key, then the length and the object.
std::shared_ptr<TL_encryptedMessage> arriving(const std::shared_ptr<TLObject>& inner,
                                              std::shared_ptr<SVEncryptedFile> file = nullptr, int32_t chat = kChat) {
    Bytes bytes(24, 0);
    // Without an inner object the payload is eight bytes that read as no known object, behind a
    // length that is correct.
    const Bytes object = inner ? TLClassStore::sharedManager().serialize(inner).value() : Bytes{1, 2, 3, 4, 5, 6, 7, 8};
    const uint32_t length = static_cast<uint32_t>(object.size());
    // The length goes in with its lowest byte first: 300, which is 0x12c, becomes 2c 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(length >> shift));
    bytes.insert(bytes.end(), object.begin(), object.end());
    return TL_encryptedMessage::create(77, chat, chatstoretest::kNow - 5, bytes,
                                       file ? file : std::shared_ptr<SVEncryptedFile>(TL_encryptedFileEmpty::create()));
}

// The random id and the 15 filler bytes are the same in each service message; the action alone
// makes the difference.
std::shared_ptr<TL_decryptedMessageService> service(std::shared_ptr<SVDecryptedMessageAction> action) {
    return TL_decryptedMessageService::create(4242, Bytes(15, 7), std::move(action));
}

// Wires the converter to a decryptor, a secret store for file keys, a known user and a secret chat
// with that user. A test packs an object with arriving(), converts it, then checks the returned
// message and the side effects in the caches and files.
class SecretMessagesTest : public CachesOverStore {
protected:
    void SetUp() override {
        CachesOverStore::SetUp();
        secrets = SecretStore::openFile(dir / "file-keys.dat", dir / "file-keys.key");
        // File keys go to a store in this test's directory, which lets the photo test read the
        // file behind it.
        SecretFileKeys::setSecretStore(secrets);
        SecretMessageConverter::setDecryptor(decryptor);
        UsersManager::sharedManager().add({TL_userContact::create(kOtherParty, "Ada", "Lovelace", 0, "", nullptr, nullptr)});
        ChatsManager::sharedManager().add(
            {TL_encryptedChat::create(kChat, 1, chatstoretest::kNow, kOtherParty, 8001, {}, 0)});
        drainStageQueue();
    }
    // The decryptor and the secret store are set through static calls, so they are cleared here,
    // or the next test would convert with this one's keys.
    void TearDown() override {
        SecretMessageConverter::setDecryptor(nullptr);
        SecretFileKeys::setSecretStore(nullptr);
        CachesOverStore::TearDown();
    }
    std::shared_ptr<ClearTextDecryptor> decryptor = std::make_shared<ClearTextDecryptor>();
    std::shared_ptr<SecretStore> secrets;
};

TEST_F(SecretMessagesTest, ANewTimeToLiveGivesAServiceMessageAndARecord) {
    auto local = SecretMessageConverter::defaultMessage(*arriving(service(TL_decryptedMessageActionSetMessageTTL::create(30))));
    ASSERT_NE(local, nullptr);
    auto* action = dynamic_cast<TL_messageActionEncryptedChat*>(local->action.get());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->title, MessagesUtils::selfDestructTimer(30));
    // The message gets a local id strictly between these two bounds. The timers in
    // SelfDestructionTest rely on the lower one: 800000001 counts as local there and 800000000
    // doesn't.
    EXPECT_GT(local->n_id, 800000000);
    EXPECT_LT(local->n_id, 1500000000);
    EXPECT_EQ(local->from_id, kOtherParty);
    EXPECT_EQ(peer_id(*local), kChat);
    // Converting also starts the new time to live, in memory and in the file. The record's max_id
    // is the id of the service message itself, so it governs the messages that come after it and
    // not earlier ones.
    EXPECT_EQ(SelfDestructionController::instance().lastTTL(kChat), 30);
    EXPECT_EQ(sql("select ttl, max_id, chat_id from self_destruction;"),
              "30|" + std::to_string(local->n_id) + "|" + std::to_string(kChat) + "\n");
}

TEST_F(SecretMessagesTest, WithoutKeyStateOrChatNothingIsMadeOrTouched) {
    // First case: with no decryptor set, the message can't be opened.
    SecretMessageConverter::setDecryptor(nullptr);
    EXPECT_EQ(SecretMessageConverter::defaultMessage(*arriving(service(TL_decryptedMessageActionSetMessageTTL::create(30)))),
              nullptr);
    SecretMessageConverter::setDecryptor(decryptor);
    // Second case: with keys for 92 the text does decrypt, so only the missing chat can be what
    // stops the conversion.
    decryptor->chats.insert(92);
    EXPECT_EQ(SecretMessageConverter::defaultMessage(
                  *arriving(service(TL_decryptedMessageActionSetMessageTTL::create(30)), nullptr, 92)),
              nullptr)
        << "no such secret chat";
    // Both checks have to come before the action is applied; otherwise a record would be left
    // behind although no message was made.
    EXPECT_EQ(sql("select count(*) from self_destruction;"), "0\n");
}

TEST_F(SecretMessagesTest, DeletingRandomIdsPostsOneEventOfTheCachedOnes) {
    // The random ids are 111, 222 and 333 for the messages 801, 802 and 803; the other party names
    // messages by these.
    auto cachedA = TL_destructMessage::create(801, kOtherParty, TL_peerSecret::create(kChat), false, false,
                                              chatstoretest::kNow, "a", TL_messageMediaEmpty::create(), 0, 111, 801, 2);
    auto cachedB = TL_destructMessage::create(802, kOtherParty, TL_peerSecret::create(kChat), false, false,
                                              chatstoretest::kNow, "b", TL_messageMediaEmpty::create(), 0, 222, 802, 2);
    auto storedOnly = TL_destructMessage::create(803, kOtherParty, TL_peerSecret::create(kChat), false, false,
                                                 chatstoretest::kNow, "c", TL_messageMediaEmpty::create(), 0, 333, 803, 2);
    // All three are in the file, but only the first two go into the cache. That difference decides
    // what the event below lists.
    store->insertMessages({cachedA, cachedB, storedOnly}, nullptr);
    MessagesManager::sharedManager().add({cachedA, cachedB});
    // The recorder has to exist before the conversion, or it would miss the event.
    EventRecorder deleted(MESSAGE_DELETE_EVENT);

    // 333 is only in the file and 444 belongs to no message. Neither may stop the ids after it
    // from being handled, so 222 still has to be found.
    auto result = SecretMessageConverter::defaultMessage(
        *arriving(service(TL_decryptedMessageActionDeleteMessages::create({111, 333, 222, 444}))));
    // A deletion leaves nothing to show in the chat, so no message comes back.
    EXPECT_EQ(result, nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return deleted.count() == 1; }));
    // Pumping on after the first event gives a second one the time to arrive and be counted.
    testsupport::pumpFor(0.05);
    EXPECT_EQ(deleted.count(), 1u);
    EXPECT_EQ(*deleted.events()[0].userInfo->get<std::vector<int32_t>>(KEY_MESSAGE_ID_LIST),
              (std::vector<int32_t>{801, 802}));
    // The row of 803 is gone too, although the event didn't name it: rows are deleted for stored
    // messages whether they are cached or not.
    EXPECT_EQ(sql("select count(*) from messages;"), "0\n");
}

TEST_F(SecretMessagesTest, APhotoKeepsItsThumbnailAsACachedSizeAndItsKeyInTheSecretStore) {
    // The three thumbnail bytes are no real picture; they have to pass through unchanged, without
    // being decoded.
    const Bytes key(32, 0xab), iv(32, 0xcd), thumb{9, 8, 7};
    auto photo = TL_decryptedMessageMediaPhoto::create(thumb, 90, 60, 1280, 960, 54321, key, iv);
    // The id needs more than 32 bits, so cutting it short anywhere on the way to the location or
    // the key lookup would show.
    auto file = TL_encryptedFile::create(0x7fffffff12345678, 99, 54321, 2, 0);
    auto local = std::dynamic_pointer_cast<TL_destructMessage>(SecretMessageConverter::defaultMessage(
        *arriving(TL_decryptedMessage::create(555, Bytes(15, 1), "look", photo), file)));
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->message, "look");
    EXPECT_EQ(local->randomId, 555);
    EXPECT_TRUE(local->unread);
    auto* media = dynamic_cast<TL_messageMediaPhoto*>(local->media.get());
    ASSERT_NE(media, nullptr);
    // The thumbnail comes first and the full size second; the checks below go by that order.
    ASSERT_EQ(media->photo->sizes.size(), 2u);
    auto* cached = dynamic_cast<TL_photoCachedSize*>(media->photo->sizes[0].get());
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->type, "jpeg");
    EXPECT_EQ(cached->w, 90);
    EXPECT_EQ(cached->h, 60);
    EXPECT_EQ(cached->bytes, thumb);
    auto* full = dynamic_cast<TL_photoSize*>(media->photo->sizes[1].get());
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->w, 1280);
    EXPECT_EQ(full->size, 54321);
    // The location carries the file's id as volume_id, and the key is kept under the same id, so
    // the key can be found from the location when the photo is loaded.
    EXPECT_EQ(full->location->volume_id, file->n_id);
    EXPECT_EQ(full->location->local_id, -1);

    const auto kept = SecretFileKeys::find(static_cast<uint64_t>(file->n_id));
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->key, key);
    EXPECT_EQ(kept->iv, iv);
    const std::string secretsFile = testsupport::readFile(dir / "file-keys.dat");
    EXPECT_EQ(secretsFile.find("abababab"), std::string::npos) << "the secret file is sealed";
    // The key-value file isn't even created, so the key can't have been written there on the way.
    EXPECT_FALSE(std::filesystem::exists(accountFolder() / "yap_store.db")) << "no key goes to the key-value file";
}

TEST_F(SecretMessagesTest, OtherMediaKindsAndTextsThatReadAsNothing) {
    auto file = TL_encryptedFile::create(42, 43, 1000, 2, 0);
    // Calls the media step directly, past decryption and the chat lookup, with the same file for
    // each kind.
    auto convert = [&](std::shared_ptr<SVDecryptedMessageMedia> media) {
        return SecretMessageConverter::mediaFromEncryptedMessage(media, file);
    };
    auto document = std::dynamic_pointer_cast<TL_messageMediaDocument>(
        convert(TL_decryptedMessageMediaDocument::create({}, 0, 0, "a.pdf", "application/pdf", 1000, {1}, {2})));
    ASSERT_NE(document, nullptr);
    auto* emptyThumb = dynamic_cast<TL_photoSizeEmpty*>(document->document->thumb.get());
    ASSERT_NE(emptyThumb, nullptr);
    // No thumbnail bytes give an empty size of type "jpeg", where the document sender uses "x".
    EXPECT_EQ(emptyThumb->type, "jpeg");
    auto video = std::dynamic_pointer_cast<TL_messageMediaVideo>(
        convert(TL_decryptedMessageMediaVideo_12::create({1}, 4, 3, 10, 640, 480, 1000, {1}, {2})));
    ASSERT_NE(video, nullptr);
    // This form of video names no mime type, nor does the audio below, so the conversion has to
    // supply "mp4" and "ogg".
    EXPECT_EQ(video->video->mime_type, "mp4");
    auto audio = std::dynamic_pointer_cast<TL_messageMediaAudio>(
        convert(TL_decryptedMessageMediaAudio_12::create(10, 1000, {1}, {2})));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->audio->mime_type, "ogg");
    auto contact = std::dynamic_pointer_cast<TL_messageMediaContact>(
        convert(TL_decryptedMessageMediaContact::create("+4930", "Ada", "L", 12)));
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->first_name, "Ada");
    EXPECT_EQ(contact->user_id, 12);

    // The capture starts here, so the count at the end covers only the three conversions below.
    plat::log::Capture log;
    // Empty key and iv make the photo impossible to decrypt. The result is empty media rather than
    // null, and the log names the class that was dropped.
    EXPECT_NE(dynamic_cast<TL_messageMediaEmpty*>(
                  convert(TL_decryptedMessageMediaPhoto::create({}, 0, 0, 1, 1, 1, {}, {})).get()),
              nullptr)
        << "no key material";
    EXPECT_TRUE(log.contains("drop encrypted media class ====== TL_decryptedMessageMediaPhoto ======")) << log.joined();

    // The first payload is no known object at all, the second a known one that isn't a message.
    // Both give null and log one line each, hence the count of 2.
    EXPECT_EQ(SecretMessageConverter::defaultMessage(*arriving(nullptr)), nullptr);
    EXPECT_EQ(SecretMessageConverter::defaultMessage(*arriving(TL_geoPointEmpty::create())), nullptr);
    EXPECT_EQ(log.count("decrypts to no known message"), 2u) << log.joined();
}

}  // namespace
}  // namespace chattest
