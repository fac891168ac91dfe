// The agent's queue list and the queue-status window against the loopback
// service: rows in reply order after every reload, the status labels, the
// two requests a save sends at once, the transfer request's failure alerts
// (also after the window has gone), the transfer box without a transfer
// phone, and Cancel.

#include <string>
#include <vector>

#include "CallCenterFixture.h"
#include "callcenter/CallCenterEntry.h"
#include "callcenter/CallCenterRecords.h"
#include "callcenter/callQueueStatus.h"
#include "callcenter/callqueueIB.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/ui/TextField.h"

namespace callcentertest {
namespace {

using lumoro::LocalizedStringTable;

plat::Value queue(const std::string& id, const std::string& name, const std::string& status,
                  const std::string& forceAcfp = "0") {
    return {{"queue_id", id}, {"queue_name", name}, {"status", status}, {"force_acfp", forceAcfp}};
}

plat::Value projects(std::vector<std::vector<plat::Value>> lists) {
    plat::Value out = plat::Value::array();
    for (auto& queues : lists) out.push_back({{"project_id", "p"}, {"call_queue", plat::Value(queues)}});
    return {{"status", "ok"}, {"call_queue_lists", out}};
}

// The name and status texts of a row's view.
std::pair<std::string, std::string> rowTexts(const plat::ViewPtr& row) {
    auto name = std::dynamic_pointer_cast<plat::TextField>(row->subviews().at(0));
    auto status = std::dynamic_pointer_cast<plat::TextField>(row->subviews().at(1));
    return {name->stringValue(), status->stringValue()};
}

class QueueListTest : public CallCenterTest {
protected:
    std::shared_ptr<lumoro::callqueueIB> openList(int replies = 1) {
        auto list = lumoro::openCallQueueList(context);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return list->replies() >= replies; }));
        return list;
    }
    std::shared_ptr<lumoro::callQueueStatus> openStatus(const plat::Value& record) {
        auto status = lumoro::OVViewController::make<lumoro::callQueueStatus>(context);
        status->setMCallQueueDict(record);
        status->setCallBack([this](int value) { reports.push_back(value); });
        presenter.presentModal(status);
        return status;
    }
    std::vector<int> reports;
};

TEST_F(QueueListTest, ProjectsOfTwoAndThreeQueuesGiveFiveRowsInOrderAfterEveryReload) {
    replyJson("GET", std::string("CallQueueList/") + kAgent + "/0",
              projects({{queue("1", "A1", "Logged Out"), queue("2", "A2", "Available")},
                        {queue("3", "B1", "On Break"), queue("4", "B2", "Available (On Demand)"),
                         queue("5", "B3", "Elsewhere")}}));
    auto list = openList();
    auto& table = list->tableView();
    for (int reload = 0; reload < 3; ++reload) {
        table.reloadData();
        ASSERT_EQ(table.numberOfRows(), 5u);
        std::vector<std::string> names;
        for (size_t row = 0; row < 5; ++row) names.push_back(rowTexts(list->viewForRow(table, row)).first);
        EXPECT_EQ(names, (std::vector<std::string>{"A1", "A2", "B1", "B2", "B3"}));
    }
    EXPECT_EQ(rowTexts(list->viewForRow(table, 1)).second, LocalizedStringTable::lookup("Available"));
    EXPECT_EQ(rowTexts(list->viewForRow(table, 3)).second, LocalizedStringTable::lookup("Available (On Demand)"));
    EXPECT_NE(rowTexts(list->viewForRow(table, 3)).second, LocalizedStringTable::lookup("Available"));
    EXPECT_EQ(rowTexts(list->viewForRow(table, 4)).second, "") << "no label for a status outside the four";
    EXPECT_EQ(plat::Sheet::attachedSheet(main), presenter.windowOf(*list)) << "the list is a sheet on the main window";
}

TEST_F(QueueListTest, SavingSendsTheStatusAndTransferRequestsAtOnceAndTheReportsRefetchAndClose) {
    replyJson("GET", std::string("CallQueueList/") + kAgent + "/0",
              projects({{queue("11", "Front desk", "Available"), queue("12", "Returns", "Logged Out")}}));
    testsupport::ReplyGate gate;
    for (const char* path : {"/php/UpdateCallQueueStatus", "/php/ChangeQueueAcfpStatus"}) {
        Reply held = Reply::json({{"status", "ok"}, {"code", "1"}});
        held.gate = gate.gate();
        service.reply("POST", path, held);
    }
    auto list = openList();
    list->tableView().selectRow(1);
    auto status = presenter.newest<lumoro::callQueueStatus>();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->statusButtons()[0]->isOn()) << "the record's own status is chosen";
    status->statusButtons()[2]->performClick();
    EXPECT_EQ(status->queueStatus(), "On Break");
    status->doneBtn()->performClick();
    EXPECT_TRUE(status->isClosed()) << "Done closes before any reply";
    const auto update = waitFor("POST", "UpdateCallQueueStatus");
    const auto transfer = waitFor("POST", "ChangeQueueAcfpStatus");
    ASSERT_TRUE(update && transfer) << "both requests are out while the replies are held";
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(fieldsOf(*update), (Pairs{{"lumoro_id", kAgent}, {"status", "On Break"}, {"queue_id", "12"}}));
    EXPECT_EQ(fieldsOf(*transfer), (Pairs{{"lumoro_id", kAgent}, {"queue_id", "12"}, {"force_acfp", "0"}}));
    gate.open();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return list->isClosed(); }));
    EXPECT_TRUE(waitFor("GET", std::string("CallQueueList/") + kAgent + "/0", 2)) << "a report of 1 fetches again";
}

