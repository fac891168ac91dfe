// The self-destruct timers of secret chats over a real chat store file,
// driven by a fixed clock: which record governs a message, a timer from the
// moment a message is shown to its deletion, the wait for the key window,
// and the expired rows removed at start.
#include <gtest/gtest.h>

#include "CachesOverStore.h"
#include "chat/engine/MessagesManager.h"
#include "chat/engine/SelfDestructionController.h"

namespace chattest {
namespace {

constexpr int32_t kSelfDestructChat = 77;

// The same id serves as the message id and the local id, and the random id is 9000 more, so
// message 15 has 9015. A destruction time of 0 means that its timer hasn't started.
std::shared_ptr<TL_destructMessage> secretMessage(int32_t id, int32_t destructionTime = 0, bool unread = false) {
    return TL_destructMessage::create(id, 5, TL_peerSecret::create(kSelfDestructChat), false, unread, chatstoretest::kNow, "psst",
                                      TL_messageMediaEmpty::create(), destructionTime, 9000 + id, id, 2);
}

// Drives the shared controller by hand: tests set the clock in preciseNow and call
// updateDestructors() themselves instead of waiting for the one-second tick.
class SelfDestructionTest : public CachesOverStore {
protected:
    void SetUp() override {
        CachesOverStore::SetUp();
        // Both queues are drained after the start, so that its loading of records can't run into
        // what a test adds.
        controller.start();
        waitForQueue();
        drainStageQueue();
    }
    // The lookup runs on the stage queue. The call waits for it, so record is filled before it is
    // returned and the captured reference stays valid.
    std::optional<Destructor> governing(int32_t messageId) {
        std::optional<Destructor> record;
        ASQueue::dispatchOnStageQueue([&] { record = controller.destructor(*secretMessage(messageId)); }, true);
        return record;
    }
    SelfDestructionController& controller = SelfDestructionController::instance();
};

TEST_F(SelfDestructionTest, EachMessageIsGovernedByTheNewestRecordBelowIt) {
    // -1 stands for a chat without any record.
    EXPECT_EQ(controller.lastTTL(kSelfDestructChat), -1);
    controller.addDestructor(Destructor::initWithTLL(5, 10, kSelfDestructChat));
    controller.addDestructor(Destructor::initWithTLL(30, 20, kSelfDestructChat));

    struct Case {
        int32_t messageId;
        std::optional<int32_t> ttl;
    };
    // A record governs only ids strictly above its max_id. 15 is above 10 and gets 5 seconds, 25
    // is above both and takes the newer 30, and 10 itself isn't above 10, so it has none.
    for (const Case& each : {Case{15, 5}, Case{25, 30}, Case{10, std::nullopt}}) {
        const auto record = governing(each.messageId);
        EXPECT_EQ(record ? std::optional<int32_t>(record->ttl) : std::nullopt, each.ttl) << each.messageId;
    }
    EXPECT_EQ(controller.lastTTL(kSelfDestructChat), 30);
    EXPECT_EQ(sql("select ttl, max_id, chat_id from self_destruction order by max_id;"), "5|10|77\n30|20|77\n");

    // The records come back from the file at the next start.
    DroppableManager::dropAll();
    // Memory has to be empty here, or the 30 seen after the restart would prove nothing about the
    // file.
    EXPECT_EQ(controller.lastTTL(kSelfDestructChat), -1);
    controller.start();
    waitForQueue();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return controller.lastTTL(kSelfDestructChat) == 30; }));
    EXPECT_EQ(governing(15)->ttl, 5);
}

