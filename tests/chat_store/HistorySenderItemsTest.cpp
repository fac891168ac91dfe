// A delivered page through the chat engine's sender items: stored forwards
// of one random id share one forward sender, a failed message gets a failed
// sender, and received or already attached messages get none.
#include "HistoryLoaderFixture.h"
#include "chat/engine/ForwardSenterItem.h"
#include "chat/engine/SenderItem.h"
#include "chat/engine/SenderTableItem.h"
#include "chat/store/SenderItemLink.h"

namespace chatstoretest {
namespace {

// Both a list entry and a holder of a sender, so the tests can ask each item which sender it was
// given, where the plain test item offers just a flag.
class ListItem : public TestItem, public SenderTableItem {
public:
    using TestItem::TestItem;
};

class SenderScreen : public TestScreen {
public:
    // Whatever the loader builds from messages through this screen can hold a sender too. Order
    // and number follow the input.
    HistoryItems messageTableItemsFromMessages(const std::vector<std::shared_ptr<TL_localMessage>>& messages) override {
        HistoryItems items;
        for (const auto& message : messages) items.push_back(std::make_shared<ListItem>(message));
        return items;
    }
};

std::shared_ptr<ListItem> listItem(std::shared_ptr<TL_localMessage> message) {
    return std::make_shared<ListItem>(std::move(message));
}

// The id also sets the date, kNow + id, and the number 300 + id that later appears in the sender's
// msg_ids.
std::shared_ptr<TL_localMessage> forward(int32_t id, int64_t randomId) {
    return TL_localMessageForwarded::create(id, 7, kNow - 1000, 8001, TL_peerUser::create(kOpenUser), true, false,
                                            kNow + id, "fwd", TL_messageMediaEmpty::create(), id, randomId, 300 + id,
                                            TL_localMessage::kSending);
}

class HistorySenderItemsTest : public HistoryLoaderTest {};

TEST_F(HistorySenderItemsTest, ADeliveredPageGetsTheSendersItsStoredMessagesNeed) {
    auto link = std::make_shared<SenderItemLink>();
    // A copy of the fixture's links with two members replaced: the engine's own link stands where
    // the recording one was, and the screen builds items that can hold senders.
    HistoryLinks made = links();
    made.senders = link;
    made.screen = std::make_shared<SenderScreen>();
    auto loader = ChatHistoryController::create(dialogWith(kOpenUser, 10000, 10000, kNow), made);
    loaders.push_back(loader);

    auto failedMessage = messageAt(3, kNow + 3);
    failedMessage->n_out = true;
    failedMessage->dstate = TL_localMessage::kFailed;
    auto first = listItem(forward(1, 77)), second = listItem(forward(2, 77)), failed = listItem(failedMessage),
         receivedOne = listItem(messageAt(4, kNow + 4)), third = listItem(forward(5, 77)),
         attached = listItem(forward(6, 77));
    // Attached before filing, so the final check can compare pointers and prove that the page did
    // not replace it.
    auto earlier = std::make_shared<ForwardSenterItem>();
    attached->setMessageSender(earlier);
    file(*loader, {first, second, failed, receivedOne, third, attached});
    loader->setMaxDate(kNow + 100);
    bool delivered = false;
    loader->request(true, true, true, [&](const HistoryItems&, HistoryRange) { delivered = true; });
    // The flag is captured by reference, so the test must not go on before the handler has run.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return delivered; }, 20));
    settle();

    auto pair = std::dynamic_pointer_cast<ForwardSenterItem>(first->messageSender());
    ASSERT_TRUE(pair);
    EXPECT_EQ(second->messageSender(), pair);
    // The ids are 300 + 1 and 300 + 2, oldest first, while the fakes run the other way, with
    // message 2 in front.
    EXPECT_EQ(pair->msg_ids(), (std::vector<int32_t>{301, 302}));
    ASSERT_EQ(pair->fakes().size(), 2u);
    EXPECT_EQ(pair->fakes()[0]->n_id, 2) << "the copies newest first";
    EXPECT_EQ(pair->tableItems().size(), 2u);
    EXPECT_EQ(pair->state(), SenderItem::kSending) << "started";

    // Random id 77 again, but messages 3 and 4 stand between it and the first two, so it forms a
    // forward of its own.
    auto lone = std::dynamic_pointer_cast<ForwardSenterItem>(third->messageSender());
    ASSERT_TRUE(lone);
    EXPECT_NE(lone, pair);
    EXPECT_EQ(lone->msg_ids(), (std::vector<int32_t>{305}));

    // Unlike the pair, this sender is left in its failed state and not started, and it points back
    // to the item it serves.
    ASSERT_TRUE(failed->messageSender());
    EXPECT_EQ(failed->messageSender()->state(), SenderItem::kFailed);
    EXPECT_FALSE(std::dynamic_pointer_cast<ForwardSenterItem>(failed->messageSender()));
    EXPECT_EQ(failed->messageSender()->tableItem(), failed);

    EXPECT_FALSE(receivedOne->messageSender());
    EXPECT_EQ(attached->messageSender(), earlier);
}

}  // namespace
}  // namespace chatstoretest
