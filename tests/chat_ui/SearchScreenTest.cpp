// The global search screen over a real chat store and local store: the
// 0.1 s waits on a clock the test advances, the directory filtered once per
// settled text, message pages of 50 as the list scrolls near its end, late
// answers dropped, and the conversations its rows open.

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <set>

#include "ConversationFixture.h"
#include "chat/ui/dialogs/DialogTableView.h"
#include "chat/ui/messagecells/MessageTableCellContainerView.h"
#include "chat/ui/search/LocalStoreMessageSource.h"
#include "chat/ui/search/OneToOneDialog.h"
#include "chat/ui/search/SearchViewController.h"
#include "chat/ui/search/StorageMessageSource.h"
#include "directory/model/lumCompanyDirectory.h"
#include "uikit/views/PlainViews.h"

namespace chatuitest {
namespace {

// Waits that run only when the test says so. The wait before the messages
// starts on the stage queue, so the waits are taken under a lock.
class ManualClock final : public SearchClock {
public:
    void afterOnMain(double, plat::Task task) override {
        std::lock_guard lock(mutex);
        main.push_back(std::move(task));
    }
    void afterOnStage(double, plat::Task task) override {
        std::lock_guard lock(mutex);
        stage.push_back(std::move(task));
    }
    // Runs every wait due now (not those the runs queue, on either queue).
    void advance() {
        std::deque<plat::Task> due, dueStage;
        {
            std::lock_guard lock(mutex);
            due.swap(main);
            dueStage.swap(stage);
        }
        for (auto& task : due) task();
        for (auto& task : dueStage) task();
    }
    std::mutex mutex;
    std::deque<plat::Task> main, stage;
};

// Counts the pages asked of the store and answered by it.
class CountingSource final : public SearchMessageSource {
public:
    explicit CountingSource(std::shared_ptr<SearchMessageSource> inner) : inner_(std::move(inner)) {}
    void searchMessages(const std::string& text, int32_t offset, Answer answer) override {
        ++asked;
        texts.push_back(text);
        inner_->searchMessages(text, offset, [this, answer](int32_t count, std::vector<SearchMessage> page) {
            ++answered;
            answer(count, std::move(page));
        });
    }
    std::atomic<int> asked{0}, answered{0};
    std::vector<std::string> texts;

private:
    std::shared_ptr<SearchMessageSource> inner_;
};

plat::Value directoryUser(int id, const std::string& userId, const std::string& first, const std::string& last) {
    return {{"id", id}, {"userid", userId}, {"firstname", first}, {"lastname", last}};
}

std::shared_ptr<lumCompanyDirectory> directoryOf(const std::vector<plat::Value>& users) {
    plat::Value list = plat::Value::array();
    for (const auto& user : users) list.push_back(user);
    plat::Value reply = plat::Value::object();
    reply["response"]["users"] = list;
    return lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(reply);
}

class SearchScreenTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        directory = directoryOf({directoryUser(1, "7881000002", "Bob", "Builder"),
                                 directoryUser(2, "7881000003", "Carol", "Cook"),
                                 directoryUser(3, "7881000004", "Dave", "Carter")});
        source = std::make_shared<CountingSource>(std::make_shared<StorageMessageSource>(store.get()));
    }
    void TearDown() override {
        search.reset();
        settle();
        ConversationTest::TearDown();
    }
    void makeScreen(int32_t type = SearchViewController::kUsersAndMessages) {
        SearchLinks links;
        links.directory = [this] { return directory; };
        links.messages = source;
        links.clock = &clock;
        links.dialogForUser = [this](const std::shared_ptr<lumDirectoryUser>& user) {
            return oneToOneDialogFor(*local, user);
        };
        links.open = [this](const SearchLinks::DialogPtr& dialog, int32_t jump) {
            opened.emplace_back(dialog, jump);
            return true;
        };
        search = OVViewController::make<SearchViewController>(plat::Rect{{0, 0}, {300, 600}}, links);
        search->setType(type);
        search->view();
    }
    // n stored texts holding "abc", newest first by date.
    void storeMatches(int n) {
        MessageList many;
        for (int32_t id = 1; id <= n; ++id)
            many.push_back(chatstoretest::textMessage(id, chatstoretest::kNow + id, TL_peerUser::create(5), "xabcx"));
        many.push_back(chatstoretest::textMessage(n + 1, chatstoretest::kNow, TL_peerUser::create(5), "other"));
        store->insertMessages(many, nullptr);
        waitForQueue();
    }
    // The directory step and the wait before the messages.
    void runSearch(const std::string& text) {
        search->searchByString(text);
        clock.advance();
        settle();
        clock.advance();
        settle();
        // The store answers on its own queue.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return source->answered == source->asked; }));
        settle();
    }
    size_t messageRows() const {
        size_t n = 0;
        for (const auto& item : search->tableView()->list())
            if (auto result = std::dynamic_pointer_cast<SearchItem>(item); result && result->message) ++n;
        return n;
    }
    void scrollNearTheEnd() {
        auto scroll = search->tableView()->scrollView();
        const double end = scroll->documentSize().height - scroll->documentVisibleRect().height();
        scroll->scrollToPoint({0, end}, false);
        settle();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return source->answered == source->asked; }));
        settle();
    }

    ManualClock clock;
    std::shared_ptr<lumCompanyDirectory> directory;
    std::shared_ptr<CountingSource> source;
    std::shared_ptr<SearchViewController> search;
    std::vector<std::pair<SearchLinks::DialogPtr, int32_t>> opened;
};

