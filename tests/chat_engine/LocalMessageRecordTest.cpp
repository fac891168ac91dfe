// Delivery-state announcements, conversion of received messages, saving.
#include <gtest/gtest.h>

#include <thread>

#include "ChatFakes.h"
#include "chat/engine/LocalMessageRecord.h"
#include "chat/engine/MessageCategory.h"
#include "testsupport/TestEnvironment.h"

namespace chattest {
namespace {

using DeliveryTest = ChatEngineTest;

// An n_id of 0 stands for a message without a server id. The local id 1500000101 is the same for
// every message made here, so tests that need distinct ones build their own.
std::shared_ptr<TL_localMessage> makeMessage(int32_t state, int32_t n_id = 0, int32_t peerUser = 5) {
    return TL_localMessage::create(n_id, 10010, TL_peerUser::create(peerUser), true, true, 1000, "hi",
                                   TL_messageMediaEmpty::create(), 1500000101, 77, state);
}

TEST_F(DeliveryTest, SendingStateAtCreationIsAnnouncedOnceOnTheMainThread) {
    EventRecorder changes(MESSAGE_CHANGED_DSTATE);
    std::shared_ptr<TL_localMessage> made;
    // Made on another thread on purpose: the announcement must find its own way to the main
    // thread. The recorder is already listening, since creating the message is what triggers it.
    std::thread maker([&] { made = makeMessage(TL_localMessage::kSending); });
    maker.join();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return changes.count() == 1; }));
    // pumpUntil returns at the first event, so the queue is run a little longer to let a second
    // announcement arrive if there is one.
    testsupport::pumpFor(0.05);
    EXPECT_EQ(changes.count(), 1u);
    EXPECT_TRUE(changes.allOnMainThread());
    auto* announced = changes.events()[0].userInfo->get<std::shared_ptr<TL_localMessage>>(KEY_MESSAGE);
    ASSERT_NE(announced, nullptr);
    // The announcement carries the very object that was made, so listeners see later changes to
    // it.
    EXPECT_EQ(announced->get(), made.get());
}

TEST_F(DeliveryTest, DeliveredStateAndUnchangedStatesPostNothing) {
    EventRecorder changes(MESSAGE_CHANGED_DSTATE);
    auto message = makeMessage(TL_localMessage::kDelivered);
    message->setDstate(TL_localMessage::kDelivered);
    // Neither being created as delivered nor being set to delivered again counts as a change. The
    // two real changes that follow give exactly two events, and on the main thread they can be
    // counted at once, without running the queue.
    EXPECT_EQ(changes.count(), 0u);
    message->setDstate(TL_localMessage::kSending);
    message->setDstate(TL_localMessage::kFailed);
    EXPECT_EQ(changes.count(), 2u);
}

TEST_F(DeliveryTest, ReadingAStoredRecordAnnouncesAStateOtherThanDelivered) {
    const auto& registry = TLClassStore::sharedManager();
    // Both blobs are made before the recorder starts, so an announcement from creating the failed
    // message isn't counted. What remains is the one posted by reading it back.
    auto failed = registry.serialize(makeMessage(TL_localMessage::kFailed));
    auto delivered = registry.serialize(makeMessage(TL_localMessage::kDelivered));
    ASSERT_TRUE(failed && delivered);
    EventRecorder changes(MESSAGE_CHANGED_DSTATE);
    auto read = std::dynamic_pointer_cast<TL_localMessage>(registry.deserialize(*failed));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->dstate, TL_localMessage::kFailed);
    EXPECT_EQ(changes.count(), 1u);
    ASSERT_NE(registry.deserialize(*delivered), nullptr);
    EXPECT_EQ(changes.count(), 1u);
}

