// The per-peer conversation history controller over a real chat store file:
// pages from its cache with a fetch ahead, store pages of the dialog's rows,
// and answers that arrive after the dialog changed.
#include "HistoryLoaderFixture.h"
#include "chat/store/ConversationHistoryController.h"

namespace chatstoretest {
namespace {

// Starts each test with 51 stored messages, a controller that has the dialog set and an empty list
// of received pages.
class ConversationHistoryTest : public HistoryLoaderTest {
protected:
    void SetUp() override {
        HistoryLoaderTest::SetUp();
        MessageList stored;
        // Dates rise with the ids, from kNow - 99 for id 1 to kNow - 50 for id 50, so newest first
        // also means highest id first.
        for (int32_t id = 1; id <= 50; ++id) stored.push_back(messageAt(id, kNow - 100 + id));
        // Newer than all the others but of another peer, so it would head a page that failed to
        // filter by dialog.
        stored.push_back(messageAt(60, kNow, kOtherUser));
        // The store's completion carries no value while await needs one, hence the wrapper that
        // passes true.
        await<bool>([&](auto done) { store->insertMessages(stored, [done] { done(true); }); });
        controller = std::make_unique<ConversationHistoryController>(screen, store.get());
        controller->setDialog(dialog);
    }
    void TearDown() override {
        // The controller was given the store as a raw pointer, so it goes before the base class
        // tears the store down.
        controller.reset();
        HistoryLoaderTest::TearDown();
    }
    // Pages handed to the controller's callback, in order.
    ConversationHistoryController::Callback recorder() {
        return [this](const HistoryItems& items) { pages.push_back(items); };
    }
    // Items of the newest cached messages, ids 50 down.
    void cacheNewest(int count) {
        auto& list = controller->cacheForKey(kOpenUser);
        for (int32_t id = 50; id > 50 - count; --id) list.push_back(itemOf(messageAt(id, kNow - 100 + id)));
    }

    std::shared_ptr<TL_conversation> dialog = dialogWith(kOpenUser, 51);
    std::unique_ptr<ConversationHistoryController> controller;
    std::vector<HistoryItems> pages;
};

std::vector<int32_t> idsIn(const HistoryItems& items) {
    std::vector<int32_t> ids;
    for (const auto& item : items) ids.push_back(item->message()->n_id);
    return ids;
}

TEST_F(ConversationHistoryTest, APageOfFewerThanAThirdFetchesAhead) {
    // A third of the 50 requested is 16 in whole numbers: 15 cached items fall below it and 16 do
    // not.
    for (const auto& [cachedCount, fetches] : std::vector<std::pair<int, bool>>{{15, true}, {16, false}}) {
        SCOPED_TRACE(cachedCount);
        // Dropping and setting the dialog again keeps the first round's items and state out of the
        // second.
        controller->drop();
        controller->setDialog(dialog);
        pages.clear();
        cacheNewest(cachedCount);
        controller->next(0, 50, recorder());
        // Nothing has been pumped yet, so the cached page must have been delivered within next()
        // itself.
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].size(), static_cast<size_t>(cachedCount));
        if (fetches) {
            ASSERT_TRUE(testsupport::pumpUntil([&] { return pages.size() == 2; }, 20));
        }
        // Lets a late or unwanted second page arrive before the count is checked; without it the
        // case of 16 could pass too early.
        waitForQueue();
        ASSERT_EQ(pages.size(), fetches ? 2u : 1u);
        if (fetches) {
            // The cached page covers ids 50 to 36, which leaves 35 to 1 in the store: 35 rows,
            // fewer than the 50 asked for, hence the change to kRemote.
            EXPECT_EQ(pages[1].size(), 35u) << "the stored rows below the page's last item";
            EXPECT_EQ(pages[1].front()->message()->n_id, 35);
            EXPECT_EQ(controller->state(), ConversationHistoryController::kRemote) << "the store ran short";
        }
        EXPECT_FALSE(controller->isLoading());
    }
}

TEST_F(ConversationHistoryTest, StorePagesHoldTheDialogsStoredRows) {
    controller->next(0, 50, recorder());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return pages.size() == 1; }, 20));
    std::vector<int32_t> expected;
    for (int32_t id = 50; id >= 1; --id) expected.push_back(id);
    EXPECT_EQ(idsIn(pages[0]), expected);
    // The page came back full, 50 rows for a limit of 50, so the controller has no sign yet that
    // the store is exhausted.
    EXPECT_EQ(controller->state(), ConversationHistoryController::kLocal);
    EXPECT_EQ(controller->position(), 50);
    EXPECT_FALSE(controller->isLoading());
}

TEST_F(ConversationHistoryTest, AnAnswerAfterADialogSwitchIsDropped) {
    controller->next(0, 50, recorder());
    EXPECT_TRUE(controller->isLoading());
    // The switch happens before the main queue is pumped, so the store's answer to the first
    // request can only arrive afterwards.
    controller->setDialog(dialogWith(kOtherUser, 61));
    waitForQueue();
    EXPECT_TRUE(pages.empty());
    EXPECT_FALSE(controller->isLoading());
    // The late rows must not end up in the old dialog's cache either.
    EXPECT_TRUE(controller->cacheForKey(kOpenUser).empty());
}

}  // namespace
}  // namespace chatstoretest
