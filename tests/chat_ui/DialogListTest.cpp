// The dialog list over a real local store: its source, the screen's rows
// and events, the row views as drawn, the swipe panel and deletion.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "ServiceTestSupport.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "chat/ui/dialogs/DialogRedButtonView.h"
#include "chat/ui/dialogs/DialogShortUnreadCount.h"
#include "chat/ui/dialogs/DialogSwipeTableControll.h"
#include "chat/ui/dialogs/DialogTableItem.h"
#include "chat/ui/dialogs/DialogTableItemView.h"
#include "chat/ui/dialogs/DialogTableView.h"
#include "chat/ui/dialogs/DialogsHistoryController.h"
#include "chat/ui/dialogs/SummaryContent.h"
#include "chat/ui/dialogs/DialogsViewController.h"
#include "conference/lumConference.h"
#include "directory/model/PlainDirectoryHolder.h"
#include "foundation/BundleStringTable.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/ui/Event.h"
#include "platform/ui/Window.h"
#include "platform/core/Log.h"
#include "store/MessageLinks.h"
#include "store/SecretStore.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/text/OVNameTextField.h"

namespace {

using namespace lumoro;

// The id the store runs under in this fixture. It also fills the own side of each row the helpers
// write, so a summary whose remote id equals it is a conversation with oneself.
constexpr const char* kOwnId = "7881000001";
// The base time in whole seconds, which still fits the `int32_t` that the group and conference
// helpers take. Tests add or subtract a few seconds to fix the order of the rows.
constexpr int64_t kSecond = 1765000000;

// Gives the encoded form that a summary stores as its content, so the list has to decode it again
// to show "hi". A failed encoding becomes an empty string, which would show up as an empty row
// text and not as a crash.
std::string text(const std::string& content) {
    return lumMessage::initTextMessageWithContent(content).encodeToString().value_or("");
}

// A directory holder that knows a few users and counts what it is asked.
class CountingDirectory : public DirectoryHolder {
public:
    std::shared_ptr<lumCompanyDirectory> companyDirectory() const override { return nullptr; }
    void setCompanyDirectory(std::shared_ptr<lumCompanyDirectory>) override {}
    // Notes the id before the lookup, so asks for unknown ids are recorded as well. A user that
    // was not added comes back as null, as for "7881000004", which has a summary but no entry
    // here.
    std::shared_ptr<lumDirectoryUser> getUserInfo(const std::string& id) override {
        asked.push_back(id);
        auto found = users.find(id);
        return found == users.end() ? nullptr : found->second;
    }
    // Keeps the callback instead of calling it. The test decides later when each group's answer
    // arrives and whether it succeeded, which is how it puts an answer after the row has moved on
    // to another item.
    void getGroupInfo(const std::string& id, GroupAnswer answer) override {
        groupAsks.push_back(id);
        pending.emplace_back(id, std::move(answer));
    }
    plat::ImagePtr getDirectoryImageFromFileOrDownload(const std::string&, ImageAnswer) override { return nullptr; }
    void refreshCompanyDirectory(Done) override {}
    void getCompanyDirectory(Done) override {}
    void clear() override {}

    // Each user gets the last name "Test", so `add(id, "Bob")` makes `getName()` return "Bob
    // Test". Adding an id a second time replaces the first user.
    void add(const std::string& id, const std::string& first) {
        auto user = std::make_shared<lumDirectoryUser>();
        user->lumUserId_ = id;
        user->firstname = first;
        user->lastname = "Test";
        users[id] = user;
    }
    std::map<std::string, std::shared_ptr<lumDirectoryUser>> users;
    std::vector<std::string> asked, groupAsks;
    std::vector<std::pair<std::string, GroupAnswer>> pending;
};

// Each test gets its own store in its own temporary directory, with Bob and Carol known and no
// conversations. Rows written before `screen()` are in the list from the start; rows written after
// it show only once a notification is posted.
class DialogListTest : public ::testing::Test {
protected:
    // The user id and the own call id are set before a test writes or reads any row. The directory
    // goes in twice: to the source directly, and as the installed holder for code that looks it up
    // globally.
    void SetUp() override {
        BundleStringTable::installFromBundle();
        store = std::make_unique<sqlBase>(dir.path(), SecretStore::openFile(dir / "s.dat", dir / "s.key"));
        store->setUserid(1);
        store->setMCallId(kOwnId);
        source.setStore(store.get());
        source.setDirectory(&directory);
        DirectoryHolder::install(&directory);
        directory.add("7881000002", "Bob");
        directory.add("7881000003", "Carol");
    }
    // The installed holder is a raw pointer to a member of this fixture. It has to be taken back
    // here, before the member is destroyed, or the global would dangle into the next test.
    void TearDown() override { DirectoryHolder::install(nullptr); }