TEST_F(DeliveryTest, AListKeepsLocalRecordsAndConvertsEachReceivedKindInPlace) {
    auto local = makeMessage(TL_localMessage::kDelivered, 40);
    auto service = TL_messageService::create(41, 7, TL_peerChat::create(3), false, true, 900,
                                             TL_messageActionChatEditTitle::create("new"));
    auto forwarded = TL_messageForwarded::create(500, 8, 800, 7, TL_peerUser::create(7), false, true, 950, "fw",
                                                 TL_messageMediaEmpty::create());
    auto plain =
        TL_message::create(0, 7, TL_peerUser::create(9), false, false, 960, "plain", TL_messageMediaEmpty::create());
    // One entry of each kind, with a record that is already local in front. Conversion replaces
    // entries of the list itself, so order and length must hold.
    std::vector<std::shared_ptr<SVMessage>> page = {local, service, forwarded, plain};

    convertReceivedMessages(page);

    ASSERT_EQ(page.size(), 4u);
    EXPECT_EQ(page[0].get(), local.get());
    auto convertedService = std::dynamic_pointer_cast<TL_localMessageService>(page[1]);
    ASSERT_NE(convertedService, nullptr);
    EXPECT_EQ(convertedService->n_id, 41);
    // The action is shared with the received message, not copied, so a change to one shows in the
    // other.
    EXPECT_EQ(convertedService->action, service->action);
    auto convertedForward = std::dynamic_pointer_cast<TL_localMessageForwarded>(page[2]);
    ASSERT_NE(convertedForward, nullptr);
    EXPECT_EQ(convertedForward->fwd_n_id, 500);
    // The received forward has a single id, 500, which fills both n_id and fwd_n_id. Its original
    // author 8 stays separate from the sender 7.
    EXPECT_EQ(convertedForward->n_id, 500);
    EXPECT_EQ(convertedForward->fwd_from_id, 8);
    EXPECT_GT(convertedForward->fakeId, TL_localMessage::kFirstLocalId);
    EXPECT_EQ(convertedForward->dstate, TL_localMessage::kDelivered);
    auto convertedPlain = std::dynamic_pointer_cast<TL_localMessage>(page[3]);
    ASSERT_NE(convertedPlain, nullptr);
    // The cast alone would also accept a derived class, so the exact type is compared.
    EXPECT_EQ(typeid(*convertedPlain), typeid(TL_localMessage));
    EXPECT_EQ(convertedPlain->n_id, convertedPlain->fakeId) << "a record without a server id takes its local id";
    // Every converted record draws a local id and a random id of its own, even within one page.
    EXPECT_NE(convertedService->fakeId, convertedForward->fakeId);
    EXPECT_NE(convertedForward->randomId, convertedPlain->randomId);
    EXPECT_EQ(forwarded->n_id, 500) << "the received object stays as it was";
}

TEST_F(DeliveryTest, SavingStoresCachesAndMovesTheTopOnlyWhenAsked) {
    auto dialog = TL_conversation::create(TL_peerUser::create(5), 10, 0, 500, nullptr, 0, 0, 0);
    model->dialogs[5] = dialog;
    auto message = makeMessage(TL_localMessage::kSending, 0, 5);

    // Without the flag the message is stored and cached, but the dialog's top stays where it is.
    save(message, false);
    EXPECT_EQ(store->messages.size(), 1u);
    EXPECT_EQ(model->cachedMessages.size(), 1u);
    EXPECT_TRUE(model->topUpdates.empty());

    save(message, true);
    ASSERT_EQ(model->topUpdates.size(), 1u);
    EXPECT_EQ(model->topUpdates[0], message);

    // Set by hand to what a moved top leaves behind. The next save then finds the message already
    // on top and asks for no further update.
    dialog->top_message = message->n_id;
    save(message, true);
    EXPECT_EQ(model->topUpdates.size(), 1u) << "already the top message";
}

TEST_F(DeliveryTest, AMessageDialogComesFromTheCacheThenTheStoreThenANewPlaceholder) {
    auto cached = TL_conversation::create(TL_peerUser::create(5), 1, 0, 1, nullptr, 0, 0, 0);
    model->dialogs[5] = cached;
    auto inCache = makeMessage(TL_localMessage::kDelivered, 0, 5);
    EXPECT_EQ(dialog(inCache), cached);

    auto stored = TL_conversation::create(TL_peerChat::create(17), 2, 0, 2, nullptr, 0, 0, 0);
    // Dialogs of chats are filed under the negated chat id, so chat 17 is -17 and can't collide
    // with user 17.
    store->storedDialogs[-17] = stored;
    auto inStore = TL_localMessage::create(0, 5, TL_peerChat::create(17), false, true, 1, "", nullptr, 1500000201, 1,
                                           TL_localMessage::kDelivered);
    EXPECT_EQ(dialog(inStore), stored);
    ASSERT_EQ(model->added.size(), 1u);
    // A dialog found in the store is also added to the model, so the next lookup can be answered
    // from the cache.
    EXPECT_EQ(model->added[0], stored);

    auto nowhere = makeMessage(TL_localMessage::kDelivered, 0, 99);
    auto made = dialog(nowhere);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(model->created.size(), 1u);
    // With the model emptied, another search would have to create a second dialog. Getting the
    // same one back shows that the message itself holds it.
    model->dialogs.clear();
    EXPECT_EQ(dialog(nowhere), made) << "kept on the message once found";
}

TEST_F(DeliveryTest, AKeptDialogNeverEntersTheBlob) {
    auto message = makeMessage(TL_localMessage::kDelivered, 0, 5);
    const auto& registry = TLClassStore::sharedManager();
    auto before = registry.serialize(message);
    setDDialog(message, TL_conversation::create(TL_peerUser::create(5), 1, 0, 1, nullptr, 0, 0, 0));
    // The dialog is attached to the object in memory only: the serialized bytes are equal before
    // and after, so it must be looked up again once a message has been read from the store.
    EXPECT_EQ(registry.serialize(message), before);
    EXPECT_NE(getDDialog(message), nullptr);
    setDDialog(message, nullptr);
    EXPECT_EQ(getDDialog(message), nullptr);
}

}  // namespace
}  // namespace chattest
