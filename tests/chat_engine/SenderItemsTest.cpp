// Sender items over a real chat store file: the states and what `send` does
// in each, listeners, the chooser, and the quit that stores the senders
// still sending as failed.
#include <gtest/gtest.h>

#include "CachesOverStore.h"
#include "chat/engine/AudioSenderItem.h"
#include "chat/engine/ForwardSenterItem.h"
#include "chat/engine/ImageSenderItem.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessageSenderItem.h"
#include "chat/engine/MessageSenderSecretItem.h"
#include "chat/engine/ShareContactSenterItem.h"
#include "platform/core/MainQueue.h"

namespace chattest {
namespace {

// Each report is kept in order, so a test can compare the whole run of states and not just the
// last one. The state is read from the sender when the report is delivered, not when the change
// was asked for. Nothing here is locked, so the tests read the fields only after settle().
class CountingListener : public SenderListener {
public:
    void onStateChanged(SenderItem& sender) override { states.push_back(sender.state()); }
    void onAddedListener(SenderItem&) override { ++added; }
    void onRemovedListener(SenderItem&) override { ++removed; }
    std::vector<int32_t> states;
    int added = 0;
    int removed = 0;
};

class SenderItemsTest : public CachesOverStore {
protected:
    std::shared_ptr<TL_conversation> dialog =
        TL_conversation::create(TL_peerUser::create(5), 0, 0, chatstoretest::kNow, nullptr, 0, 0, chatstoretest::kNow);