    // Writes one summary row. The time is given in seconds and stored in milliseconds, so `kSecond
    // + 9` goes in as 1765000009000 and is expected back from the source as 1765000009. Either id
    // may be missing, which the source test uses.
    void summary(const std::optional<std::string>& local, const std::optional<std::string>& remote, int64_t seconds,
                 int32_t unread, const std::string& content = text("hi")) {
        store->insertMessageSummaryTab(0, local, remote, 0, 0, unread, 3, seconds * 1000, remote, kOwnId, content,
                                       std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    }
    // The seconds passed here do not settle the row's place, because the store puts its own time
    // on the row when it saves. A test that needs a fixed place must update `Create_Time`
    // afterwards.
    void groupChat(const std::string& id, const std::string& name, int32_t seconds) {
        store->saveGroupChatInfo(ConferenceRow{name, id, "", kOwnId, seconds});
    }
    void conference(const std::string& id, const std::string& name, int32_t seconds) {
        store->saveConferenceInfo(ConferenceRow{name, id, "", kOwnId, seconds});
    }
    // The store link is overwritten whatever the caller passed, so tests fill in only the
    // callbacks they watch. The list reads the store while it is being made, so the rows can be
    // checked as soon as this returns.
    std::shared_ptr<DialogsViewController> screen(DialogListLinks links = {}) {
        links.store = store.get();
        return DialogsViewController::make(source, std::move(links), plat::Rect(0, 0, 300, 600));
    }
    // Gives null when the row's item is of another type. Most callers dereference the result at
    // once, so they check the row count with an `ASSERT` first.
    static std::shared_ptr<DialogTableItem> itemAt(const DialogsViewController& list, size_t row) {
        return std::dynamic_pointer_cast<DialogTableItem>(list.tableView()->itemAtPosition(row));
    }

    // The order of these members matters, since they are destroyed from last to first: the source
    // goes before the store and directory it points to, and the store goes before the directory
    // that holds its files.
    testsupport::TempDir dir;
    std::unique_ptr<sqlBase> store;
    CountingDirectory directory;
    DialogsHistoryController source;
};

// ---- The source ----

TEST_F(DialogListTest, TheSourceSkipsIdlessAndOwnSummariesAndOrdersNewestFirst) {
    // Seven conversations are written and five come back. This one has no id at all and is
    // dropped, and so is the next, which is with the own id under a short local id. The third is
    // also with the own id but has a 32-character local id, and it stays.
    summary(std::nullopt, std::nullopt, kSecond + 1, 0);
    summary("local-a", kOwnId, kSecond + 2, 0);
    summary(std::string(32, 'g'), kOwnId, kSecond + 3, 0);
    summary(std::nullopt, "7881000002", kSecond + 4, 5);
    summary("local-c", "7881000003", kSecond + 9, 1, "not json");
    groupChat(std::string(32, 'h'), "Team", int32_t(kSecond + 6));
    conference("conf-1", "Weekly", int32_t(kSecond + 5));
    // The unread count of a conference lives in a table of its own, keyed by the conference id.
    // The 4 written here has to turn up both in the dialog's count and in the conference's
    // `hasRead`.
    store->insertConfMessafeSummaryTab(std::nullopt, "conf-1", 4);

    int calls = 0;
    DialogsHistoryController::Dialogs dialogs;
    // Zero and negative limits must answer just like a normal one, each exactly once and before
    // `next` returns. Every answer overwrites `dialogs`, so the checks below look at the result
    // for 30.
    for (int32_t limit : {0, -5, 30}) {
        source.next(limit, limit, [&](const auto& got) {
            ++calls;
            dialogs = got;
        });
    }
    EXPECT_EQ(calls, 3);
    // The source still reports that it is loading after it has answered all three calls, so this
    // flag cannot be used to tell that the dialogs have arrived.
    EXPECT_TRUE(source.isLoading());
    // The store dates group chats and conferences when it saves them: now,
    // after every summary here.
    ASSERT_EQ(dialogs.size(), 5u);
    EXPECT_EQ(dialogs[0]->wType, kDialogGroupChat);
    EXPECT_EQ(dialogs[0]->unread_count, 0);
    EXPECT_EQ(dialogs[0]->mLocalUUID, kOwnId);
    EXPECT_EQ(lastContentOf(*dialogs[0]), "[Group Chat]");
    EXPECT_EQ(dialogs[1]->wType, kDialogConference);
    EXPECT_EQ(dialogs[1]->unread_count, 4);
    ASSERT_TRUE(dialogs[1]->conference);
    EXPECT_EQ(dialogs[1]->conference->hasRead, 4);
    EXPECT_EQ(dialogs[2]->mRemoteUUID, "7881000003");
    // Content that cannot be decoded costs the row its text only. The conversation stays in the
    // list, with its date and its place.
    EXPECT_EQ(lastContentOf(*dialogs[2]), "");
    EXPECT_EQ(dialogs[2]->last_message_date, kSecond + 9);
    EXPECT_EQ(dialogs[3]->mRemoteUUID, "7881000002");
    EXPECT_EQ(dialogs[3]->unread_count, 5);
    EXPECT_EQ(lastContentOf(*dialogs[3]), "hi");
    ASSERT_TRUE(lumUserOf(*dialogs[3]));
    EXPECT_EQ(lumUserOf(*dialogs[3])->getName(), "Bob Test");
    // The own-id summary with a 32-character local id: an entry, no user asked.
    EXPECT_EQ(dialogs[4]->mLocalUUID, std::string(32, 'g'));
    EXPECT_FALSE(lumUserOf(*dialogs[4]));
    // A lookup of the own id would leave no trace in the dialogs themselves, so the record of
    // asked ids is checked instead.
    for (const auto& id : directory.asked) EXPECT_NE(id, kOwnId);

    bool remoteCalled = false;
    source.loadremote(0, 30, [&](const auto&) { remoteCalled = true; });
    EXPECT_FALSE(remoteCalled);
}

// ---- The screen ----

// A picture's, a document's or a voice message's row names its kind, not
// the content it carries (a file name, the sender's number); other kinds
// and unreadable types keep their text.
TEST(SummaryContent, MediaRowsNameTheirKind) {
    // `type` is pasted into the JSON as it stands, so the quotes inside it count: `"3"` arrives as
    // a string and 2 as a number, and both must be understood. 99999999999 does not fit in 32 bits
    // and "x" is no number, so those rows keep the text.
    struct Case {
        std::string type;
        std::string expected;
    } cases[] = {{"2", LocalizedStringTable::lookup("ChatMedia.Photo")},
                 {"\"3\"", LocalizedStringTable::lookup("ChatMedia.File")},
                 {"1", LocalizedStringTable::lookup("ChatMedia.Audio")},
                 {"0", "7881000002"},      {"99999999999", "7881000002"}, {"\"x\"", "7881000002"}};
    for (const Case& c : cases) {
        auto dialog = std::make_shared<TL_conversation>();
        attachSummaryContent(dialog, R"({"message":{"msg_type":)" + c.type + R"(,"msg_content":"7881000002"}})");
        EXPECT_EQ(lastContentOf(*dialog), c.expected) << c.type;
    }
}

// The counts sit on both sides of the limit: 999 is written out and 1000 becomes "1K". A count of
// 0 gives no text at all, not "0", and that is what leaves a read row without a badge.
TEST_F(DialogListTest, EveryRebuildGivesOneRowPerEntryAndBadgesShortenLargeCounts) {
    summary("l1", "7881000002", kSecond + 2, 999);
    summary("l2", "7881000003", kSecond + 1, 1000);
    auto list = screen();
    ASSERT_EQ(list->tableView()->count(), 2u);
    EXPECT_EQ(itemAt(*list, 0)->unreadTextCount(), "999");
    EXPECT_EQ(itemAt(*list, 1)->unreadTextCount(), "1K");
    EXPECT_EQ(DialogTableItem::unreadText(0), std::nullopt);
    summary("l3", "7881000004", kSecond + 3, 0);
    // The list does not watch the store, so the third summary shows only after this notification.
    // For a list this short the rebuild is finished when the call returns.
    Notification::performObject(WHATSUP_UPDATE);
    ASSERT_EQ(list->tableView()->count(), 3u);
    EXPECT_EQ(itemAt(*list, 0)->dialog()->mRemoteUUID, "7881000004");
    EXPECT_FALSE(itemAt(*list, 0)->unreadTextCount());
}

// Longer than the rows read at once: the newest come before the screen is
// made, the whole list follows in the source's order, and a rebuild or a
// logout before it arrives leaves nothing late behind.
TEST_F(DialogListTest, ALongListShowsItsNewestRowsAtOnceAndTheRestAfter) {
    // The total is set from the constant so that the list is too long for one read, whatever that
    // constant is. Exactly 12 summaries are left for the later step; the group chat comes on top
    // of the count.
    const int total = DialogsHistoryController::kNewestAtOnce + 12;
    for (int i = 0; i < total; ++i) summary("l" + std::to_string(i), std::to_string(7881000100 + i), kSecond - i, i);
    // The store dates the group chat now: it leads the list.
    groupChat(std::string(32, 'a'), "Team", int32_t(kSecond));
    // Reads the entire list in one go, without the screen. It is the reference for both steps: the
    // first rows must be a prefix of it, and the finished list must equal it.
    const auto whole = source.buildDialogs();
    ASSERT_EQ(whole.size(), size_t(total + 1));

    auto list = screen();
    // Taken before the main loop gets a chance to run, so it counts only what the screen read
    // while it was being made: the newest summaries and the one group chat.
    const size_t atOnce = list->tableView()->count();
    EXPECT_EQ(atOnce, size_t(DialogsHistoryController::kNewestAtOnce) + 1);
    for (size_t i = 0; i < atOnce; ++i) EXPECT_EQ(itemAt(*list, i)->dialog()->mRemoteUUID, whole[i]->mRemoteUUID) << i;
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->tableView()->count() == whole.size(); }));
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(itemAt(*list, i)->dialog()->mRemoteUUID, whole[i]->mRemoteUUID) << i;
        EXPECT_EQ(itemAt(*list, i)->dialog()->wType, whole[i]->wType) << i;
    }

    // Rebuilds and a logout before the rest arrives: the list ends as the
    // store's latest whole list, each conversation once.
    Notification::performObject(WHATSUP_UPDATE);
    // Newer than every other summary, so it lands directly under the group chat. It is written
    // between two rebuilds, so a list finished from the first one's data would lack it.
    summary("late", "7881000099", kSecond + 5, 0);
    Notification::performObject(WHATSUP_UPDATE);
    Notification::performObject(LOGOUT_EVENT);
    // Logging out empties the rows at once. The rest of the list from the earlier rebuilds is
    // still due at this point and must not be added to the emptied list.
    EXPECT_EQ(list->tableView()->count(), 0u);
    Notification::performObject(WHATSUP_UPDATE);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->tableView()->count() == whole.size() + 1; }));
    const auto latest = source.buildDialogs();
    ASSERT_EQ(latest.size(), whole.size() + 1);
    for (size_t i = 0; i < latest.size(); ++i) EXPECT_EQ(itemAt(*list, i)->dialog()->mRemoteUUID, latest[i]->mRemoteUUID) << i;
    // A row's hash stands for its conversation, so a set of hashes shrinks if one was added twice.
    // The row count alone would not tell a duplicate from a missing row.
    std::set<uint64_t> rows;
    for (size_t i = 0; i < list->tableView()->count(); ++i) rows.insert(itemAt(*list, i)->hash());
    EXPECT_EQ(rows.size(), whole.size() + 1);
}

