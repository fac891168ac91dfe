// Opening a conversation of the chat store: the first page around the read
// mark, read from the chat store when the caches hold nothing (as after a
// restart), and the page limits of the first and the later requests; a
// forward and a shared contact into the open conversation.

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

// Forwarded chat-model messages show at once as copies in the order of
// their sources' ids, however they were given; a shared contact's row too.
TEST_F(SchemaOpeningTest, ForwardedCopiesAndASharedContactShowAtOnceOldestSourceFirst) {
    storeTexts(3);
    auto dialog = conversationReadUpTo(3, 3);
    open(dialog);
    ASSERT_EQ(rows(), (std::vector<std::string>{"typing", "3", "2", "1"}));
    MessageList picked;
    for (int32_t id : {3, 1, 2}) picked.push_back(chatstoretest::textMessage(id, kDateOf0 + id, TL_peerUser::create(kPeerUser)));
    bool called = false;
    screen->forwardMessages(picked, dialog, [&] { called = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return called; }, 10));
    settle();
    const auto list = screen->messageList();
    ASSERT_EQ(list.size(), 7u);
    std::vector<int32_t> sources;
    for (size_t i = 1; i <= 3; ++i) {
        auto copy = std::dynamic_pointer_cast<TL_localMessageForwarded>(list[i]->message());
        ASSERT_TRUE(copy) << "row " << i << " is no forwarded copy";
        sources.push_back(copy->fwd_n_id);
        EXPECT_TRUE(list[i]->messageSender());
    }
    EXPECT_EQ(sources, (std::vector<int32_t>{3, 2, 1}));  // newest at the bottom

    auto bob = TL_userContact::create(77, "Bob", "Builder", 0, "7881000002", nullptr, nullptr);
    bool shared = false;
    screen->shareContact(bob, dialog, [&] { shared = true; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return shared; }, 10));
    const auto after = screen->messageList();
    ASSERT_EQ(after.size(), 8u);
    auto card = std::dynamic_pointer_cast<TL_localMessage>(after[1]->message());
    ASSERT_TRUE(card && card->media);
    EXPECT_EQ(card->media->phone_number, "7881000002");
    EXPECT_EQ(card->media->user_id, 77);
}

}  // namespace
}  // namespace chatuitest
