// The update sequencer over a real chat store file with a clock moved by
// hand: arrivals applied in order, gaps queued and given up after 2 s,
// combined containers, the drop; and a secret chat's payload from the
// reference script reaching the model through the sequencer.
#include <gtest/gtest.h>

#include <algorithm>

#include "CachesOverStore.h"
#include "CryptoVectors.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/DialogsManager.h"
#include "chat/engine/EncryptedParams.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/MessagesUtils.h"
#include "chat/engine/SVProccessUpdates.h"
#include "chat/engine/SecretChatCipher.h"
#include "chat/engine/SecretMessageConverter.h"
#include "chat/engine/UsersManager.h"
#include "chat/store/KeyStateRecords.h"
#include "chat/store/SequencerStore.h"
#include "schema/TLClassStore.h"

namespace chattest {
namespace {

// Timers that fire only when the test moves the clock.
class HandClock : public SequenceClock {
public:
    // Cancelling only sets a mark; the entry stays in the list until the next advance() passes
    // over it and leaves it out.
    struct Pending : Timer {
        double due = 0;
        std::function<void()> fire;
        bool cancelled = false;
        void cancel() override { cancelled = true; }
    };
    std::shared_ptr<Timer> schedule(double seconds, std::function<void()> fire) override {
        auto timer = std::make_shared<Pending>();
        // The due time is fixed against the hand-moved clock, so no real time has to pass.
        timer->due = now + seconds;
        timer->fire = std::move(fire);
        timers.push_back(timer);
        return timer;
    }
    void advance(double seconds) {
        now += seconds;
        // Works on a copy with the list already emptied, because fire() may schedule a new timer,
        // which would otherwise change the list during the loop. Such a timer counts from the new
        // time and waits for a later advance().
        auto due = timers;
        timers.clear();
        for (const auto& timer : due) {
            if (timer->cancelled) continue;
            if (timer->due <= now)
                timer->fire();
            else
                timers.push_back(timer);
        }
    }
    double now = 0;
    std::vector<std::shared_ptr<Pending>> timers;
};

// The smallest arrival that carries a sequence number; only seq and pts matter to these tests.
std::shared_ptr<TLObject> sent(int32_t seq, int32_t pts = 0) { return TL_messages_sentMessage::create(1, 0, pts, seq); }

class UpdateSequencerTest : public CachesOverStore {
protected:
    void SetUp() override {
        CachesOverStore::SetUp();
        rows = std::make_shared<SequencerStore>(*store);
    }
    std::unique_ptr<SVProccessUpdates> sequencerAt(int32_t seq) {
        // Saved before the sequencer is made, so that it starts from this seq. With 10 stored, the
        // next arrival in order is 11.
        store->saveUpdateState(SVUpdateState(5, 0, 0, seq));
        return std::make_unique<SVProccessUpdates>(rows, clock);
    }
    // Not for use after drop(), when updateState() is empty and there is nothing to read a seq
    // from.
    int32_t seqOf(const SVProccessUpdates& sequencer) { return sequencer.updateState()->seq(); }