// Entries saved together can carry the same date, so a hash made from the date alone would give
// several rows one identity. Selecting by hash would then hit the first of them.
TEST_F(DialogListTest, TwoGroupChatsOfOneSecondStayTwoRows) {
    groupChat(std::string(32, 'a'), "One", int32_t(kSecond));
    groupChat(std::string(32, 'b'), "Two", int32_t(kSecond));
    conference("c1", "Three", int32_t(kSecond));
    conference("c2", "Four", int32_t(kSecond));
    auto list = screen();
    ASSERT_EQ(list->tableView()->count(), 4u);
    std::set<uint64_t> hashes;
    for (size_t i = 0; i < 4; ++i) hashes.insert(itemAt(*list, i)->hash());
    EXPECT_EQ(hashes.size(), 4u);
    // Selecting the second of them selects that very row.
    ASSERT_TRUE(list->tableView()->setSelectedByHash(itemAt(*list, 1)->hash()));
    EXPECT_EQ(list->tableView()->selectedItem(), itemAt(*list, 1));
}

// Groups whose waiting messages were stored take their rows at the top, all
// of one main-loop turn in one change; the other rows stay as they were
// (the list is not rebuilt), and a group already listed keeps one row.
TEST_F(DialogListTest, StoredGroupsTakeTheirRowsAtTheTopInOneChange) {
    summary("l1", "7881000002", kSecond + 2, 0);
    summary("l2", "7881000003", kSecond + 1, 0);
    const std::string listed(32, 'a');
    groupChat(listed, "Listed", int32_t(kSecond));
    // Puts the listed group's date back to `kSecond`, under both summaries. It starts as the last
    // of three rows, so finding it among the top three later proves that it moved.
    store->execSql("UPDATE GroupChatTab SET Create_Time = ?", {int64_t{kSecond}});
    auto list = screen();
    ASSERT_EQ(list->tableView()->count(), 3u);
    // Kept as a pointer, because a full rebuild would make a new item for Bob that looks just the
    // same. Comparing the pointers later shows that this row was left alone.
    const auto bobsRow = itemAt(*list, 0);

    // Starts after the screen is made, so the lines written for the first build are not captured
    // and cannot spoil the counts below.
    plat::log::Capture log;
    const std::vector<std::string> fresh = {std::string(32, 'b'), std::string(32, 'c')};
    for (const auto& id : fresh) groupChat(id, "New " + id.substr(0, 1), int32_t(kSecond));
    store->insertConfMessafeSummaryTab(std::nullopt, fresh[0], 4);
    groupChat(listed, "Listed", int32_t(kSecond));
    for (const auto& id : fresh) Notification::performObject(kGroupMessagesStored, id);
    Notification::performObject(kGroupMessagesStored, listed);
    // Three notifications have been posted, yet nothing has changed: they are gathered until the
    // main loop turns. The two new groups then make five rows, while the listed one moves without
    // adding any.
    EXPECT_EQ(list->tableView()->count(), 3u) << "rows change at the next turn";
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->tableView()->count() == 5u; }));
    std::set<std::string> top;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(itemAt(*list, i)->dialog()->wType, kDialogGroupChat) << i;
        top.insert(itemAt(*list, i)->dialog()->mRemoteUUID);
    }
    // Compared as a set, since the three groups may be saved within the same second and their
    // order among themselves is not fixed.
    EXPECT_EQ(top, (std::set<std::string>{listed, fresh[0], fresh[1]}));
    EXPECT_EQ(itemAt(*list, 3), bobsRow) << "the one-to-one rows are the same rows";
    for (size_t i = 0; i < 3; ++i)
        if (itemAt(*list, i)->dialog()->mRemoteUUID == fresh[0]) EXPECT_EQ(itemAt(*list, i)->unreadTextCount(), "4");
    EXPECT_EQ(log.count("group rows changed"), 1u) << log.joined();
    EXPECT_TRUE(log.contains("dialog list: 3 group rows changed of 5 conversations")) << log.joined();
    EXPECT_FALSE(log.contains("dialog list shows")) << log.joined();
}

