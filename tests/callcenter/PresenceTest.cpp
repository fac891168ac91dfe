// Members' presence in the queue detail: notes posted from a worker thread
// reach the rows through the main queue with the right texts and colours;
// a reloaded table still follows presence without a second subscription;
// closing one detail releases only its own holds; and a note that arrives
// while the main thread waits inside an engine call does not hang.

#include <string>
#include <thread>
#include <vector>

#include "CallCenterFixture.h"
#include "callcenter/CallCenterRecords.h"
#include "callcenter/callQueueDetail.h"
#include "callcenter/callQueueDetailCell.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/NotificationCenter.h"
#include "telephony/TelephonyNames.h"

namespace callcentertest {
namespace {

using lumoro::LocalizedStringTable;

void postNoteFromWorker(const std::string& userId, const std::string& status) {
    std::thread worker([&] {
        lumoro::NotificationCenter::defaultCenter().post(
            lumoro::ACTIVITYSTATUSNOTE, {}, lumoro::UserInfo::fromValue({{"userid", userId}, {"userstatus", status}}));
    });
    worker.join();
}

plat::Value membersReply(std::vector<std::string> ids) {
    plat::Value entries = plat::Value::array();
    for (const auto& id : ids) entries.push_back({{"lumoro_id", id}, {"status", "Available"}, {"member_id", "m" + id}});
    return {{"status", "ok"}, {"queueMembers", entries}};
}

class PresenceTest : public CallCenterTest {
protected:
    PresenceTest() { users = {user("id1", "Ann"), user("id2", "Ben"), user("id3", "Cy")}; }
    std::shared_ptr<lumoro::callQueueDetail> openDetail(const std::string& queueId, int replies = 1) {
        auto detail = lumoro::OVViewController::make<lumoro::callQueueDetail>(context);
        detail->setQueueDict({{"queue_id", queueId}, {"queue_name", "Q" + queueId}});
        presenter.presentModal(detail);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return detail->memberReplies() >= replies; }));
        return detail;
    }
    // The row the table shows for `row`, once it shows one.
    lumoro::callQueueDetailCell* cellAt(lumoro::callQueueDetail& detail, size_t row) {
        lumoro::callQueueDetailCell* cell = nullptr;
        testsupport::pumpUntil([&] {
            cell = dynamic_cast<lumoro::callQueueDetailCell*>(detail.tableView().viewAtRow(row));
            return cell != nullptr;
        });
        return cell;
    }
};

TEST_F(PresenceTest, NotesFromAWorkerThreadShowTheirTextsAndColours) {
    replyJson("POST", "GetQueueMembers", membersReply({"id1", "id2", "id3"}));
    auto detail = openDetail("12");
    auto* ann = cellAt(*detail, 0);
    auto* ben = cellAt(*detail, 1);
    auto* cy = cellAt(*detail, 2);
    ASSERT_TRUE(ann && ben && cy);
    EXPECT_EQ(ann->name()->stringValue(), "Ann ");
    EXPECT_EQ(ann->lumoroId()->stringValue(), "id1");

    postNoteFromWorker("id1", "Ringing");
    postNoteFromWorker("id2", "Available");
    postNoteFromWorker("id3", "Talking to a customer");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !cy->activityStatus()->stringValue().empty(); }));
    EXPECT_EQ(ann->activityStatus()->stringValue(), LocalizedStringTable::lookup("[On the Phone]"));
    EXPECT_EQ(ann->activityStatus()->textColor(), plat::Color::rgb255(247, 131, 38));
    EXPECT_EQ(ben->activityStatus()->stringValue(), LocalizedStringTable::lookup("[Available]"));
    EXPECT_EQ(ben->activityStatus()->textColor(), plat::Color::rgb255(99, 195, 42));

    postNoteFromWorker("id2", "lumoro_status_offline");
    postNoteFromWorker("ID1", "Available");  // another account by case
    postNoteFromWorker("id3", "Away");       // the last note: the others are in by then
    ASSERT_TRUE(testsupport::pumpUntil([&] { return cy->activityStatus()->stringValue() == "[Away]"; }));
    EXPECT_EQ(ben->activityStatus()->stringValue(), "");
    EXPECT_EQ(ann->activityStatus()->stringValue(), LocalizedStringTable::lookup("[On the Phone]"));
}

