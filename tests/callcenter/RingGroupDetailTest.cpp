// The ring-group list and detail: the list fills from the reply and empties
// on an empty one, a create announces itself once and fetches again; the
// detail names the strategy, gives a member the directory lacks a row of its
// own, looks members up as their rows show (the update form gets them all),
// writes a confirmed update into the shared record and keeps the window on a
// delete the service does not confirm. Members' presence: notes posted
// on a worker thread reach every row of their user with the table's texts
// and colours, reloads add no subscription, closing releases the window's
// holds, and a note while the main thread is in an engine call does not hang.

#include <string>
#include <thread>
#include <vector>

#include "CallCenterFixture.h"
#include "callcenter/CallCenterEntry.h"
#include "callcenter/addRingGroups.h"
#include "callcenter/ringGroups.h"
#include "callcenter/ringGroupsInfo.h"
#include "callcenter/ringGroupsInfoCell.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/NotificationCenter.h"
#include "telephony/TelephonyNames.h"

namespace callcentertest {
namespace {

using lumoro::LocalizedStringTable;

// The empty last name matters: a member's name is the first name, a blank and the last name, so
// "Ben" appears as "Ben " with a trailing blank in the expected rows below.
std::shared_ptr<lumoro::lumDirectoryUser> ringUser(const std::string& id, const std::string& first,
                                                   const std::string& ext) {
    auto made = std::make_shared<lumoro::lumDirectoryUser>();
    made->lumUserId_ = id;
    made->firstname = first;
    made->lastname = "";
    made->ext = ext;
    return made;
}

// Posts from a second thread and joins it, so the post call has returned before the caller goes
// on. The join also keeps the by-reference captures valid. The rows may change later than that, so
// a test still has to pump before it reads them.
void postRingNoteFromWorker(const std::string& userId, const std::string& status) {
    std::thread worker([&] {
        lumoro::NotificationCenter::defaultCenter().post(
            lumoro::ACTIVITYSTATUSNOTE, {}, lumoro::UserInfo::fromValue({{"userid", userId}, {"userstatus", status}}));
    });
    worker.join();
}

// The service's form of one group. Its id is "r1" every time, so lists built from several calls
// hold groups with equal ids. Passing a null for the members is allowed and is used where the
// members don't matter.
plat::Value oneGroup(const plat::Value& members, const std::string& strategy = "0") {
    return {{"ring_group_id", "r1"},        {"call_ring_number", "6001"},       {"call_ring_name", "Front"},
            {"call_ring_timeout", "30"},    {"call_ring_strategy", strategy},   {"members", members}};
}

std::vector<std::string> messagesShown() {
    std::vector<std::string> messages;
    for (const auto& alert : lumoro::callcenter::shownAlerts()) messages.push_back(alert->messageText());
    return messages;
}

class RingGroupDetailTest : public CallCenterTest {
protected:
    // Two users with distinct ids and extensions, so a member value such as "1002" or "u2" can
    // lead to Ben by either route.
    RingGroupDetailTest() { users = {ringUser("u1", "Ann", "1001"), ringUser("u2", "Ben", "1002")}; }
    void replyGroups(const plat::Value& groups) {
        replyJson("GET", "RingGroupList/" + std::string(kAgent) + "/0", {{"status", "ok"}, {"ring_groups", groups}});
    }
    size_t listFetches() { return requestsTo("GET", "RingGroupList/" + std::string(kAgent) + "/0"); }
    // Waits on the list's reply counter rather than on its rows, so it also works for a reply that
    // brings no groups. The reply has to be registered before this call, because opening the list
    // already fetches.
    std::shared_ptr<lumoro::ringGroups> openList(int replies = 1) {
        auto list = lumoro::openRingGroups(context);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return list->replies() >= replies; }));
        return list;
    }
    // Opens a detail without a list or a service reply. The model is set before the window is
    // presented, so that it is in place when the window first shows its rows.
    std::shared_ptr<lumoro::ringGroupsInfo> openDetail(const plat::Value& group) {
        auto detail = lumoro::OVViewController::make<lumoro::ringGroupsInfo>(context);
        detail->setMRingGroupModel(lumoro::ringGroupModel::fromDictionary(group));
        presenter.presentModal(detail);
        return detail;
    }
    // Pumps until the table has built a cell for the row. It returns null when the wait runs out
    // or the view is of another type, so callers assert the pointer before using it.
    lumoro::ringGroupsInfoCell* rowOf(lumoro::ringGroupsInfo& detail, size_t row) {
        lumoro::ringGroupsInfoCell* cell = nullptr;
        testsupport::pumpUntil([&] {
            cell = dynamic_cast<lumoro::ringGroupsInfoCell*>(detail.tableView().viewAtRow(row));
            return cell != nullptr;
        });
        return cell;
    }
};