// Groups saved again that stay the first rows keep their rows' views: the
// row that looks as before is not drawn again, the one with a new badge is.
TEST_F(DialogListTest, GroupsSavedAgainAtTheTopRedrawOnlyTheRowsThatLookDifferent) {
    summary("l1", "7881000002", kSecond, 0);
    const std::string quiet(32, 'q'), busy(32, 'b');
    // Saves both groups and then pins their dates, the quiet one 20 seconds and the busy one 10
    // seconds after the base, so they stay rows 0 and 1 above the summary. Without the pinned
    // dates a second save would change the date a row shows, and the quiet row would have reason
    // to redraw.
    auto saveBoth = [&] {
        groupChat(quiet, "Quiet", int32_t(kSecond));
        groupChat(busy, "Busy", int32_t(kSecond));
        store->execSql("UPDATE GroupChatTab SET Create_Time = ? WHERE Group_UUID = ?", {int64_t{kSecond + 20}, quiet});
        store->execSql("UPDATE GroupChatTab SET Create_Time = ? WHERE Group_UUID = ?", {int64_t{kSecond + 10}, busy});
    };
    saveBoth();
    auto list = screen();
    // The table needs a window here: the test looks at the row views the table itself made, and at
    // whether they still wait to be drawn.
    plat::Window window(plat::Rect(0, 0, 300, 600));
    window.setContentView(list->view());
    window.makeKeyAndOrderFront();
    ASSERT_EQ(list->tableView()->count(), 3u);
    auto viewAt = [&](size_t row) { return dynamic_cast<DialogTableItemView*>(list->tableView()->viewAtRow(row)); };
    auto* quietView = viewAt(0);
    auto* busyView = viewAt(1);
    ASSERT_TRUE(quietView && busyView);
    ASSERT_EQ(quietView->dialogItem()->dialog()->mRemoteUUID, quiet);
    // A row counts as drawn only when the view, its message text and the container of its swipe
    // panel are all clean, since a change may mark just one of them.
    auto drawn = [](DialogTableItemView* view) {
        return !view->needsDisplay() && !view->messageTextField()->needsDisplay() &&
               !view->controll()->containerView()->needsDisplay();
    };
    // Waits until the first drawing is over. A view still waiting from its creation would look the
    // same as one marked by the update under test.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        window.displayIfNeeded();
        return drawn(quietView) && drawn(busyView);
    }));

    const auto quietBefore = itemAt(*list, 0);
    saveBoth();
    store->insertConfMessafeSummaryTab(std::nullopt, busy, 4);
    Notification::performObject(kGroupMessagesStored, quiet);
    Notification::performObject(kGroupMessagesStored, busy);
    // The row count stays 3 throughout, so it cannot tell when the update has happened. A new item
    // object in row 0 can.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return itemAt(*list, 0) != quietBefore; }));
    EXPECT_EQ(list->tableView()->count(), 3u);
    EXPECT_EQ(viewAt(0), quietView);
    EXPECT_EQ(viewAt(1), busyView);
    EXPECT_EQ(quietView->rowItem(), itemAt(*list, 0)) << "the view shows the new item";
    EXPECT_EQ(busyView->rowItem(), itemAt(*list, 1));
    EXPECT_TRUE(drawn(quietView)) << "the row looks as before";
    EXPECT_FALSE(drawn(busyView)) << "the row has a new badge";
    EXPECT_EQ(itemAt(*list, 1)->unreadTextCount(), "4");
    EXPECT_EQ(itemAt(*list, 0)->dateSize(), quietBefore->dateSize());
}

