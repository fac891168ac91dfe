// Opening a conversation of the chat store: the first page around the read
// mark, read from the chat store when the caches hold nothing (as after a
// restart), and the page limits of the first and the later requests.

#include <gtest/gtest.h>

#include <algorithm>

#include "ConversationFixture.h"
#include "chat/store/HistoryFilters.h"
#include "chat/ui/messagelist/MessageTableItemTyping.h"
#include "chat/ui/messagelist/MessageTableItemUnreadMark.h"

namespace chatuitest {

namespace {

constexpr int32_t kPeerUser = 42;
// Message n is dated kDateOf0 + n, before the store's clock: a first older
// page reads up to now.
constexpr int32_t kDateOf0 = chatstoretest::kNow - 1000;

class SchemaOpeningTest : public ConversationTest {
protected:
    // `count` texts of the peer in the chat store, ids 1..count, a second apart.
    void storeTexts(int32_t count, bool photos = false) {
        MessageList stored;
        for (int32_t id = 1; id <= count; ++id) {
            auto message = chatstoretest::textMessage(id, kDateOf0 + id, TL_peerUser::create(kPeerUser));
            if (photos) message->media = chatstoretest::photoMedia();
            stored.push_back(message);
        }
        store->insertMessages(stored, nullptr);
    }
    // The peer's conversation, read up to `mark` of `top`.
    static std::shared_ptr<TL_conversation> conversationReadUpTo(int32_t top, int32_t mark) {
        auto dialog = TL_conversation::create(TL_peerUser::create(kPeerUser), top, 0, kDateOf0 + top,
                                              nullptr, mark, 0, kDateOf0 + mark);
        dialog->unread_count = top - mark;
        return dialog;
    }
    void open(const std::shared_ptr<TL_conversation>& dialog, const HistoryFilterClass* filter = nullptr) {
        screen->setCurrentConversation(dialog, 0, filter);
        settle();
        settle();
    }
    // The list bottom up: "typing", "mark" or the message id.
    std::vector<std::string> rows() const {
        std::vector<std::string> shown;
        for (const auto& item : screen->messageList()) {
            if (dynamic_cast<MessageTableItemTyping*>(item.get())) shown.push_back("typing");
            else if (dynamic_cast<MessageTableItemUnreadMark*>(item.get())) shown.push_back("mark");
            else shown.push_back(std::to_string(item->message() ? item->message()->n_id : 0));
        }
        return shown;
    }
    static std::vector<std::string> ids(int32_t from, int32_t downTo) {
        std::vector<std::string> made;
        for (int32_t id = from; id >= downTo; --id) made.push_back(std::to_string(id));
        return made;
    }
    // The first page asks for one item per 30 points of the empty list's height.
    uint64_t firstLimit() const { return uint64_t(screen->scrollView()->frame().size.height / 30); }
};

TEST_F(SchemaOpeningTest, UnreadMessagesShowBelowTheMarkWithAFullOlderPageAboveIt) {
    storeTexts(60);
    const uint64_t limit = firstLimit();
    ASSERT_GE(limit, 10u);
    open(conversationReadUpTo(60, 55));

    std::vector<std::string> expected{"typing"};
    for (const auto& id : ids(60, 56)) expected.push_back(id);
    expected.push_back("mark");
    for (const auto& id : ids(55, 55 - int32_t(limit) + 1)) expected.push_back(id);
    EXPECT_EQ(rows(), expected);
    EXPECT_TRUE(screen->isMarkIsset());
    EXPECT_EQ(uint64_t(screen->historyController()->selectLimit()), limit) << "a full older page asks for nothing more";

    const auto shown = rows();
    const size_t markRow = size_t(std::find(shown.begin(), shown.end(), std::string("mark")) - shown.begin());
    const plat::Rect mark = screen->table()->rectOfRow(markRow);
    const plat::Rect visible = screen->scrollView()->documentVisibleRect();
    EXPECT_FALSE(visible.intersection(mark).isEmpty()) << "the list is scrolled to the mark";
}

TEST_F(SchemaOpeningTest, AShortOlderPageAsksForTheNextAtOnceWithTheLaterLimit) {
    storeTexts(8);
    open(conversationReadUpTo(8, 5));
    std::vector<std::string> expected{"typing", "8", "7", "6", "mark", "5", "4", "3", "2", "1"};
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(screen->historyController()->selectLimit(), 50) << "the short page asked again, 50 a page";
    EXPECT_FALSE(screen->historyController()->isProccessing());
}

TEST_F(SchemaOpeningTest, ThePhotoFilterListsTheUnreadPhotosWithoutTheMark) {
    storeTexts(8, true);
    open(conversationReadUpTo(8, 5));
    const std::vector<std::string> plain{"typing", "8", "7", "6", "mark", "5", "4", "3", "2", "1"};
    ASSERT_EQ(rows(), plain);

    screen->setHistoryFilter(PhotoHistoryFilter::filterClass(), false);
    settle();
    settle();
    const std::vector<std::string> photos{"typing", "8", "7", "6", "5", "4", "3", "2", "1"};
    EXPECT_EQ(rows(), photos);
}

TEST_F(SchemaOpeningTest, ARestartedLoaderShowsTheStoredHistoryOfAReadConversation) {
    storeTexts(12);
    open(conversationReadUpTo(12, 12));
    std::vector<std::string> expected{"typing"};
    for (const auto& id : ids(12, 1)) expected.push_back(id);
    EXPECT_EQ(rows(), expected);
    EXPECT_FALSE(screen->isMarkIsset());
}

}  // namespace
}  // namespace chatuitest
