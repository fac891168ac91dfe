// Queue members: the picker's id list in directory order, removal at once
// with "-", a refused removal, two quick removals, and the detail's reload
// when the removal page closes with OK.

#include <string>
#include <vector>

#include "CallCenterFixture.h"
#include "callcenter/CallCenterActionMenu.h"
#include "callcenter/CallCenterRecords.h"
#include "callcenter/addCallQueueMember.h"
#include "callcenter/callQueueDetail.h"
#include "callcenter/manageCallQueueMembers.h"

namespace callcentertest {
namespace {

class MembersTest : public CallCenterTest {
protected:
    // The vector's order is the directory order the picker's id list is checked against.
    MembersTest() { users = {user("id1", "Ann"), user("id2", "Ben"), user("id3", "Cy")}; }
    std::shared_ptr<lumoro::addCallQueueMember> openPicker() {
        auto picker = lumoro::OVViewController::make<lumoro::addCallQueueMember>(context);
        picker->setQueueId("12");
        picker->setCallback([this](int value) { pickerReports.push_back(value); });
        presenter.presentModal(picker);
        return picker;
    }
    lumoro::QueueMemberList members(std::vector<std::string> ids) {
        lumoro::QueueMemberList list;
        for (const auto& id : ids) list.push_back(lumoro::QueueMemberModel::fromEntry({{"lumoro_id", id}}, users));
        return list;
    }
    // The page gets the caller's own list, not a copy, so a test sees removals directly in the
    // list it passed.
    std::shared_ptr<lumoro::manageCallQueueMembers> openRemoval(std::shared_ptr<lumoro::QueueMemberList> list) {
        auto page = lumoro::OVViewController::make<lumoro::manageCallQueueMembers>(context);
        page->setMembersArray(list);
        page->setCallQueueId("12");
        page->setCallQueueName("Returns");
        presenter.presentSheet(page, nullptr);
        return page;
    }
    std::vector<int> pickerReports;
};

TEST_F(MembersTest, MarkingTheThirdThenTheFirstUserSendsBothInDirectoryOrder) {
    replyJson("POST", "AddMembersToCallQueue", {{"status", "ok"}});
    auto picker = openPicker();
    ASSERT_EQ(picker->userArray().size(), 3u);
    picker->tableView().selectRow(2);
    // A second selection adds a mark instead of replacing the first. Rows are marked 2 then 0, yet
    // the ids go out as "id1,id3", by directory place and not by click order.
    picker->tableView().selectRow(0);
    picker->tableView().selectRow(0);  // the row already selected: no change
    EXPECT_TRUE(users[0]->isSelect);
    picker->doOk();
    const auto request = waitFor("POST", "AddMembersToCallQueue");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("add_lumoro_ids"), "id1,id3");
    EXPECT_EQ(request->field("queue_id"), "12");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return picker->isClosed(); }));
    EXPECT_EQ(pickerReports, std::vector<int>{1});
    EXPECT_TRUE(users[0]->isSelect && users[2]->isSelect) << "the marks stay with the directory users";
}

// Without a mark, OK just closes the picker. The count of one request after both pickers shows
// that the first sent nothing. A "failed" answer also closes the picker, but without calling back.
TEST_F(MembersTest, OneMarkSendsOneIdWithoutACommaAndNoMarkSendsNothing) {
    replyJson("POST", "AddMembersToCallQueue", {{"status", "failed"}});
    auto empty = openPicker();
    empty->doOk();
    EXPECT_TRUE(empty->isClosed());
    auto picker = openPicker();
    picker->tableView().selectRow(1);
    picker->doOk();
    const auto request = waitFor("POST", "AddMembersToCallQueue");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->field("add_lumoro_ids"), "id2");
    EXPECT_EQ(requestsTo("POST", "AddMembersToCallQueue"), 1u);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return picker->isClosed(); }));
    EXPECT_TRUE(pickerReports.empty()) << "a refusal reports nothing";
}

// Here "ok" alone is not enough: code "0" means the member was not removed, so both rows must
// remain. The id travels in add_lumoro_ids on removal too.
TEST_F(MembersTest, MinusRemovesAtOnceAndCodeZeroKeepsTheRow) {
    replyJson("POST", "DeleteMembersToCallQueue", {{"status", "ok"}, {"code", "0"}});
    auto list = std::make_shared<lumoro::QueueMemberList>(members({"id1", "id2"}));
    auto page = openRemoval(list);
    EXPECT_EQ(page->tableView().numberOfRows(), 2u);
    page->clickButton(0);
    const auto request = waitFor("POST", "DeleteMembersToCallQueue");
    ASSERT_TRUE(request);
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(fieldsOf(*request), (Pairs{{"lumoro_id", kAgent}, {"queue_id", "12"}, {"add_lumoro_ids", "id1"}}));
    // A list that must not change gives no event to wait for, so settle provides the time in which
    // a wrong removal could show.
    settle();
    EXPECT_EQ(list->size(), 2u);
}

// The gate holds both answers until both requests are out, so the second click still finds id2 at
// row 1. Once id1 is removed, id2 moves to row 0 and id3 to row 1; removing by the remembered row
// would then take id3. Each answer must therefore find its member by something other than the
// clicked row.
TEST_F(MembersTest, TwoQuickRemovalsRemoveExactlyThoseTwo) {
    testsupport::ReplyGate gate;
    Reply held = Reply::json({{"status", "ok"}, {"code", "1"}});
    held.gate = gate.gate();
    service.reply("POST", "/php/DeleteMembersToCallQueue", held);
    auto list = std::make_shared<lumoro::QueueMemberList>(members({"id1", "id2", "id3"}));
    auto page = openRemoval(list);
    page->clickButton(0);
    page->clickButton(1);
    ASSERT_TRUE(waitFor("POST", "DeleteMembersToCallQueue", 2));
    gate.open();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->size() == 1; }));
    EXPECT_EQ(list->front()->lumoro_id, "id3");
    EXPECT_EQ(page->tableView().numberOfRows(), 1u);
}

TEST_F(MembersTest, ClosingWithOkReloadsTheDetailsMembersFromTheService) {
    replyJson("POST", "GetQueueMembers",
              {{"status", "ok"}, {"queueMembers", plat::Value::array({{{"lumoro_id", "id1"}, {"status", "Available"}}})}});
    auto detail = lumoro::OVViewController::make<lumoro::callQueueDetail>(context);
    detail->setQueueDict({{"queue_id", "12"}, {"queue_name", "Returns"}});
    presenter.presentModal(detail);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return detail->memberReplies() == 1; }));
    // The trailing space comes from joining the first name with an empty last name.
    EXPECT_EQ(detail->queueMemberArray()->front()->name, "Ann ");
    // Entry 2 of the action menu opens the removal page.
    detail->actionMenu().choose(2);
    auto page = presenter.newest<lumoro::manageCallQueueMembers>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->membersArray(), detail->queueMemberArray()) << "the page works on the detail's own list";
    // Nothing was removed before OK, so the second member request comes from the closing alone.
    page->doOk();
    EXPECT_TRUE(page->isClosed());
    ASSERT_TRUE(testsupport::pumpUntil([&] { return detail->memberReplies() == 2; }));
    EXPECT_EQ(requestsTo("POST", "GetQueueMembers"), 2u);
}

}  // namespace
}  // namespace callcentertest