TEST_F(DialogListTest, ANewConferenceGoesOnTopSelectedWhenItIsOpen) {
    summary("l1", "7881000002", kSecond, 0);
    auto conferenceRecord = lumConference::initWithNewUUID("new-conf");
    conferenceRecord->confName = "Planning";
    auto dialog = std::make_shared<TL_conversation>();
    dialog->wType = kDialogConference;
    dialog->conference = conferenceRecord;
    dialog->setLast_message_date(kSecond + 100);
    DialogListLinks links;
    // Reports the announced conference as the open one. This makes its new row come up selected;
    // the notification itself says nothing about selection.
    links.openDialog = [&] { return dialog; };
    auto list = screen(links);
    // The payload carries the dialog object itself, and the row must hold that same object, not
    // one read from the store, which has no record of this conference.
    Notification::performData(DIALOG_TO_TOP, std::make_shared<UserInfo>(UserInfo{{"dialog", dialog}}));
    ASSERT_EQ(list->tableView()->count(), 2u);
    EXPECT_EQ(itemAt(*list, 0)->dialog(), dialog);
    EXPECT_EQ(list->tableView()->selectedItem(), itemAt(*list, 0));
    // The same conference again moves its row, no second one.
    Notification::performData(DIALOG_TO_TOP, std::make_shared<UserInfo>(UserInfo{{"dialog", dialog}}));
    EXPECT_EQ(list->tableView()->count(), 2u);
}

TEST_F(DialogListTest, SelectingOpensTheDialogAndThePickerTakesItInstead) {
    summary("l1", "7881000002", kSecond + 1, 3);
    summary("l2", "7881000003", kSecond, 2);
    std::shared_ptr<TL_conversation> opened, handed;
    bool modal = false;
    DialogListLinks links;
    // Stands in for the screen that opens a conversation. The dialog is shared with the row's
    // item, so setting its count to 0 and posting the change is enough to clear Bob's badge
    // without a rebuild.
    links.open = [&](const auto& dialog) {
        opened = dialog;
        // What the right pane does: the count is 0 and every row hears it.
        dialog->unread_count = 0;
        store->resetSummaryHasRead(dialog->mLocalUUID, dialog->mRemoteUUID);
        Notification::performObject(DIALOG_BADGE_UNREADCOUNT_CHANGED);
    };
    links.isModalViewActive = [&] { return modal; };
    links.modalViewSendAction = [&](const auto& dialog) { handed = dialog; };
    auto list = screen(links);
    auto bob = itemAt(*list, 0), carol = itemAt(*list, 1);
    list->tableView()->selectAsClick(bob);
    EXPECT_EQ(opened, bob->dialog());
    EXPECT_FALSE(bob->unreadTextCount());
    EXPECT_EQ(carol->unreadTextCount(), "2");
    // Bob's 3 unread messages are gone from the store and Carol's 2 remain, so opening one
    // conversation resets only its own count.
    EXPECT_EQ(store->getTotalSummaryHasReadCount(), 2);

    // While a modal view is up, a click hands the dialog to it and the selection must not move.
    // Bob's row stays selected although Carol's was clicked.
    modal = true;
    list->tableView()->selectAsClick(carol);
    EXPECT_EQ(handed, carol->dialog());
    EXPECT_EQ(list->tableView()->selectedItem(), bob);
}