TEST_F(RingGroupDetailTest, TheStrategyReadsOrderRingOnlyForOne) {
    // The second text is the key to be looked up, not the shown label. "2" and the empty value
    // stand for values outside the known pair, and both have to read the same as "0".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"1", "Order Ring"}, {"0", "All Ring"}, {"2", "All Ring"}, {"", "All Ring"}};
    for (const auto& [value, key] : cases) {
        SCOPED_TRACE(value);
        auto detail = openDetail(oneGroup(plat::Value::array(), value));
        EXPECT_EQ(detail->valueOf("Ring Strategy"), LocalizedStringTable::lookup(key));
        // Closes this window before the next value opens its own.
        detail->doOK();
    }
}

TEST_F(RingGroupDetailTest, AMemberTheDirectoryLacksGetsARowNamedByItsValue) {
    // Three ways to name a member in one list: an extension as text, a bare JSON number that is in
    // nobody's record, and a user id.
    auto detail = openDetail(oneGroup(plat::Value::array({"1002", 5555, "u1"})));
    EXPECT_EQ(detail->valueOf("Ring Group Name"), "Front");
    EXPECT_EQ(detail->valueOf("Ring Group Number"), "6001");
    EXPECT_EQ(detail->valueOf("Ring TimeOut"), "30");
    ASSERT_EQ(detail->mMemberArr().size(), 3u);
    EXPECT_EQ(detail->mMemberArr()[0], (lumoro::RingGroupMember{"Ben ", "1002", "u2"}));
    // With no user found, the value itself becomes name, extension and id. The number 5555 has
    // turned into text, and the name keeps the trailing blank that a user without a last name
    // would have.
    EXPECT_EQ(detail->mMemberArr()[1], (lumoro::RingGroupMember{"5555 ", "5555", "5555"}));
    EXPECT_EQ(detail->mMemberArr()[2], (lumoro::RingGroupMember{"Ann ", "1001", "u1"})) << "a user id is understood too";
    auto* row = rowOf(*detail, 1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name()->stringValue(), "5555 ");
    EXPECT_EQ(row->number()->stringValue(), LocalizedStringTable::lookup("Ext") + ":5555");
}