    std::shared_ptr<SequencerStore> rows;
    std::shared_ptr<HandClock> clock = std::make_shared<HandClock>();
};

TEST_F(UpdateSequencerTest, AGapWaitsTwoSecondsAndIsThenGivenUp) {
    auto sequencer = sequencerAt(10);
    sequencer->addUpdate(sent(11));
    EXPECT_EQ(seqOf(*sequencer), 11);
    // 11 is applied and 12 is missing, so 13 has to wait and a timer starts.
    sequencer->addUpdate(sent(13));
    EXPECT_EQ(seqOf(*sequencer), 11);
    EXPECT_EQ(sequencer->queuedCount(), 1u);
    EXPECT_TRUE(sequencer->hasSequenceTimer());
    // 12 closes the gap, but applying it directly does not look at the queue. 13 stays there
    // although it would now be next, and the timer keeps running.
    sequencer->addUpdate(sent(12));
    EXPECT_EQ(seqOf(*sequencer), 12) << "in sequence: applied without draining";
    EXPECT_EQ(sequencer->queuedCount(), 1u);
    // The timer was set at 0 and is due at 2. The clock stops at 1.9, just short of it; the next
    // step takes it to 2.1 and the timer fires.
    clock->advance(1.9);
    EXPECT_EQ(sequencer->queuedCount(), 1u);
    clock->advance(0.2);
    // Giving up discards the waiting 13 and does not apply it, so both the live state and the
    // stored row stay at 12.
    EXPECT_EQ(sequencer->queuedCount(), 0u);
    EXPECT_FALSE(sequencer->hasSequenceTimer());
    EXPECT_EQ(seqOf(*sequencer), 12);
    EXPECT_EQ(sql("select seq from update_state;"), "12\n");
}

TEST_F(UpdateSequencerTest, AQueuedRunIsDrainedOnceItContinues) {
    auto sequencer = sequencerAt(10);
    sequencer->addUpdate(sent(12, 30));
    sequencer->addUpdate(sent(11, 20));
    EXPECT_EQ(sequencer->queuedCount(), 1u);
    // 11 is applied and 12 is waiting, so 13 is queued as well, and the queue now continues from
    // 11 and drains as 12, 13.
    sequencer->addUpdate(sent(13, 25));
    EXPECT_EQ(seqOf(*sequencer), 13);
    // pts was 20 after seq 11. Of the drained pair the one with seq 13 decides, and its 25 is
    // above 20, so it is taken. The 30 of seq 12 is passed over, although it is greater.
    EXPECT_EQ(sequencer->updateState()->pts(), 25) << "the counters of the highest seq, growing only";
    EXPECT_EQ(sequencer->queuedCount(), 0u);
    EXPECT_FALSE(sequencer->hasSequenceTimer());
    EXPECT_EQ(sql("select seq from update_state;"), "13\n");
}

TEST_F(UpdateSequencerTest, CombinedUpdatesMustFollowTheAppliedSeq) {
    auto sequencer = sequencerAt(10);
    sequencer->addUpdate(sent(13));
    // The last two numbers are the first and last seq of the container. After 10 it would have to
    // begin at 11, so one that begins at 12 is refused, and the queued 13 goes with it.
    sequencer->addUpdate(TL_updatesCombined::create({}, {}, {}, 0, 12, 14));
    EXPECT_EQ(seqOf(*sequencer), 10);
    EXPECT_EQ(sequencer->queuedCount(), 0u) << "the sequence is given up";
    EXPECT_FALSE(sequencer->hasSequenceTimer());
    // Beginning at 11 it follows 10 directly, and the applied seq jumps to its end, 14.
    sequencer->addUpdate(TL_updatesCombined::create({TL_updateUserBlocked::create(77, true)}, {}, {}, 0, 11, 14));
    EXPECT_EQ(seqOf(*sequencer), 14);
}

TEST_F(UpdateSequencerTest, AListTakesItsGreatestCountersAndDropLeavesZeros) {
    auto sequencer = sequencerAt(10);
    auto message = TL_message::create(900, 5, TL_peerUser::create(8001), false, true, chatstoretest::kNow, "hi",
                                      TL_messageMediaEmpty::create());
    // The container itself carries only a date and a seq of 11; pts 7 and qts 3 come from the two
    // updates inside it.
    sequencer->addUpdate(TL_updates::create(
        {TL_updateNewMessage::create(message, 7),
         TL_updateNewEncryptedMessage::create(TL_encryptedMessageService::create(1, 91, 0, Bytes{}), 3)},
        {}, {}, chatstoretest::kNow, 11));
    EXPECT_EQ(seqOf(*sequencer), 11);
    EXPECT_EQ(sequencer->updateState()->qts(), 3);
    EXPECT_EQ(sequencer->updateState()->pts(), 7);
    sequencer->drop();
    EXPECT_FALSE(sequencer->updateState());
    // The live state is gone after a drop, but the row remains and reads zero in every counter.
    EXPECT_EQ(sql("select pts, qts, date, seq from update_state;"), "0|0|0|0\n");
}

TEST_F(UpdateSequencerTest, ASignInElsewhereOpensTheServiceUsersDialog) {
    // The service user has to be in the cache before the sign-in arrives, so the add is drained
    // before the sequencer is made.
    UsersManager::sharedManager().add({TL_userContact::create(777000, "Service", "", 0, "", nullptr, nullptr)});
    drainStageQueue();
    auto sequencer = sequencerAt(10);
    sequencer->addUpdate(TL_updateShort::create(
        TL_updateNewAuthorization::create(1, chatstoretest::kNow, "Desk", "Here"), chatstoretest::kNow));
    // The dialog is looked up only after the stage queue has finished the work that the update
    // started.
    drainStageQueue();
    EXPECT_NE(DialogsManager::sharedManager().findByUserId(777000), nullptr);
    EXPECT_EQ(sequencer->updateState()->date(), chatstoretest::kNow);
    EXPECT_EQ(seqOf(*sequencer), 10) << "a short update is not sequenced";
}

// The reference script seals a time-to-live service message for a chat
// whose key state holds the shared key; the sequencer hands it to the model.
class SecretArrivalTest : public UpdateSequencerTest {
protected:
    // The base goes first because the key records sit on its store. The cache is dropped so that
    // no chat key from an earlier test is found, and the key state is saved last, when the records
    // and key store are installed.
    void SetUp() override {
        UpdateSequencerTest::SetUp();
        chatKeys = SecretStore::openFile(dir / "chat-keys.dat", dir / "chat-keys.key");
        EncryptedParams::dropCache();
        EncryptedParams::install(std::make_shared<KeyStateRecords>(store->yapStore()), chatKeys);
        SecretChatCipher::installShared();
        UsersManager::sharedManager().add({TL_userContact::create(5, "Ada", "Lovelace", 0, "", nullptr, nullptr)});
        ChatsManager::sharedManager().add({TL_encryptedChat::create(kChat, 1, chatstoretest::kNow, 5, 8001, {}, 0)});
        drainStageQueue();
        EncryptedParams(kChat, key, 0, Crypto::randomBytes(256), {}, {}, EncryptedParams::kEstablished, 1).save();
    }
    // The reverse of the set-up: the records are uninstalled while the store beneath them still
    // exists, then the base takes the store down.
    void TearDown() override {
        EncryptedParams::install(nullptr, nullptr);
        EncryptedParams::dropCache();
        UpdateSequencerTest::TearDown();
    }
    std::shared_ptr<SVUpdate> arrival(const Bytes& payload) {
        return TL_updateNewEncryptedMessageService(payload);
    }
    static std::shared_ptr<SVUpdate> TL_updateNewEncryptedMessageService(const Bytes& payload) {
        return TL_updateNewEncryptedMessage::create(
            TL_encryptedMessageService::create(4242, kChat, chatstoretest::kNow, payload), 1);
    }