TEST_F(SelfDestructionTest, AMessageShownAtAFractionLeavesTheFileAtTheFirstTickAfterItsTime) {
    controller.addDestructor(Destructor::initWithTLL(5, 10, kSelfDestructChat));
    auto message = secretMessage(15);
    store->insertMessages({message}, nullptr);
    EventRecorder deleted(MESSAGE_DELETE_EVENT);

    const double shownAt = chatstoretest::kNow + 1000.4;
    // 1000.4 plus 5 seconds is 1005.4, but the time is kept in whole seconds, so the fraction is
    // dropped.
    const int32_t due = chatstoretest::kNow + 1005;
    // The clock is set before the message is added, as the timer counts from the moment of adding.
    preciseNow = shownAt;
    EXPECT_FALSE(controller.isTicking()) << "nothing waits: the one-second tick sleeps";
    controller.addMessage(message);
    drainStageQueue();
    EXPECT_TRUE(controller.isTicking());
    EXPECT_EQ(message->destruction_time, due);
    EXPECT_EQ(sql("select destruct_time from messages where n_id = 15;"), std::to_string(due) + "\n");

    preciseNow = due;  // not strictly after its time yet
    controller.updateDestructors();
    EXPECT_EQ(sql("select count(*) from messages;"), "1\n");

    preciseNow = due + 0.2;
    controller.updateDestructors();
    // The second tick finds the message already gone and must not post a second event; the count
    // below checks that.
    controller.updateDestructors();
    EXPECT_EQ(sql("select count(*) from messages;"), "0\n");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return deleted.count() >= 1; }));
    testsupport::pumpFor(0.05);
    ASSERT_EQ(deleted.count(), 1u);
    EXPECT_EQ(*deleted.events()[0].userInfo->get<std::vector<int32_t>>(KEY_MESSAGE_ID_LIST), std::vector<int32_t>{15});
    EXPECT_TRUE(controller.targets().empty());
    EXPECT_FALSE(controller.isTicking()) << "the last one deleted, the tick ends";
}

TEST_F(SelfDestructionTest, TimersWaitForTheKeyWindowAndPlainMessagesStartNone) {
    controller.addDestructor(Destructor::initWithTLL(5, 10, kSelfDestructChat));
    shell->key = false;
    // Without a key window both messages are put aside and get no running timer.
    controller.addMessages({secretMessage(15), secretMessage(16)});
    EXPECT_EQ(controller.keyWindowWaitingCount(), 2u);
    EXPECT_TRUE(controller.targets().empty());

    shell->key = true;
    // Changing the flag alone moves nothing; this call takes the waiting messages over into the
    // timers.
    controller.windowBecomeNotification();
    EXPECT_EQ(controller.keyWindowWaitingCount(), 0u);
    EXPECT_EQ(controller.targets().size(), 2u);

    // A plain local message has no timer; one that already carries its time joins as it is.
    controller.addMessage(chatstoretest::textMessage(17, chatstoretest::kNow, TL_peerSecret::create(kSelfDestructChat)));
    controller.addMessage(secretMessage(18, chatstoretest::kNow + 3));
    // Two from the waiting list plus message 18; message 17 adds none.
    EXPECT_EQ(controller.targets().size(), 3u);
}

TEST_F(SelfDestructionTest, AReadReportStartsTheTimersOfCachedSecretMessagesOnly) {
    controller.addDestructor(Destructor::initWithTLL(30, 10, kSelfDestructChat));
    auto local = secretMessage(800000001);
    // The lower bound of local ids is exclusive, so this message is left alone even though it is
    // cached and a record governs it.
    auto edge = secretMessage(800000000);
    MessagesManager::sharedManager().add({local, edge});
    // 800000002 is in the local range but not in the cache, so it is passed over.
    controller.destructSelfMessages({800000000, 800000001, 800000002});
    drainStageQueue();
    EXPECT_EQ(local->destruction_time, chatstoretest::kNow + 30);
    EXPECT_EQ(edge->destruction_time, 0);
    EXPECT_EQ(controller.targets().size(), 1u);
}

TEST_F(SelfDestructionTest, MessagesThatExpiredWhileClosedAreDeletedAtStart) {
    store->insertMessages({secretMessage(15, chatstoretest::kNow - 10), secretMessage(16, chatstoretest::kNow + 60)},
                          nullptr);
    EXPECT_EQ(sql("select count(*) from messages;"), "2\n");
    // SetUp() has already started the controller, before these rows existed, so it takes a second
    // start to find them. 15 expired ten seconds ago and goes; 16 has a minute left and stays.
    controller.start();
    EXPECT_EQ(sql("select n_id from messages;"), "16\n");
}

TEST_F(SelfDestructionTest, TheLogoutDropsTheRecordsAndTheWaitingMessages) {
    controller.addDestructor(Destructor::initWithTLL(5, 10, kSelfDestructChat));
    controller.addMessage(secretMessage(15));
    // Losing the key window between the two calls puts one message among the timers and the other
    // on the waiting list, so the logout has both to clear.
    shell->key = false;
    controller.addMessage(secretMessage(16));
    DroppableManager::dropAll();
    EXPECT_TRUE(controller.targets().empty());
    EXPECT_EQ(controller.keyWindowWaitingCount(), 0u);
    EXPECT_EQ(controller.lastTTL(kSelfDestructChat), -1);
}

}  // namespace
}  // namespace chattest