TEST_F(SearchScreenTest, HundredTwentyMatchesComeInPagesOfFiftyWhileScrollingThenNoMoreQueries) {
    storeMatches(120);
    makeScreen();
    runSearch("abc");
    EXPECT_EQ(messageRows(), 50u);
    EXPECT_EQ(source->asked, 1);
    scrollNearTheEnd();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return messageRows() == 100u; })) << messageRows();
    scrollNearTheEnd();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return messageRows() == 120u; })) << messageRows();
    std::set<uint64_t> distinct;
    for (const auto& item : search->tableView()->list()) distinct.insert(item->hash());
    EXPECT_EQ(distinct.size(), search->tableView()->count());
    scrollNearTheEnd();
    scrollNearTheEnd();
    EXPECT_EQ(source->asked, 3);
    EXPECT_TRUE(search->searchParams()->isStorageLoaded);
}

TEST_F(SearchScreenTest, ExactlyAHundredMatchesTakeThreeQueriesTheLastOneEmpty) {
    storeMatches(100);
    makeScreen();
    runSearch("ABC");
    for (int step = 0; step < 4; ++step) {
        scrollNearTheEnd();
        testsupport::pumpUntil([&] { return source->answered == source->asked; });
    }
    EXPECT_EQ(messageRows(), 100u);
    EXPECT_EQ(source->asked, 3);
}

// From the directory rows to the end of the wait before the messages the
// first page is already under way: scrolling the directory rows to their end
// then asks for nothing, and the page comes once, without twin rows.
TEST_F(SearchScreenTest, ScrollingBeforeTheFirstPageAsksForNoPageOfItsOwn) {
    std::vector<plat::Value> many;
    for (int i = 0; i < 300; ++i) many.push_back(directoryUser(i + 10, "78820" + std::to_string(10000 + i), "Name" + std::to_string(i), "Xabcx"));
    directory = directoryOf(many);
    storeMatches(60);
    makeScreen();
    search->searchByString("abc");
    clock.advance();
    settle();
    // The users and, at the end, the messages' loading row.
    ASSERT_EQ(search->tableView()->count(), 301u);
    EXPECT_EQ(search->tableView()->list().back(), search->messagesLoaderItem());
    ASSERT_EQ(clock.stage.size(), 1u);
    scrollNearTheEnd();
    EXPECT_EQ(source->asked, 0);
    clock.advance();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return source->answered == 1; }));
    settle();
    EXPECT_EQ(source->asked, 1);
    EXPECT_EQ(messageRows(), 50u);
    std::set<uint64_t> distinct;
    for (const auto& item : search->tableView()->list()) distinct.insert(item->hash());
    EXPECT_EQ(distinct.size(), search->tableView()->count());
}

TEST_F(SearchScreenTest, ThreeLettersWithinTheWaitRunOneDirectoryFilter) {
    makeScreen();
    search->searchByString("c");
    search->searchByString("ca");
    search->searchByString("car");
    clock.advance();
    settle();
    EXPECT_EQ(search->directoryFilters(), 1);
    // Carol (first name) and Dave Carter (last name), in first-name order.
    std::vector<std::string> names;
    for (const auto& item : search->tableView()->list())
        if (auto result = std::dynamic_pointer_cast<SearchItem>(item)) names.push_back(result->title->utf8());
    EXPECT_EQ(names, (std::vector<std::string>{"Carol Cook", "Dave Carter"}));
    clock.advance();
    settle();
    EXPECT_EQ(source->texts, (std::vector<std::string>{"car"}));
}