TEST_F(RingGroupDetailTest, OpeningLooksUpTheMembersInSightAndTheUpdateFormGetsEveryMember) {
    size_t lookups = 0;
    // Replaces the context's lookup with one that counts its calls and finds a user by extension
    // or by id. It has to be in place before the detail opens, since opening already looks up the
    // rows in sight.
    context.userInfo = [&](const std::string& key) -> std::shared_ptr<lumoro::lumDirectoryUser> {
        ++lookups;
        for (const auto& user : users)
            if (user->ext == key || user->lumUserId() == key) return user;
        return nullptr;
    };
    plat::Value members = plat::Value::array();
    // Odd positions name Ann by extension, even ones Ben by id. The values repeat, so the counts
    // below are per row: a second "1001" costs another lookup.
    for (int i = 0; i < 1000; ++i) members.push_back(i % 2 ? "1001" : "u2");
    auto detail = openDetail(oneGroup(members));
    ASSERT_TRUE(rowOf(*detail, 0));
    const size_t shown = detail->tableView().shownRowCount();
    EXPECT_LT(shown, 100u);
    EXPECT_EQ(lookups, shown) << "one lookup per row in sight";
    // Row 999 is far outside the first view, so its member is resolved on scrolling. 999 is odd,
    // hence Ann.
    detail->tableView().scrollRowToVisible(999);
    auto* last = rowOf(*detail, 999);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->name()->stringValue(), "Ann ");
    // Opening the update form is what resolves the members that were never scrolled into view,
    // since the form takes the whole list with names, extensions and ids.
    detail->updata();
    auto form = presenter.newest<lumoro::addRingGroups>();
    ASSERT_TRUE(form);
    ASSERT_EQ(form->membersArray().size(), 1000u);
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_EQ(form->membersArray()[i], i % 2 ? (lumoro::RingGroupMember{"Ann ", "1001", "u1"})
                                                 : (lumoro::RingGroupMember{"Ben ", "1002", "u2"}))
            << i;
    // Rows resolved earlier, at the top and around row 999, are not asked for again: those lookups
    // plus the ones made for the form come to exactly one per member.
    EXPECT_EQ(lookups, 1000u) << "a member looked up once";
}

TEST_F(RingGroupDetailTest, AConfirmedUpdateIsWrittenIntoTheSharedRecordAndTheListFetchesAgain) {
    replyGroups(plat::Value::array({oneGroup(plat::Value::array({"1001"}))}));
    replyJson("POST", "UpdateRingGroup", {{"status", "ok"}, {"code", "1"}});
    auto list = openList();
    ASSERT_EQ(list->tableView().numberOfRows(), 1u);
    list->tableView().selectRow(0);
    auto detail = presenter.newest<lumoro::ringGroupsInfo>();
    ASSERT_TRUE(detail);
    // Comparing the two shared pointers compares addresses, so this proves one object and not
    // merely equal contents. The update below therefore reaches the list's record too.
    EXPECT_EQ(detail->mRingGroupModel(), list->mRingGroupArray().front()) << "one record, shared";

    detail->updata();
    auto form = presenter.newest<lumoro::addRingGroups>();
    ASSERT_TRUE(form);
    form->groupNameText()->setStringValue("Back office");
    // The record starts with strategy "0", so a single press moves it to Order Ring, which is
    // stored as "1".
    form->strategyBtnClick();
    // Hands the form one more member, as the picker would. It joins the existing "1001" instead of
    // replacing it, which gives "1001", "1002" in the record.
    form->updateMember({{"Ben ", "1002", "u2"}});
    form->doSave();
    // The form closes once the reply confirms the update, and by then the record and the detail's
    // texts have been rewritten, so they can be read without a further wait.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return form->isClosed(); }));
    const auto& record = *detail->mRingGroupModel();
    EXPECT_EQ(record.call_ring_name, "Back office");
    EXPECT_EQ(record.call_ring_strategy, "1");
    EXPECT_EQ(record.members, (std::vector<std::string>{"1001", "1002"}));
    EXPECT_EQ(detail->valueOf("Ring Group Name"), "Back office");
    EXPECT_EQ(detail->valueOf("Ring Strategy"), LocalizedStringTable::lookup("Order Ring"));
    EXPECT_EQ(detail->tableView().numberOfRows(), 2u);
    EXPECT_EQ(messagesShown(), std::vector<std::string>{LocalizedStringTable::lookup("Update successfully")});
    // The first fetch came from opening the list; the confirmed update causes the second. It
    // arrives later, hence the pump.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return listFetches() == 2; }));
}

