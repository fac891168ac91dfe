// Replies the windows must survive: text that is no JSON, numbers and nulls
// where texts belong, 10,000 rows, and names carrying markup.

#include <string>
#include <vector>

#include "CallCenterFixture.h"
#include "callcenter/CallCenterEntry.h"
#include "callcenter/CallCenterRecords.h"
#include "callcenter/QueueMemberModel.h"
#include "callcenter/callQueueDetail.h"
#include "callcenter/callqueueIB.h"

namespace callcentertest {
namespace {

using lumoro::callcenter::text;

// Whatever JSON kind a field holds becomes something showable: numbers are written out and texts
// pass unchanged, while null, an array, or a field asked of a non-object gives an empty string.
TEST(CallCenterRecords, ReadValuesOfWrongKindsAsPlainTexts) {
    const plat::Value record{{"queue_name", 5},      {"status", nullptr},     {"queue_id", 12.0},
                             {"record", true},       {"force_acfp", "2"},     {"desc", plat::Value::array({1})},
                             {"max_wait_time", 1.5}, {"queue_number", "<i>7</i>"}};
    EXPECT_EQ(text(record, "queue_name"), "5");
    EXPECT_EQ(text(record, "status"), "");
    // 12.0 loses its fraction, so an id held as a floating value looks like a whole one; 1.5
    // further down keeps its own.
    EXPECT_EQ(text(record, "queue_id"), "12");
    EXPECT_EQ(text(record, "desc"), "");
    EXPECT_EQ(text(record, "max_wait_time"), "1.5");
    EXPECT_EQ(text(record, "queue_number"), "<i>7</i>");
    EXPECT_EQ(lumoro::callcenter::integer(record, "queue_id"), 12);
    EXPECT_TRUE(lumoro::callcenter::isRecorded(record)) << "true reads as \"1\"";
    EXPECT_FALSE(lumoro::callcenter::isRecorded({{"record", "0"}}));
    EXPECT_FALSE(lumoro::callcenter::isRecorded(plat::Value::object()));
    // The flag counts as set with the text "2" and as unset when the field is absent.
    EXPECT_TRUE(lumoro::callcenter::forcesTransfer(record));
    EXPECT_FALSE(lumoro::callcenter::forcesTransfer(plat::Value::object()));
    EXPECT_EQ(text(plat::Value("not an object"), "x"), "");
}

// Plain isOk looks at the status alone; the second argument adds the demand for code 1, which
// arrives here as a number. isRefusal needs "failed" together with a code from the given list, so
// "4" is no refusal for a caller that lists "2" and "3".
TEST(CallCenterRecords, TheSuccessTestWantsOkAndWhereAskedCodeOne) {
    EXPECT_TRUE(lumoro::callcenter::isOk({{"status", "ok"}}));
    EXPECT_FALSE(lumoro::callcenter::isOk({{"status", "ok"}, {"code", "2"}}, true));
    EXPECT_TRUE(lumoro::callcenter::isOk({{"status", "ok"}, {"code", 1}}, true));
    EXPECT_FALSE(lumoro::callcenter::isOk(plat::Value::object()));
    EXPECT_FALSE(lumoro::callcenter::isOk(plat::Value()));
    EXPECT_TRUE(lumoro::callcenter::isRefusal({{"status", "failed"}, {"code", "3"}}, {"2", "3"}));
    EXPECT_FALSE(lumoro::callcenter::isRefusal({{"status", "failed"}, {"code", "4"}}, {"2", "3"}));
}

// Two directory users share id1 and the later one wins. Its last name is empty, so the name is
// "Second", a space, nothing, then " (S)", hence two spaces in a row. An id without a match gives
// an empty name, not the id.
TEST(CallCenterRecords, AMemberTakesTheLastMatchingDirectoryName) {
    auto first = std::make_shared<lumoro::lumDirectoryUser>();
    first->lumUserId_ = "id1";
    first->firstname = "First";
    auto second = std::make_shared<lumoro::lumDirectoryUser>();
    second->lumUserId_ = "id1";
    second->firstname = "Second";
    second->displayname = "S";
    auto member = lumoro::QueueMemberModel::fromEntry({{"lumoro_id", "id1"}, {"status", "Available"}}, {first, second});
    EXPECT_EQ(member->name, "Second  (S)");
    EXPECT_FALSE(member->mIsSubscribe);
    EXPECT_EQ(lumoro::QueueMemberModel::fromEntry({{"lumoro_id", "id9"}}, {first})->name, "");
}

class BadRepliesTest : public CallCenterTest {};

// The first reply yields one row: its first list holds a queue record, while the null list and the
// bare 5 are skipped. The 502 page still counts as a reply, which lets the test wait for it, yet
// the row must stay.
TEST_F(BadRepliesTest, AQueueListThatIsNoJsonKeepsTheListAsItWas) {
    const std::string path = "/php/CallQueueList/" + std::string(kAgent) + "/0";
    service.replySequence("GET", path,
                          {Reply::json({{"status", "ok"},
                                        {"call_queue_lists",
                                         plat::Value::array({{{"call_queue", plat::Value::array({{{"queue_name", 7}}})}},
                                                             {{"call_queue", nullptr}}, 5})}}),
                           Reply::text("<html>busy</html>", "text/html", 502)});
    auto list = lumoro::openCallQueueList(context);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->replies() == 1; }));
    ASSERT_EQ(list->tableView().numberOfRows(), 1u);
    list->getCallQueue();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->replies() == 2; }));
    EXPECT_EQ(list->tableView().numberOfRows(), 1u);
    EXPECT_EQ(text(list->mcallqueueArray().front(), "queue_name"), "7");
}