TEST_F(SearchScreenTest, TheContactsTabsSearchNeverAsksForMessages) {
    storeMatches(3);
    makeScreen(SearchViewController::kDirectoryUsers);
    runSearch("abc");
    runSearch("bob");
    EXPECT_EQ(source->asked, 0);
    EXPECT_EQ(search->tableView()->count(), 1u);
    EXPECT_TRUE(clock.stage.empty());
}

TEST_F(SearchScreenTest, ClearingLeavesOneLoaderRowAndALateAnswerChangesNothing) {
    storeMatches(5);
    makeScreen();
    search->searchByString("abc");
    clock.advance();
    settle();
    clock.advance();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return source->asked == 1; }));
    search->searchByString("");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return source->answered == 1; }));
    settle();
    ASSERT_EQ(search->tableView()->count(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<SearchLoaderItem>(search->tableView()->itemAtPosition(0)));
    EXPECT_EQ(search->searchParams(), nullptr);
}

// A text no user matches shows the messages' loading row, never the
// "nothing found" picture, until the first page answers; the page then
// takes the row's place, or, when empty, the picture shows.
TEST_F(SearchScreenTest, TheLoadingRowStaysUntilTheFirstMessagePageAnswers) {
    storeMatches(3);
    makeScreen();
    for (const std::string& text : {std::string("abc"), std::string("zzz")}) {
        search->searchByString(text);
        clock.advance();
        settle();
        ASSERT_EQ(search->tableView()->count(), 1u) << text;
        EXPECT_EQ(search->tableView()->list().front(), search->messagesLoaderItem()) << text;
        EXPECT_FALSE(search->tableView()->containerView()->isHidden()) << text;
        EXPECT_TRUE(search->noResultsImageView()->isHiddenOrHasHiddenAncestor()) << text;
        const int answered = source->answered;
        clock.advance();
        ASSERT_TRUE(testsupport::pumpUntil([&] { return source->answered == answered + 1; })) << text;
        settle();
        EXPECT_EQ(search->tableView()->positionOfItem(search->messagesLoaderItem().get()), OVTableView::kNotFound) << text;
    }
    EXPECT_TRUE(search->tableView()->containerView()->isHidden());
    EXPECT_FALSE(search->noResultsImageView()->isHiddenOrHasHiddenAncestor());
    runSearch("abc");
    EXPECT_EQ(messageRows(), 3u);
    EXPECT_EQ(search->tableView()->count(), 3u);
}

TEST_F(SearchScreenTest, NothingFoundHidesTheListAndShowsThePicture) {
    makeScreen();
    runSearch("zzz");
    EXPECT_TRUE(search->tableView()->containerView()->isHidden());
    EXPECT_FALSE(search->noResultsImageView()->isHidden());
    runSearch("bob");
    EXPECT_FALSE(search->tableView()->containerView()->isHidden());
}

// The conversation of a directory row names the signed-in account and the
// user, as a stored summary of that user does, so a text written there is
// stored under both numbers.
TEST_F(SearchScreenTest, ADirectoryRowOpensTheConversationWithTheIdsOfTheUsersSummary) {
    local->setMCallId("7881000001");
    local->insertMessageSummaryTab(0, "7881000001", "7881000002", 0, 0, 2, 0, kBaseTime, "7881000002", "7881000001",
                                   textFrom("7881000002", "hello", kBaseTime), std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt, std::nullopt);
    makeScreen();
    runSearch("r");
    std::map<std::string, std::shared_ptr<TL_conversation>> dialogs;
    for (const auto& item : search->tableView()->list())
        if (auto result = std::dynamic_pointer_cast<SearchItem>(item)) dialogs[result->lumUser->lumUserId()] = result->dialog;
    ASSERT_EQ(dialogs.size(), 3u);
    for (const auto& [id, dialog] : dialogs) {
        ASSERT_TRUE(dialog) << id;
        EXPECT_EQ(dialog->wType, 1);
        EXPECT_EQ(dialog->mLocalUUID, "7881000001") << id;
        EXPECT_EQ(dialog->mRemoteUUID, id);
        ASSERT_TRUE(lumUserOf(*dialog));
        EXPECT_EQ(lumUserOf(*dialog)->lumUserId(), id);
    }
    EXPECT_EQ(dialogs["7881000002"]->unread_count, 2);

    auto carol = std::static_pointer_cast<SearchItem>(search->tableView()->itemByHash(SearchItem::hashOf("user_7881000003")));
    search->tableView()->selectAsClick(carol);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, dialogs["7881000003"]);
    EXPECT_EQ(opened[0].second, 0);
}