TEST_F(RingGroupDetailTest, OnlyADeleteAnsweredOkAndOneClosesTheWindow) {
    replyGroups(plat::Value::array({oneGroup(plat::Value::array())}));
    // Answers are used up in this order: "ok" with a wrong code, a refusal, a body that is no
    // JSON, and last the one pair that counts as a confirmed delete. Status and code must both
    // fit.
    service.replySequence("POST", "/php/DeleteRingGroup",
                          {Reply::json({{"status", "ok"}, {"code", "2"}}), Reply::json({{"status", "failed"}, {"code", "3"}}),
                           Reply::text("no"), Reply::json({{"status", "ok"}, {"code", "1"}})});
    auto list = openList();
    list->tableView().selectRow(0);
    auto detail = presenter.newest<lumoro::ringGroupsInfo>();
    ASSERT_TRUE(detail);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        detail->deleteGroup();
        // The reply counter rises for the unreadable body as well, so the test can tell "answered
        // and kept open" from "not answered yet".
        ASSERT_TRUE(testsupport::pumpUntil([&] { return detail->deleteReplies() == attempt; }));
        EXPECT_FALSE(detail->isClosed());
    }
    // None of the three unconfirmed deletes raises an alert or makes the list fetch again.
    EXPECT_TRUE(messagesShown().empty());
    EXPECT_EQ(listFetches(), 1u);
    const auto request = service.requestsTo("POST", "/php/DeleteRingGroup").front();
    EXPECT_EQ(request.field("ring_group_id"), "r1");
    detail->deleteGroup();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return detail->isClosed(); }));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return listFetches() == 2; }));
}

TEST_F(RingGroupDetailTest, AnEmptyListReplyEmptiesTheListAndAFailedOneKeepsIt) {
    const std::string path = "/php/RingGroupList/" + std::string(kAgent) + "/0";
    // The first reply fills two rows, the second is refused and the third is a valid empty list.
    // The refusal comes while rows are present, so keeping them can be told apart from having
    // none.
    service.replySequence("GET", path,
                          {Reply::json({{"status", "ok"},
                                        {"ring_groups", plat::Value::array({oneGroup(nullptr), oneGroup(nullptr)})}}),
                           Reply::json({{"status", "failed"}}),
                           Reply::json({{"status", "ok"}, {"ring_groups", plat::Value::array()}})});
    auto list = openList();
    EXPECT_EQ(list->tableView().numberOfRows(), 2u);
    list->getRingGroupAllInfo();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->replies() == 2; }));
    EXPECT_EQ(list->tableView().numberOfRows(), 2u);
    list->getRingGroupAllInfo();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->replies() == 3; }));
    EXPECT_EQ(list->tableView().numberOfRows(), 0u);
    // Row -1 means no selection, which a click beside the rows can produce, and must not be used
    // as an index into the now empty list.
    list->tableView().selectRow(-1);
    EXPECT_FALSE(presenter.newest<lumoro::ringGroupsInfo>()) << "no row: nothing opens";
}

TEST_F(RingGroupDetailTest, ACreateShowsCreateSuccessfullyOnceAndFetchesAgain) {
    replyGroups(plat::Value::array());
    replyJson("POST", "CreateRingGroup", {{"status", "ok"}, {"code", "1"}});
    auto list = openList();
    list->add();
    auto form = presenter.newest<lumoro::addRingGroups>();
    ASSERT_TRUE(form);
    form->groupNameText()->setStringValue("Sales");
    form->doSave();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return form->isClosed(); }));
    // Comparing with a list of exactly one message also rules out a second alert, for example one
    // from the form and one from the list.
    EXPECT_EQ(messagesShown(), std::vector<std::string>{LocalizedStringTable::lookup("Create successfully")});
    EXPECT_TRUE(lumoro::callcenter::shownAlerts().front()->informativeText().empty());
    EXPECT_TRUE(testsupport::pumpUntil([&] { return listFetches() == 2; }));
}