    static constexpr int32_t kChat = 91;
    // Random for each test, so a ready-made payload could not match it; the script has to seal one
    // with this key during the run.
    Bytes key = Crypto::randomBytes(256);
    std::shared_ptr<SecretStore> chatKeys;
};

TEST_F(SecretArrivalTest, AReferencePayloadMakesAServiceMessageAndAFlippedOneNothing) {
    auto ttl = TL_decryptedMessageService::create(4242, Bytes(15, 7), TL_decryptedMessageActionSetMessageTTL::create(30));
    const Bytes blob = TLClassStore::sharedManager().serialize(ttl).value();
    const Bytes payload = bytesOf(pythonLine({"seal", hexOf(key), hexOf(blob)}));
    auto sequencer = sequencerAt(10);

    // The damaged copy differs by one bit and goes first, while both tables are empty, so a row
    // from it could not be mistaken for one from the good payload.
    Bytes flipped = payload;
    flipped[30] ^= 1;
    sequencer->proccessUpdate(arrival(flipped));
    EXPECT_EQ(sql("select count(*) from self_destruction;"), "0\n");
    EXPECT_EQ(sql("select count(*) from messages;"), "0\n");

    sequencer->proccessUpdate(arrival(payload));
    // The row may be written after proccessUpdate() has returned, so the main loop is pumped until
    // it appears.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return sql("select count(*) from self_destruction;") == "1\n"; }));
    // The range test comes back from the database as 1 when it holds, so the expected text is the
    // 30 seconds, the chat id and a 1.
    EXPECT_EQ(sql("select ttl, chat_id, max_id > 800000000 and max_id < 1500000000 from self_destruction;"),
              "30|" + std::to_string(kChat) + "|1\n");

    // The same payload is converted a second time, directly, to look at the message itself; its
    // title must be the text for the same 30 seconds.
    auto service = std::dynamic_pointer_cast<TL_localMessageService>(
        SecretMessageConverter::defaultMessage(*arrival(payload)->encrypted_message));
    ASSERT_NE(service, nullptr);
    auto* action = dynamic_cast<TL_messageActionEncryptedChat*>(service->action.get());
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->title, MessagesUtils::selfDestructTimer(30));
    // Taking the maximum compares with the newest id and does not assume that the table still
    // holds a single row.
    EXPECT_EQ(sql("select max(max_id) from self_destruction;"), std::to_string(service->n_id) + "\n");
}

}  // namespace
}  // namespace chattest