// A found service text opens its conversation at its stored row: the
// stored batches are read up to it, and it alone is highlighted.
TEST_F(SearchScreenTest, AFoundServiceTextOpensItsConversationAtItHighlighted) {
    storeFromBob(65);
    const int32_t row = storeFromBob(0, kBaseTime - 60000);  // the oldest
    local->insertMessageSummaryTab(0, kLocal, kRemote, 0, 0, 0, 0, kBaseTime, "bob", "alice",
                                   textFrom("bob", "message 65", kBaseTime), std::nullopt, std::nullopt, std::nullopt,
                                   std::nullopt, std::nullopt);
    source = std::make_shared<CountingSource>(std::make_shared<LocalStoreMessageSource>(local.get(), nullptr));
    makeScreen();
    runSearch("message 0");
    ASSERT_EQ(messageRows(), 1u);
    auto found = std::static_pointer_cast<SearchItem>(search->tableView()->itemByHash(SearchItem::hashOf("message_" + std::to_string(row))));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->dialog->mLocalUUID, kLocal);
    EXPECT_EQ(found->dialog->mRemoteUUID, kRemote);
    search->tableView()->selectAsClick(found);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].second, row);

    screen->setCurrentConversation1(opened[0].first, opened[0].second);
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        settle();
        return screen->serviceJump() == 0 && screen->batchesInFlight() == 0;
    }, 20));
    settle();
    MessageTableItemPtr target;
    for (const auto& item : screen->messageList())
        if (item->storedRowId() == row) target = item;
    ASSERT_TRUE(target) << "the jumped-to text is not in the list";
    EXPECT_EQ(screen->messagesCount(), 67u);
    const size_t index = screen->indexOfObject(target.get());
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        auto* cell = dynamic_cast<MessageTableCellContainerView*>(screen->cellForRow(index));
        return cell && cell->isSearchSelected();
    }));
    const plat::Rect visible = screen->scrollView()->documentVisibleRect();
    EXPECT_FALSE(visible.intersection(screen->table()->rectOfRow(index)).isEmpty()) << "the list is scrolled to the text";
    int highlighted = 0;
    for (size_t r = 0; r < screen->messagesCount(); ++r)
        if (auto* cell = dynamic_cast<MessageTableCellContainerView*>(screen->cellForRow(r)); cell && cell->isSearchSelected())
            ++highlighted;
    EXPECT_EQ(highlighted, 1);
}

// Odd search texts reach both stores as bound values: "%" and "_" are
// plain characters, quotes end nothing, a long or broken text finds
// nothing and breaks nothing; a row whose blob does not decode is skipped.
TEST_F(SearchScreenTest, OddTextsAreBoundValuesAndUndecodableRowsAreSkipped) {
    MessageList stored;
    const std::vector<std::string> bodies = {"100% sure", "a_b", "it's \"quoted\"", "smile \xF0\x9F\x98\x80 ok", "plain"};
    for (size_t i = 0; i < bodies.size(); ++i)
        stored.push_back(chatstoretest::textMessage(int32_t(i + 1), chatstoretest::kNow + int32_t(i), TL_peerUser::create(5), bodies[i]));
    stored.push_back(chatstoretest::textMessage(9, chatstoretest::kNow, TL_peerUser::create(5), "broken plain"));
    store->insertMessages(stored, nullptr);
    waitForQueue();
    exec("update messages set serialized = x'00ff' where n_id = 9");
    for (size_t i = 0; i < bodies.size(); ++i)
        storeFromBob(int(i), kBaseTime + int64_t(i));  // "message <i>" rows beside them
    local->insertMessagesTab(0, kLocal, kRemote, 0, 0, 3, kBaseTime, "bob", "alice", "{not json", std::nullopt, 200, "");

    struct Case {
        std::string text;
        int chatStore;
    };
    const Case cases[] = {
        {"%", 1}, {"_", 1}, {"'", 1}, {"\"quoted\"", 1}, {"\xF0\x9F\x98\x80", 1}, {std::string(1000, 'a'), 0},
        {"\xED\xA0\x80", 0}, {"'; drop table messages; --", 0}, {"plain", 1},
    };
    StorageMessageSource chat(store.get());
    LocalStoreMessageSource service(local.get(), nullptr);
    for (const Case& c : cases) {
        std::optional<int32_t> found, serviceFound;
        chat.searchMessages(c.text, 0, [&](int32_t count, std::vector<SearchMessage>) { found = count; });
        service.searchMessages(c.text, 0, [&](int32_t count, std::vector<SearchMessage>) { serviceFound = count; });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return found && serviceFound; })) << c.text.substr(0, 20);
        EXPECT_EQ(*found, c.chatStore) << c.text.substr(0, 20);
        EXPECT_EQ(*serviceFound, 0) << c.text.substr(0, 20);
    }
    std::optional<int32_t> messages;
    service.searchMessages("MESSAGE", 0, [&](int32_t count, std::vector<SearchMessage>) { messages = count; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return messages.has_value(); }));
    EXPECT_EQ(*messages, int32_t(bodies.size())) << local->getAllMessage().size() << " rows, of user " << local->userid();
    EXPECT_EQ(count("select count(*) from messages"), 6);
}