// ---- The rows ----

std::shared_ptr<DialogTableItemView> rowFor(const std::shared_ptr<DialogTableItem>& item, double width) {
    // Made 200 points wide and resized afterwards, so the row has to adapt to its final width as
    // it does in a column that is being dragged. It stands alone, outside any table, until a test
    // calls `setTableView`.
    auto view = OVView::make<DialogTableItemView>(plat::Rect{0, 0, 200, DialogTableItemView::kHeight});
    view->setFrame({0, 0, width, DialogTableItemView::kHeight});
    view->setItem(item, false);
    return view;
}

TEST_F(DialogListTest, TheCollapsedColumnShowsOnlyTheAvatarAndTheShortBadge) {
    summary("l1", "7881000002", kSecond, 7);
    auto list = screen();
    auto item = itemAt(*list, 0);
    // Only a width of exactly 70 gives the short style. One point less or more gives the full row,
    // so the collapsed column must be set to precisely that width.
    for (double width : {69.0, 70.0, 71.0}) {
        auto row = rowFor(item, width);
        const bool isShort = width == 70;
        EXPECT_EQ(row->style(), isShort ? DialogTableItemView::Short : DialogTableItemView::Full) << width;
        EXPECT_EQ(row->titleTextField()->isHidden(), isShort);
        EXPECT_EQ(row->messageTextField()->isHidden(), isShort);
        EXPECT_EQ(row->dateTextField()->isHidden(), isShort);
        EXPECT_EQ(row->shortUnreadCount()->isHidden(), !isShort);
        EXPECT_TRUE(row->snapshot());
        if (isShort) {
            EXPECT_EQ(row->shortUnreadCount()->unreadCount(), "7");
            EXPECT_DOUBLE_EQ(row->shortUnreadCount()->frame().maxX(), DialogShortUnreadCount::kRightEdge);
        }
    }
    // With no text the badge is a circle of 22 points from x 40 to 62. Text 20 points wide moves
    // its left edge to 28; the right edge stays where it is, so the badge grows over the avatar's
    // side and never out of the column.
    EXPECT_EQ(DialogShortUnreadCount::frameForTextWidth(0), plat::Rect(40, 6, 22, 22));
    EXPECT_EQ(DialogShortUnreadCount::frameForTextWidth(20).origin.x, 28);
}

TEST_F(DialogListTest, ThePillIsACircleUpToEightPointsAndGrowsLeft) {
    // The pill is the text plus 12 points, but at least 20. Text of 8 points gives just 20, and 15
    // gives 27. The right edge stays 13 points inside the row, at 287 for a width of 300.
    for (double textWidth : {0.0, 5.0, 8.0}) {
        const plat::Rect pill = DialogTableItemView::pillRect(300, textWidth);
        EXPECT_EQ(pill.width(), 20) << textWidth;
        EXPECT_EQ(pill.maxX(), 300 - 13);
    }
    const plat::Rect wide = DialogTableItemView::pillRect(300, 15);
    EXPECT_EQ(wide.width(), 27);
    EXPECT_EQ(wide.maxX(), 287);
    EXPECT_EQ(wide.origin.y, 12);
    EXPECT_EQ(wide.height(), 20);

    // Drawn: green under the pill's centre, white left of it.
    summary("l1", "7881000002", kSecond, 5);
    auto list = screen();
    auto row = rowFor(itemAt(*list, 0), 300);
    auto image = row->snapshot();
    ASSERT_TRUE(image);
    const plat::Rect pill = DialogTableItemView::pillRect(300, itemAt(*list, 0)->unreadTextSize().width);
    // Sampled 3 points inside the right edge, in the padding beside the digit, and at y 22, the
    // middle of a pill that starts at 12 and is 20 high. The margin of 0.15 leaves room for
    // differences in how colours are rendered.
    const auto centre = image->pixelAt(int(pill.maxX() - 3), 22);
    EXPECT_GT(centre.green, centre.red + 0.15) << "no green pill";
    const auto left = image->pixelAt(int(pill.origin.x - 20), 22);
    EXPECT_GT(left.red, 0.94);
}

TEST_F(DialogListTest, AGroupRowAsksItsNameOnceAndLateAnswersReachOnlyTheirItem) {
    // A 32-character id marks a group on either side of a summary: the first conversation has it
    // as the local id, the second as the remote id. Both must ask for a group name.
    const std::string first(32, 'a'), second(32, 'b');
    summary(first, "7881000002", kSecond + 1, 0);
    summary("l2", second, kSecond, 0);
    auto list = screen();
    auto one = itemAt(*list, 0), two = itemAt(*list, 1);
    auto row = rowFor(one, 300);
    row->redrawRow();
    row->setItem(two, false);
    row->redrawRow();
    // Setting and redrawing the rows several times still gives one ask per group, in the order the
    // items were shown.
    EXPECT_EQ(directory.groupAsks, (std::vector<std::string>{first, second}));
    ASSERT_EQ(directory.pending.size(), 2u);
    // The first answer arrives while the row shows the second item.
    directory.pending[0].second(true, {{"name", "Alpha"}});
    EXPECT_EQ(one->groupName(), "Alpha");
    EXPECT_NE(row->titleTextField()->stringValue(), "Alpha");
    // A failed answer with no data gives the row the general group title, so it does not stay
    // blank or keep the name of the item shown before.
    directory.pending[1].second(false, nullptr);
    EXPECT_EQ(row->titleTextField()->stringValue(), "群聊");
    // The name is kept by the item, not by the view. Going back to the first item shows "Alpha" at
    // once, and the count of asks stays at 2.
    row->setItem(one, false);
    EXPECT_EQ(row->titleTextField()->stringValue(), "Alpha");
    EXPECT_EQ(directory.groupAsks.size(), 2u);
}