// Ids alternate between numbers and texts, and every third status is null, starting with the
// first. Entry 2 carries the number 2 and must read "2"; entry 1 has the markup status, which must
// come through unaltered.
TEST_F(BadRepliesTest, TenThousandMembersWithMarkupAndNullsShowAsPlainRows) {
    plat::Value entries = plat::Value::array();
    for (int i = 0; i < 10000; ++i)
        entries.push_back({{"lumoro_id", i % 2 ? plat::Value(std::to_string(i)) : plat::Value(i)},
                           {"status", i % 3 ? plat::Value("<script>x</script>") : plat::Value(nullptr)}});
    replyJson("POST", "GetQueueMembers", {{"status", "ok"}, {"queueMembers", entries}});
    auto detail = lumoro::OVViewController::make<lumoro::callQueueDetail>(context);
    detail->setQueueDict({{"queue_id", 3}, {"queue_name", "<b>Q</b>"}, {"record", nullptr}});
    presenter.presentModal(detail);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return detail->memberReplies() == 1; }));
    EXPECT_EQ(detail->queueMemberArray()->size(), 10000u);
    EXPECT_EQ(detail->valueOf("Queue Name"), "<b>Q</b>");
    EXPECT_EQ(detail->queueMemberArray()->at(2)->lumoro_id, "2");
    EXPECT_EQ(detail->queueMemberArray()->at(1)->status, "<script>x</script>");
    // Going to the last row makes the table show another stretch of rows. The held count must stay
    // bounded by what the view shows, not grow with the 10,000 members.
    detail->tableView().scrollRowToVisible(9999);
    EXPECT_LE(detail->heldAccounts(), 100u) << "only shown rows hold presence";
}

// An "ok" whose queueMembers is no array counts as an empty list, so the member from the first
// reply goes. The third reply cannot be parsed and leaves the list empty. memberReplies counts all
// three, which is what makes each step awaitable.
TEST_F(BadRepliesTest, AMemberReplyOfTheWrongShapeChangesNothing) {
    service.replySequence("POST", "/php/GetQueueMembers",
                          {Reply::json({{"status", "ok"}, {"queueMembers", plat::Value::array({{{"lumoro_id", "a"}}})}}),
                           Reply::json({{"status", "ok"}, {"queueMembers", "none"}}),
                           Reply::text("not json")});
    auto detail = lumoro::OVViewController::make<lumoro::callQueueDetail>(context);
    detail->setQueueDict({{"queue_id", "3"}});
    presenter.presentModal(detail);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return detail->memberReplies() == 1; }));
    EXPECT_EQ(detail->queueMemberArray()->size(), 1u);
    detail->getAllCallQueueMembers();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return detail->memberReplies() == 2; }));
    EXPECT_EQ(detail->queueMemberArray()->size(), 0u) << "an \"ok\" without a member array empties the list";
    detail->getAllCallQueueMembers();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return detail->memberReplies() == 3; }));
    EXPECT_EQ(detail->queueMemberArray()->size(), 0u);
}

}  // namespace
}  // namespace callcentertest