// The local store's pages count what they hold, in any case of the text,
// and a row that does not read is passed over.
TEST_F(SearchScreenTest, TheLocalStoresPagesCountTheirTexts) {
    for (int i = 0; i < 5; ++i) storeFromBob(i, kBaseTime + int64_t(i));
    local->insertMessagesTab(0, kLocal, kRemote, 0, 0, 3, kBaseTime, "bob", "alice", "{not json", std::nullopt, 200, "");
    LocalStoreMessageSource service(local.get(), nullptr);
    struct Case {
        const char* text;
        int32_t offset, count;
    };
    for (const Case& c : {Case{"MESSAGE", 0, 5}, Case{"message 1", 0, 1}, Case{"message", 3, 2}, Case{"message", 5, 0}}) {
        std::optional<int32_t> count;
        size_t rows = 0;
        service.searchMessages(c.text, c.offset, [&](int32_t n, std::vector<SearchMessage> page) {
            count = n;
            rows = page.size();
        });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return count.has_value(); }));
        EXPECT_EQ(*count, c.count) << c.text << " from " << c.offset;
        EXPECT_EQ(rows, size_t(c.count));
    }
}

// A text written in a messaging group is found, and its row opens the
// group, under the name of who wrote it.
TEST_F(SearchScreenTest, AGroupsTextIsFoundAndOpensTheGroup) {
    const std::string group = "0123456789abcdef0123456789abcdef";
    local->insertMessagesTab(0, group, "bob", 0, 0, 3, kBaseTime, "bob", "alice", textFrom("bob", "Group hi", kBaseTime),
                             std::nullopt, 200, "");
    LocalStoreMessageSource service(local.get(), nullptr);
    std::optional<std::vector<SearchMessage>> found;
    service.searchMessages("group hi", 0, [&](int32_t, std::vector<SearchMessage> page) { found = std::move(page); });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return found.has_value(); }));
    ASSERT_EQ(found->size(), 1u);
    const SearchMessage& hit = found->front();
    EXPECT_EQ(hit.text, "Group hi");
    ASSERT_TRUE(hit.dialog);
    EXPECT_EQ(hit.dialog->wType, 1);
    EXPECT_EQ(hit.dialog->mLocalUUID, group);
    EXPECT_EQ(hit.dialog->mRemoteUUID, group);
    EXPECT_EQ(hit.title, "bob") << "no directory: the writer's number";
}