// ---- Swiping and deleting ----

plat::Event mouse(plat::EventType type, double x, int clicks) {
    plat::Event e;
    e.type = type;
    e.locationInWindow = {x, 30};
    e.clickCount = clicks;
    return e;
}

// The highlight follows the conversation on screen whichever road opened it
// (here a group made elsewhere), and a press on the row still highlighted
// from before opens that row's conversation; a press on the row of the
// conversation in front opens nothing again.
TEST_F(DialogListTest, TheHighlightFollowsTheOpenConversationAndAPressOnAnyOtherRowOpensIt) {
    summary("l1", "7881000002", kSecond + 1, 0);
    summary("l2", "7881000003", kSecond, 0);
    std::shared_ptr<TL_conversation> open;
    std::vector<std::shared_ptr<TL_conversation>> opened;
    DialogListLinks links;
    links.openDialog = [&] { return open; };
    links.isConversationInFront = [&] { return open != nullptr; };
    links.open = [&](const auto& dialog) {
        opened.push_back(dialog);
        open = dialog;
    };
    auto list = screen(links);
    auto bob = itemAt(*list, 0);
    // Pressing and releasing at one point makes a click and not a swipe. The row is built apart
    // from the list, so it must be given the table for the click to reach its selection.
    const auto press = [&](const std::shared_ptr<DialogTableItem>& item) {
        auto row = rowFor(item, 300);
        row->setTableView(list->tableView().get());
        row->controll()->mouseDown(mouse(plat::EventType::LeftMouseDown, 100, 1));
        row->controll()->mouseUp(mouse(plat::EventType::LeftMouseUp, 100, 1));
    };
    press(bob);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(list->tableView()->selectedItem(), bob);
    press(bob);
    EXPECT_EQ(opened.size(), 1u) << "bob's conversation is in front already";

    // A group opened by its creation: the conversation screen says so as it appears.
    auto group = std::make_shared<TL_conversation>();
    group->wType = kDialogGroupChat;
    group->mRemoteUUID = std::string(32, 'a');
    open = group;
    Notification::performData("ChangeDialogSelection", std::make_shared<UserInfo>(UserInfo{{"dialog", group}}));
    // The open group has no row, so nothing is highlighted. Leaving Bob's row marked would point
    // at a conversation that is no longer on screen.
    EXPECT_EQ(list->tableView()->selectedItem(), nullptr) << "the group has no row yet";
    Notification::performData(DIALOG_TO_TOP, std::make_shared<UserInfo>(UserInfo{{"dialog", group}}));
    ASSERT_EQ(itemAt(*list, 0)->dialog(), group);
    EXPECT_EQ(list->tableView()->selectedItem(), itemAt(*list, 0));
    // A rebuild from the store (a copy of every dialog) keeps the highlight on it.
    groupChat(group->mRemoteUUID, "Lunch", int32_t(kSecond + 5));
    Notification::performObject(WHATSUP_UPDATE);
    const auto highlighted = std::dynamic_pointer_cast<DialogTableItem>(list->tableView()->selectedItem());
    ASSERT_TRUE(highlighted);
    // Compared by id, because the rebuilt row holds a different dialog object from the one the
    // test made.
    EXPECT_EQ(highlighted->dialog()->mRemoteUUID, group->mRemoteUUID);

    std::shared_ptr<DialogTableItem> bobAgain;
    // The rebuild replaced the items, so the pointer taken at the start no longer belongs to a
    // row. Bob's new item is found by his id.
    for (size_t row = 0; row < list->tableView()->count(); ++row)
        if (itemAt(*list, row)->dialog()->mRemoteUUID == "7881000002") bobAgain = itemAt(*list, row);
    ASSERT_TRUE(bobAgain);
    press(bobAgain);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened.back()->mRemoteUUID, "7881000002");
    // The empty screen takes the highlight off.
    open = nullptr;
    // An empty value under "dialog" means that no conversation is open, and the list clears its
    // selection for it.
    Notification::performData("ChangeDialogSelection", std::make_shared<UserInfo>(UserInfo{{"dialog", std::any()}}));
    EXPECT_EQ(list->tableView()->selectedItem(), nullptr);
}