TEST_F(RingGroupDetailTest, NotesFromAWorkerReachEveryRowOfTheirUserInTheTablesColours) {
    // "1001" and "u1" both lead to Ann, so she has two rows, and a note about her has to reach
    // both.
    auto detail = openDetail(oneGroup(plat::Value::array({"1001", "u1", "1002"})));
    auto* first = rowOf(*detail, 0);
    auto* second = rowOf(*detail, 1);
    auto* ben = rowOf(*detail, 2);
    ASSERT_TRUE(first && second && ben);
    EXPECT_TRUE(first->activityStatus()->stringValue().empty()) << "empty until a note";
    postRingNoteFromWorker("u1", "Talking");
    postRingNoteFromWorker("u2", "Away");
    // Ben's note is posted after Ann's, and each post is joined, so once his row has a text Ann's
    // rows are expected to have theirs too.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !ben->activityStatus()->stringValue().empty(); }));
    for (auto* row : {first, second}) {
        EXPECT_EQ(row->activityStatus()->stringValue(), LocalizedStringTable::lookup("[On the Phone]"));
        EXPECT_EQ(row->activityStatus()->textColor(), plat::Color::rgb255(247, 131, 38));
    }
    // The expected text is written out here, not looked up: for "Away" the row shows the status
    // itself in brackets.
    EXPECT_EQ(ben->activityStatus()->stringValue(), "[Away]");
    EXPECT_EQ(ben->activityStatus()->textColor(), plat::Color::rgb255(247, 131, 38));
    postRingNoteFromWorker("u1", "lumoro_status_offline");
    postRingNoteFromWorker("u2", "Online");
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return ben->activityStatus()->stringValue() == LocalizedStringTable::lookup("[Online]");
    }));
    // Going offline empties the text instead of showing an offline label, and the colour changes
    // as well: the row doesn't keep the one from the earlier call.
    EXPECT_EQ(first->activityStatus()->stringValue(), "");
    EXPECT_EQ(second->activityStatus()->textColor(), plat::Color::rgb255(202, 48, 40));
}

TEST_F(RingGroupDetailTest, ReloadsAddNoSubscriptionAndClosingReleasesTheWindowsHolds) {
    auto detail = openDetail(oneGroup(plat::Value::array({"1001", "u1", "1002"})));
    ASSERT_TRUE(rowOf(*detail, 2));
    // Three rows but two users. Subscriptions follow the accounts, so Ann's second row adds none.
    EXPECT_EQ(subscriptions(), 2u) << "one per account, not one per row";
    // A reload may build the cells anew, so the row is fetched again rather than reusing an old
    // pointer. It must be observing again while the count stays at two.
    detail->tableView().reloadData();
    auto* again = rowOf(*detail, 0);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isObserving());
    EXPECT_EQ(subscriptions(), 2u);
    EXPECT_EQ(holders.holders("u1"), 1u);
    // A second window on Ben alone gives him two holding windows and leaves Ann with one. Closing
    // the first therefore ends Ann's subscription, and Ben's ends when the second closes too.
    auto other = openDetail(oneGroup(plat::Value::array({"1002"})));
    ASSERT_TRUE(rowOf(*other, 0));
    detail->doOK();
    EXPECT_EQ(unsubscriptions(), std::vector<std::string>{"u1"}) << "Ben is still shown by the other window";
    other->doOK();
    EXPECT_EQ(unsubscriptions().size(), 2u);
}

TEST_F(RingGroupDetailTest, ANoteWhileTheMainThreadIsInsideAnEngineCallDoesNotHang) {
    // While the detail takes its hold on Ben, this hook posts a note about Ann from a worker and
    // waits for that thread to end. A post that waited for the main thread, or for a lock the main
    // thread has at this moment, would never return.
    context.holdPresence = [this](const std::string& id) {
        if (id == "u2") postRingNoteFromWorker("u1", "Calling");
        return holders.hold(id);
    };
    auto detail = openDetail(oneGroup(plat::Value::array({"1001", "1002"})));
    auto* ann = rowOf(*detail, 0);
    ASSERT_TRUE(ann && rowOf(*detail, 1));
    // Not hanging is half of it: the note that arrived during the call must not be lost either, so
    // Ann's row has to show it once the main thread runs on.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return ann->activityStatus()->stringValue() == LocalizedStringTable::lookup("[On the Phone]");
    }));
}