// Over a long history the local store's pages hold exactly the hits of the
// whole history read newest first: the same rows in the same order, pages
// from any offset, across runs of rows of one time, rows of no time (last)
// and of a text time (first), a group's rows among them; rows of another
// account, of a file or that do not read are passed over. A page whose hits come early
// stops reading well before the end of the history.
TEST_F(SearchScreenTest, TheLocalStoresPagesOverALongHistoryAreThoseOfTheWholeHistoryNewestFirst) {
    std::set<int32_t> hits;
    auto store = [&](int i, bool hit, int32_t type = 0, const char* localUuid = kLocal) {
        const bool own = local->userid() == 1;
        const int64_t time = kBaseTime + int64_t(i / 7) * 60000;  // runs of seven rows share a time
        const std::string text = (hit ? "a NEEDLE " : "a haystack ") + std::to_string(i);
        const int32_t row = local->insertMessagesTab(0, localUuid, kRemote, type, 0, 3, time, "bob", "alice",
                                                     textFrom("bob", text, time), std::nullopt, 200, "");
        if (own && hit && type == 0) hits.insert(row);
        return row;
    };
    int32_t textRows = 0;
    for (int i = 0; i < 480; ++i, ++textRows) store(i, i % 3 == 0);
    for (int i = 0; i < 6; ++i) store(1000 + i, true, 1);  // files
    for (int i = 0; i < 6; ++i, ++textRows) store(2000 + i, true, 0, "0123456789abcdef0123456789abcdef");  // a group
    for (int i = 0; i < 4; ++i, ++textRows)
        local->insertMessagesTab(0, kLocal, kRemote, 0, 0, 3, kBaseTime, "bob", "alice", "{not json NEEDLE", std::nullopt, 200, "");
    local->setUserid(2);
    for (int i = 0; i < 6; ++i) store(3000 + i, true);
    local->setUserid(1);
    for (int i = 0; i < 5; ++i) {
        const int32_t untimed = store(4000 + i, true), texted = store(5000 + i, true);
        textRows += 2;
        local->execSql("UPDATE MessagesTab SET Create_Time = NULL WHERE ID = ?", {int64_t{untimed}});
        local->execSql("UPDATE MessagesTab SET Create_Time = 'late' WHERE ID = ?", {int64_t{texted}});
    }
    // The whole history newest first, as one statement reads it.
    const auto history = local->searchMessagesTab(SqlQuery{
        "SELECT ID, UserId, Local_UUID, Remote_UUID, Message_Id, Message_Type, Has_Read, Message_State, Create_Time, "
        "Partner_Contact, Current_Call_ID, Message_Content, Attachment_Name, Sip_Result_Code, Sip_Result_Text "
        "FROM MessagesTab WHERE UserId = 1 ORDER BY Create_Time DESC, ID DESC",
        {}});
    ASSERT_TRUE(history);
    std::vector<int32_t> expected;
    for (const auto& row : *history)
        if (hits.count(row.ID)) expected.push_back(row.ID);
    ASSERT_EQ(expected.size(), hits.size());
    ASSERT_GT(expected.size(), 150u);

    LocalStoreMessageSource service(local.get(), nullptr);
    auto page = [&](int32_t offset) {
        std::optional<std::vector<int32_t>> ids;
        service.searchMessages("needle", offset, [&](int32_t count, std::vector<SearchMessage> found) {
            ids.emplace();
            for (const auto& message : found) ids->push_back(message.id);
            EXPECT_EQ(count, int32_t(found.size()));
        });
        EXPECT_TRUE(testsupport::pumpUntil([&] { return ids.has_value(); }));
        return ids.value_or(std::vector<int32_t>{});
    };
    EXPECT_EQ(page(0), std::vector<int32_t>(expected.begin(), expected.begin() + 50));
    EXPECT_LT(service.rowsRead(), textRows / 2) << "the first page read the whole history";
    for (size_t offset = 50; offset <= expected.size(); offset += 50) {
        const auto from = expected.begin() + long(offset), to = expected.begin() + long(std::min(offset + 50, expected.size()));
        EXPECT_EQ(page(int32_t(offset)), std::vector<int32_t>(from, to)) << "from " << offset;
    }
}

// The stage queue filters while the main thread replaces the directory and
// clears it at logout; run under ThreadSanitizer this reports nothing.
TEST_F(SearchScreenTest, AThousandSearchesWhileTheDirectoryIsReplacedAndCleared) {
    makeScreen(SearchViewController::kDirectoryUsers);
    std::vector<plat::Value> many;
    for (int i = 0; i < 300; ++i) many.push_back(directoryUser(i, "78810" + std::to_string(10000 + i), "Name" + std::to_string(i), "Carter"));
    const char* texts[] = {"c", "ca", "car", "name1", "78810", "x", "\xD0\x98"};
    for (int i = 0; i < 1000; ++i) {
        search->searchByString(texts[i % 7]);
        clock.advance();
        if (i % 10 == 0) directory = directoryOf(many);
        if (i % 100 == 50) directory.reset();  // logout
        if (i % 50 == 0) testsupport::pumpFor(0.0);
    }
    settle();
    EXPECT_EQ(search->directoryFilters(), 1000);
    search->searchByString("carter");
    clock.advance();
    settle();
    EXPECT_EQ(search->tableView()->count(), directory ? 300u : 0u);
}

}  // namespace
}  // namespace chatuitest