    // Each sender made here shares the fixture's one dialog record, the chat with user 5, which is
    // where the recipient id checked below comes from.
    std::shared_ptr<MessageSenderItem> textSender(const std::string& text = "hello") {
        return MessageSenderItem::initWithMessage(text, dialog);
    }
    // The stage queue's blocks and the main-queue reports they post have run.
    void settle() {
        // The order matters. Draining first puts the reports of finished stage blocks on the main
        // queue, the marker posted next goes behind them, and seeing it means they have run. The
        // last drain covers stage work that those reports queued in turn.
        drainStageQueue();
        bool posted = false;
        plat::dispatchMain([&] { posted = true; });
        // A timeout marks the test as failed but returns from settle() alone, so the calling test
        // still runs on to its next line.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return posted; }, 20));
        drainStageQueue();
    }
};

TEST_F(SenderItemsTest, SendDoesNothingWhileSendingOrSentAndSendsAgainWhenCancelledOrFailed) {
    struct Case {
        int32_t state;
        bool sendsAgain;
    };
    for (const Case& c : {Case{SenderItem::kSending, false}, Case{SenderItem::kSent, false},
                          Case{SenderItem::kCancelled, true}, Case{SenderItem::kFailed, true}}) {
        // All four cases share the same assertions, so the trace tells which state a failure
        // belongs to.
        SCOPED_TRACE(c.state);
        auto sender = textSender();
        sender->setState(c.state);
        settle();
        // Set by hand after the state change has settled, because a state change can itself write
        // dstate. From here only send() can overwrite the mark: a kFailed sender ends with
        // kSending, a kSent one still has kDelivered.
        sender->message()->setDstate(TL_localMessage::kDelivered);
        sender->send();
        settle();
        EXPECT_EQ(sender->state(), c.sendsAgain ? SenderItem::kSending : c.state);
        EXPECT_EQ(sender->message()->dstate, c.sendsAgain ? TL_localMessage::kSending : TL_localMessage::kDelivered);
    }
}

TEST_F(SenderItemsTest, OutgoingMessagesCarryTheOwnIdAndAreNotSaved) {
    auto sender = textSender("to five");
    auto message = sender->message();
    EXPECT_EQ(message->from_id, 8001) << "the own id, as the rest of the chat model uses it";
    EXPECT_TRUE(message->n_out);
    EXPECT_EQ(message->to_id->user_id, 5);
    EXPECT_EQ(message->dstate, TL_localMessage::kSending);
    EXPECT_GT(message->fakeId, TL_localMessage::kFirstLocalId);
    EXPECT_EQ(sender->state(), SenderItem::kReady);
    // sql() returns text with a newline after each row, so an empty table counts as "0\n".
    // Building a sender writes no row; the tests below get theirs after save() or after a sender
    // has been sent.
    EXPECT_EQ(sql("select count(*) from messages;"), "0\n");
}

TEST_F(SenderItemsTest, AListenerAddedTwiceIsListedOnceAndHearsEachAddition) {
    auto sender = textSender();
    auto listener = std::make_shared<CountingListener>();
    auto other = std::make_shared<CountingListener>();
    sender->addEventListener(listener);
    sender->addEventListener(listener);
    sender->addEventListener(other);
    settle();
    EXPECT_EQ(sender->listeners().size(), 2u);
    // The first listener hears its own two additions and then the other's, 1 + 1 + 1 = 3, while
    // the list holds it once. The other joins last and hears only itself.
    EXPECT_EQ(listener->added, 3) << "told of each addition, its own second one included";
    EXPECT_EQ(other->added, 1);

    sender->setState(SenderItem::kCancelled);
    settle();
    // The cancel is reported before the listeners are dropped, and once only, although this
    // listener was added twice. It also hears a single removal, although two listeners leave the
    // list.
    EXPECT_EQ(listener->states, (std::vector<int32_t>{SenderItem::kCancelled}));
    EXPECT_EQ(listener->removed, 1);
    EXPECT_TRUE(sender->listeners().empty()) << "a cancelled sender drops its listeners";
}

TEST_F(SenderItemsTest, AFailedSenderStoresItsMessageAsFailedAndStaysListed) {
    auto sender = textSender("lost");
    sender->send();
    settle();
    // send() is what puts a sender on the waiting list; the failure that follows does not take it
    // off.
    EXPECT_EQ(SenderItem::waitingCount(), 1u);
    sender->setState(SenderItem::kFailed);
    settle();
    // The row holds failed as the number 8, the same value the quit test reads for its two
    // unfinished senders.
    EXPECT_EQ(sql("select dstate from messages;"), "8\n");
    EXPECT_FALSE(SenderItem::allSendersSaved()) << "a sender that failed after it started stays listed";
}

TEST_F(SenderItemsTest, TheChooserPicksBySenderKindAndMedia) {
    auto peer = TL_peerUser::create(5);
    // The text is empty and the other values are fixed, so media is the one thing that can change
    // which sender a plain message gets.
    auto plain = [&](std::shared_ptr<SVMessageMedia> media) {
        return TL_localMessage::create(0, 8001, peer, true, true, chatstoretest::kNow, "", std::move(media), 1500000100,
                                       7, 4);
    };
    // The 42 near the end is the id that msg_ids() of the forward sender must give back.
    auto forwarded = [&](std::shared_ptr<SVMessageMedia> media) {
        return TL_localMessageForwarded::create(0, 9, chatstoretest::kNow, 8001, peer, true, true, chatstoretest::kNow,
                                                "", std::move(media), 1500000101, 7, 42, 4);
    };
    auto geo = [] { return TL_messageMediaGeo::create(TL_geoPointEmpty::create()); };
    auto contact = [] { return TL_messageMediaContact::create("1", "a", "b", 3); };
    auto audio = [] { return TL_messageMediaAudio::create(TL_audio::create(0, 0, 0, 0, 1, "opus", 1, 0)); };

    EXPECT_EQ(SenderItem::senderForMessage(plain(geo())), nullptr) << "a plain location gets none";
    EXPECT_TRUE(std::dynamic_pointer_cast<MessageSenderItem>(SenderItem::senderForMessage(plain(TL_messageMediaEmpty::create()))));
    EXPECT_TRUE(std::dynamic_pointer_cast<ImageSenderItem>(SenderItem::senderForMessage(plain(chatstoretest::photoMedia()))));
    EXPECT_TRUE(std::dynamic_pointer_cast<AudioSenderItem>(SenderItem::senderForMessage(plain(audio()))));
    EXPECT_TRUE(std::dynamic_pointer_cast<ShareContactSenterItem>(SenderItem::senderForMessage(plain(contact()))));
    // This has the same empty media as the plain text message above, so the different sender comes
    // from the class of the record.
    auto secret = TL_destructMessage::create(0, 8001, TL_peerSecret::create(4), true, true, chatstoretest::kNow, "hi",
                                             TL_messageMediaEmpty::create(), 0, 7, 1500000102, 4);
    EXPECT_TRUE(std::dynamic_pointer_cast<MessageSenderSecretItem>(SenderItem::senderForMessage(secret)));

    // The location is in this list on purpose: as a plain message it got no sender, as a forward
    // it gets one, so for forwards the record's class decides and not the media.
    for (auto media : std::vector<std::shared_ptr<SVMessageMedia>>{TL_messageMediaEmpty::create(), geo(), contact(),
                                                                   chatstoretest::photoMedia()}) {
        SCOPED_TRACE(media->className());
        auto message = forwarded(media);
        auto sender = std::dynamic_pointer_cast<ForwardSenterItem>(SenderItem::senderForMessage(message));
        ASSERT_TRUE(sender) << "any forward gets a forward sender";
        EXPECT_EQ(sender->state(), SenderItem::kReady);
        // Comparing shared pointers compares addresses, so this demands the very same object and
        // would fail for an equal copy.
        EXPECT_EQ(sender->message(), message) << "the stored message, unchanged";
        ASSERT_EQ(sender->fakes().size(), 1u);
        EXPECT_EQ(sender->fakes()[0], message);
        EXPECT_EQ(sender->msg_ids(), (std::vector<int32_t>{42}));
    }
}

TEST_F(SenderItemsTest, TheSecretFileSenderComesFromItsMakerWithTheUploadTypeOfItsMedia) {
    std::vector<int32_t> types;
    // Makers are held for the whole class, not for one sender, so this one would outlive the test
    // if it were not taken out again.
    SenderItem::setSenderMaker(SenderItem::MadeElsewhere::SecretFile, [&](int32_t uploaderType) {
        types.push_back(uploaderType);
        return std::make_shared<SecretSenderItem>();
    });
    auto secretPhoto = TL_destructMessage::create(0, 8001, TL_peerSecret::create(4), true, true, chatstoretest::kNow, "",
                                                  chatstoretest::photoMedia(), 0, 7, 1500000103, 4);
    auto sender = SenderItem::senderForMessage(secretPhoto);
    // Cleared before the first assertion that can leave the test early. The maker refers to the
    // local list of types, which must not be used once this function has returned.
    SenderItem::setSenderMaker(SenderItem::MadeElsewhere::SecretFile, nullptr);
    ASSERT_TRUE(std::dynamic_pointer_cast<SecretSenderItem>(sender));
    EXPECT_EQ(types, (std::vector<int32_t>{0}));
    EXPECT_EQ(sender->message(), secretPhoto);
    EXPECT_EQ(SenderItem::senderForMessage(secretPhoto), nullptr) << "without a maker: none";
}

TEST_F(SenderItemsTest, QuitWithTwoSendingSendersIsCancelledOnceAndTheirRowsReadFailed) {
    auto first = textSender("one");
    auto second = textSender("two");
    auto cancelled = textSender("three");
    // All three rows exist before anything is sent, so the final query can also show what the quit
    // does to a cancelled sender's row.
    save(first->message(), true);
    save(second->message(), true);
    save(cancelled->message(), true);
    first->send();
    second->send();
    cancelled->send();
    settle();
    // Three senders were started and one is cancelled, which leaves the two that waitingCount()
    // must report and the quit has to deal with.
    cancelled->cancel();
    settle();
    ASSERT_EQ(SenderItem::waitingCount(), 2u);

    int asked = 0;
    bool secondAnswer = false;
    // Declared before it is assigned because the lambda passes the function to a second quit
    // request, so it has to capture the variable by reference.
    std::function<void()> terminate;
    terminate = [&] {
        ++asked;
        secondAnswer = SenderItem::applicationShouldTerminate(terminate);
    };
    // With two senders waiting the answer is false, and the callback is kept for later. It runs
    // while the main loop is pumped and asks again, and by then nothing holds up the quit.
    EXPECT_FALSE(SenderItem::applicationShouldTerminate(terminate)) << "the first quit is cancelled";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return asked == 1; }, 20));
    EXPECT_TRUE(secondAnswer) << "the second quit proceeds";
    settle();
    // Checked again after settling: two stored senders must lead to one callback, not one each.
    EXPECT_EQ(asked, 1);
    // Rows come in text order, so "three" stands before "two". The cancelled one keeps 4, since
    // only senders still sending are stored as failed.
    EXPECT_EQ(sql("select message_text, dstate from messages order by message_text;"), "one|8\nthree|4\ntwo|8\n");
}

}  // namespace
}  // namespace chattest