TEST_F(RingGroupDetailTest, ThousandsOfGroupsAndMembersWithMarkupAndNullsShowAsPlainText) {
    plat::Value members = plat::Value::array();
    // Multiples of three are JSON numbers and the rest are strings with markup, so both kinds are
    // mixed in one list. A null follows as the last entry.
    for (int i = 0; i < 10000; ++i) members.push_back(i % 3 ? plat::Value("<b>" + std::to_string(i) + "</b>") : plat::Value(i));
    members.push_back(nullptr);
    plat::Value groups = plat::Value::array();
    // Even groups have a null name and odd ones a name with markup. The ids and numbers are JSON
    // numbers, and from the second group on the members are a text instead of an array.
    for (int i = 0; i < 10000; ++i)
        groups.push_back({{"ring_group_id", i}, {"call_ring_name", i % 2 ? plat::Value("<i>G</i>") : plat::Value(nullptr)},
                          {"call_ring_number", 6000 + i}, {"members", i == 0 ? members : plat::Value("none")}});
    groups.push_back("not a group");
    replyGroups(groups);
    auto list = openList();
    // The trailing string in the array is no group and is dropped, which leaves 10000 of the 10001
    // entries.
    ASSERT_EQ(list->mRingGroupArray().size(), 10000u);
    EXPECT_EQ(list->mRingGroupArray()[1]->call_ring_name, "<i>G</i>");
    EXPECT_EQ(list->mRingGroupArray()[0]->call_ring_name, "");
    EXPECT_EQ(list->mRingGroupArray()[2]->call_ring_number, "6002");
    EXPECT_TRUE(list->mRingGroupArray()[1]->members.empty());
    list->tableView().selectRow(0);
    auto detail = presenter.newest<lumoro::ringGroupsInfo>();
    ASSERT_TRUE(detail);
    // The null member is kept as an entry, unlike the stray string among the groups: 10000 plus
    // one.
    ASSERT_EQ(detail->mMemberArr().size(), 10001u);
    EXPECT_EQ(detail->mMemberArr()[1].name, "<b>1</b> ");
    detail->tableView().scrollRowToVisible(9999);
    // The scroll has shown rows from both ends of the list. Rows that left the view must have
    // given up their holds, or the number would grow with every scroll.
    EXPECT_LE(detail->heldAccounts(), 100u) << "only shown rows hold presence";
}

TEST_F(RingGroupDetailTest, AListReplyThatIsNoJsonChangesNothing) {
    // Covers a server error with an HTML body and then a reply that is "ok" but has a number where
    // the groups should be. The first one leaves the single row alone, the second clears it.
    service.replySequence("GET", "/php/RingGroupList/" + std::string(kAgent) + "/0",
                          {Reply::json({{"status", "ok"}, {"ring_groups", plat::Value::array({oneGroup(nullptr)})}}),
                           Reply::text("<html>busy</html>", "text/html", 502), Reply::json({{"status", "ok"}, {"ring_groups", 5}})});
    auto list = openList();
    list->getRingGroupAllInfo();
    // The reply counter also counts the answer that can't be read, which makes it possible to wait
    // for something that changes nothing on screen.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->replies() == 2; }));
    EXPECT_EQ(list->tableView().numberOfRows(), 1u);
    list->getRingGroupAllInfo();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->replies() == 3; }));
    EXPECT_EQ(list->tableView().numberOfRows(), 0u) << "\"ok\" without an array is an empty list";
}

}  // namespace
}  // namespace callcentertest