TEST_F(QueueListTest, TransferFailureCodesShowTheirTextsAlsoAfterTheWindowClosed) {
    const std::vector<std::pair<std::string, std::string>> cases{{"512", "The required parameter failed"},
                                                                 {"508", "Access_token error"},
                                                                 {"2", "update failed"},
                                                                 {"3", "The parameter value failed"},
                                                                 {"4", "No Transfer Number"}};
    replyJson("POST", "UpdateCallQueueStatus", {{"status", "failed"}, {"code", "2"}, {"message", "no"}});
    for (const auto& [code, message] : cases) {
        SCOPED_TRACE(code);
        replyJson("POST", "ChangeQueueAcfpStatus", {{"status", "failed"}, {"code", code}});
        auto status = openStatus(queue("7", "Q", "Available"));
        status->doSave();
        EXPECT_TRUE(status->isClosed());
        ASSERT_TRUE(testsupport::pumpUntil([] { return !lumoro::callcenter::shownAlerts().empty(); }));
        auto alert = lumoro::callcenter::shownAlerts().front();
        EXPECT_EQ(alert->messageText(), LocalizedStringTable::lookup("Alert.Error"));
        EXPECT_EQ(alert->informativeText(), LocalizedStringTable::lookup(message));
        EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{LocalizedStringTable::lookup("Conference.OK")});
        alert->pressButton(0);
        EXPECT_TRUE(lumoro::callcenter::shownAlerts().empty());
    }
    // The status replies come on their own: the last may follow its transfer's alert.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return reports.size() >= cases.size(); }));
    EXPECT_EQ(reports, (std::vector<int>(cases.size(), 0))) << "each refused status request reports 0";
}

TEST_F(QueueListTest, WithoutATransferPhoneTheBoxStaysOffAndZeroIsSent) {
    transferPhone.clear();
    auto status = openStatus(queue("7", "Q", "Available"));
    EXPECT_EQ(status->phoneLabel()->stringValue(), "No Set");
    status->changeQueueBox()->performClick();
    EXPECT_FALSE(status->changeQueueBox()->isOn());
    ASSERT_EQ(lumoro::callcenter::shownAlerts().size(), 1u);
    EXPECT_EQ(lumoro::callcenter::shownAlerts().front()->informativeText(),
              LocalizedStringTable::lookup("Please set the transfer number in your personal information."));
    lumoro::callcenter::shownAlerts().front()->pressButton(0);
    status->doSave();
    const auto transfer = waitFor("POST", "ChangeQueueAcfpStatus");
    ASSERT_TRUE(transfer);
    EXPECT_EQ(transfer->field("force_acfp"), "0");
}

TEST_F(QueueListTest, TurningTheBoxOnOverOnBreakPicksAvailableAndAForcedQueueSendsOne) {
    transferPhone = "200";
    auto status = openStatus(queue("7", "Q", "On Break"));
    EXPECT_EQ(status->phoneLabel()->stringValue(), "200");
    EXPECT_TRUE(status->statusButtons()[2]->isOn());
    status->changeQueueBox()->performClick();
    EXPECT_TRUE(status->changeQueueBox()->isOn());
    EXPECT_EQ(status->queueStatus(), "Available");
    EXPECT_TRUE(status->statusButtons()[1]->isOn());
    EXPECT_FALSE(status->statusButtons()[2]->isOn());

    auto forced = openStatus(queue("8", "Q", "Available (On Demand)", "1"));
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(forced->statusButtons()[i]->isOn(), i == 3);
    forced->doSave();
    const auto transfer = waitFor("POST", "ChangeQueueAcfpStatus");
    ASSERT_TRUE(transfer);
    EXPECT_EQ(transfer->field("force_acfp"), "1");
    EXPECT_EQ(transfer->field("queue_id"), "8");
}

TEST_F(QueueListTest, CancelSendsNothingAndReportsNothing) {
    auto status = openStatus(queue("7", "Q", "Available"));
    status->statusButtons()[0]->performClick();
    status->cancelBtn()->performClick();
    EXPECT_TRUE(status->isClosed());
    settle();
    EXPECT_EQ(requestsTo("POST", "UpdateCallQueueStatus"), 0u);
    EXPECT_EQ(requestsTo("POST", "ChangeQueueAcfpStatus"), 0u);
    EXPECT_TRUE(reports.empty());
}

TEST_F(QueueListTest, TheSameRowAgainOrNoRowOpensNothing) {
    replyJson("GET", std::string("CallQueueList/") + kAgent + "/0", projects({{queue("1", "A", "Available")}}));
    auto list = openList();
    list->tableView().selectRow(0);
    auto first = presenter.newest<lumoro::callQueueStatus>();
    ASSERT_TRUE(first);
    list->tableView().selectRow(0);
    list->tableView().deselectAll();
    EXPECT_EQ(presenter.newest<lumoro::callQueueStatus>(), first);
    EXPECT_EQ(presenter.shown().size(), 2u);
}

}  // namespace
}  // namespace callcentertest