TEST_F(DialogListTest, ADragPastHalfTheButtonOpensLessClosesAndScrollingCloses) {
    // More rows than the list shows, so that it scrolls.
    for (int i = 0; i < 20; ++i) summary("l" + std::to_string(i), std::to_string(7881000100 + i), kSecond - i, 0);
    auto list = screen();
    auto item = itemAt(*list, 0);
    auto row = rowFor(item, 300);
    row->setTableView(list->tableView().get());
    auto& swipe = *row->controll();
    const double w = swipe.buttonView()->frame().size.width;
    ASSERT_GT(w, 36);

    swipe.mouseDown(mouse(plat::EventType::LeftMouseDown, 200, 1));
    // Stops 2 points short of half the button. With a button of 80 points this is a drag from 200
    // to 162, or 38 of the 40 needed, so letting go closes the panel again and hides the button.
    swipe.mouseDragged(mouse(plat::EventType::LeftMouseDragged, 200 - w / 2 + 2, 1));
    swipe.mouseUp(mouse(plat::EventType::LeftMouseUp, 200 - w / 2 + 2, 0));
    EXPECT_FALSE(swipe.isOpen());
    EXPECT_TRUE(swipe.buttonView()->isHidden());

    swipe.mouseDown(mouse(plat::EventType::LeftMouseDown, 200, 1));
    swipe.mouseDragged(mouse(plat::EventType::LeftMouseDragged, 250, 1));
    EXPECT_FALSE(swipe.isOpen()) << "dragged right of closed";
    // The same gesture turns round and ends 2 points past half, at 158 for a button of 80 points.
    // The distance counts from where the press began, so the detour to the right takes nothing
    // away.
    swipe.mouseDragged(mouse(plat::EventType::LeftMouseDragged, 200 - w / 2 - 2, 1));
    swipe.mouseUp(mouse(plat::EventType::LeftMouseUp, 200 - w / 2 - 2, 1));
    EXPECT_TRUE(swipe.isOpen());
    // The panel was dragged only a little over half way, yet it ends fully open, moved by the
    // whole width of the button. The table also remembers it as the one open panel.
    EXPECT_EQ(swipe.containerView()->frame().origin.x, -w);
    EXPECT_EQ(list->tableView()->swipeView(), &swipe);
    EXPECT_FALSE(swipe.buttonView()->disable());

    // The wheel scrolls the clip view: the panel closes.
    list->tableView()->scrollView()->contentView()->scrollToPoint({0, 10});
    // The list is back where it started and the panel is closed all the same: the movement closes
    // it, not the final position.
    list->tableView()->scrollView()->contentView()->scrollToPoint({0, 0});
    EXPECT_FALSE(swipe.isOpen());
    EXPECT_EQ(list->tableView()->swipeView(), nullptr);
}

TEST_F(DialogListTest, ADoubleClickOnDeleteDeletesNothingAndASingleClickDeletesTheConversation) {
    summary("l1", "7881000002", kSecond + 1, 0);
    summary("l2", "7881000003", kSecond, 0);
    store->insertMessagesTab(0, "l1", "7881000002", 0, 0, 3, (kSecond + 1) * 1000, "7881000002", kOwnId,
                             text("from bob"), std::nullopt, 200, "");
    int asked = 0;
    DialogListLinks links;
    // Confirms straight away, so a click that gets through deletes within the same call. `asked`
    // therefore counts the clicks that the button accepted.
    links.confirmDelete = [&](const auto&, std::function<void()> confirmed) {
        ++asked;
        confirmed();
    };
    auto list = screen(links);
    auto bob = itemAt(*list, 0);
    auto row = rowFor(bob, 300);
    row->setTableView(list->tableView().get());
    auto& swipe = *row->controll();
    // Opens the panel without a drag, since only the button is under test here.
    swipe.showButton();
    auto& button = *swipe.buttonView();
    button.mouseDown(mouse(plat::EventType::LeftMouseDown, 290, 2));
    button.mouseUp(mouse(plat::EventType::LeftMouseUp, 290, 2));
    EXPECT_EQ(asked, 0);
    button.setDisable(true);
    // A single click on a disabled button is ignored too. The button acts when the mouse goes up,
    // and the same event works once it is enabled again.
    button.mouseUp(mouse(plat::EventType::LeftMouseUp, 290, 1));
    EXPECT_EQ(asked, 0);
    button.setDisable(false);
    button.mouseUp(mouse(plat::EventType::LeftMouseUp, 290, 1));
    EXPECT_EQ(asked, 1);
    // Gone from the store, and the rebuilt list no longer has the row.
    auto summaries = store->getSummaryMessages().value_or(std::vector<lumMessageRecord>{});
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].remoteUuid, "7881000003");
    // Deleting a conversation removes its messages as well as its summary. The search without a
    // filter finds nothing, because Bob's message was the only one stored.
    EXPECT_EQ(store->searchMessagesTab(std::nullopt).value_or(std::vector<lumMessageRecord>{}).size(), 0u);
    ASSERT_EQ(list->tableView()->count(), 1u);
    EXPECT_EQ(itemAt(*list, 0)->dialog()->mRemoteUUID, "7881000003");
}

TEST_F(DialogListTest, TheColumnSizeIsSavedOncePerLiveResize) {
    std::vector<plat::Size> saved;
    DialogListLinks links;
    links.saveColumnSize = [&](plat::Size size) { saved.push_back(size); };
    auto list = screen(links);
    // Both size changes happen before the resize has ended, so neither is saved. When it ends, the
    // last width, 240, is saved once and the 250 in between is not.
    list->view()->setFrameSize({250, 600});
    list->view()->setFrameSize({240, 600});
    EXPECT_TRUE(saved.empty());
    list->tableView()->viewDidEndLiveResize();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].width, 240);
}

}  // namespace