TEST_F(PresenceTest, AReloadedTableStillFollowsPresenceAndAddsNoSubscription) {
    replyJson("POST", "GetQueueMembers", membersReply({"id1", "id2"}));
    auto detail = openDetail("12");
    ASSERT_TRUE(cellAt(*detail, 1));
    EXPECT_EQ(subscriptions(), 2u);
    detail->getAllCallQueueMembers();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return detail->memberReplies() == 2; }));
    auto* ben = cellAt(*detail, 1);
    ASSERT_TRUE(ben);
    EXPECT_TRUE(ben->isObserving()) << "a row for a member already held observes too";
    EXPECT_EQ(subscriptions(), 2u);
    EXPECT_EQ(holders.holders("id2"), 1u);
    postNoteFromWorker("id2", "Online");
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return ben->activityStatus()->stringValue() == LocalizedStringTable::lookup("[Online]");
    }));
}

TEST_F(PresenceTest, ClosingADetailReleasesOnlyItsOwnHolds) {
    service.handle("POST", "/php/GetQueueMembers", [](const testsupport::RecordedRequest& request) {
        return Reply::json(request.field("queue_id") == "1" ? membersReply({"id1", "id2"}) : membersReply({"id2", "id3"}));
    });
    auto first = openDetail("1");
    auto second = openDetail("2");
    ASSERT_TRUE(cellAt(*first, 1) && cellAt(*second, 1));
    EXPECT_EQ(holders.holders("id2"), 2u);
    EXPECT_EQ(subscriptions(), 3u) << "one subscription per account";
    first->doback();
    EXPECT_EQ(unsubscriptions(), std::vector<std::string>{"id1"});
    EXPECT_EQ(holders.holders("id2"), 1u);
    EXPECT_TRUE(holders.isSubscribed("id2"));
    second->doback();
    EXPECT_EQ(unsubscriptions().size(), 3u);
}

TEST_F(PresenceTest, ANoteWhileTheMainThreadIsInsideAnEngineCallDoesNotHang) {
    // Subscribing Ben returns only after the engine's thread has delivered a
    // note for Ann, whose row already observes.
    context.holdPresence = [this](const std::string& id) {
        if (id == "id2") postNoteFromWorker("id1", "Calling");
        return holders.hold(id);
    };
    replyJson("POST", "GetQueueMembers", membersReply({"id1", "id2"}));
    auto detail = openDetail("12");
    auto* ann = cellAt(*detail, 0);
    ASSERT_TRUE(ann && cellAt(*detail, 1));
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return ann->activityStatus()->stringValue() == LocalizedStringTable::lookup("[On the Phone]");
    }));
}

TEST_F(PresenceTest, AMemberWithoutAnAccountIdIsNeverHeld) {
    replyJson("POST", "GetQueueMembers", {{"status", "ok"}, {"queueMembers", plat::Value::array({{{"status", "x"}}})}});
    auto detail = openDetail("12");
    auto* row = cellAt(*detail, 0);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isObserving());
    EXPECT_EQ(subscriptions(), 0u);
    EXPECT_EQ(detail->heldAccounts(), 0u);
}

TEST(ActivityLook, FollowsTheTableInOrder) {
    struct Case {
        std::string status, key;
        int r, g, b;
    };
    const std::vector<Case> cases{{"lumoro_status_available", "[Available]", 99, 195, 42},
                                  {"Available", "[Available]", 99, 195, 42},
                                  {"lumoro_status_dnd", "[Do Not Disturb]", 202, 48, 40},
                                  {"Online", "[Online]", 99, 195, 42},
                                  {"Ringing", "[On the Phone]", 247, 131, 38},
                                  {"Call", "[On the Phone]", 247, 131, 38},
                                  {"Talk", "[On the Phone]", 247, 131, 38},
                                  {"Busy", "", 247, 131, 38}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const auto look = lumoro::callcenter::activityLookOf(c.status);
        if (!c.key.empty()) EXPECT_EQ(look.text, LocalizedStringTable::lookup(c.key));
        EXPECT_EQ(std::vector<int>({look.red, look.green, look.blue}), std::vector<int>({c.r, c.g, c.b}));
    }
    EXPECT_EQ(lumoro::callcenter::activityLookOf("lumoro_status_offline").text, "");
    EXPECT_EQ(lumoro::callcenter::activityLookOf("Not Talking").text, "[Not Talking]") << "only the start counts";
}

}  // namespace
}  // namespace callcentertest
