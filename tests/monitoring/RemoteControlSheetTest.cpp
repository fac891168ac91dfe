// The monitoring-box restart sheet against the loopback test service: the
// account list it fetches, the restart type each row's buttons send, and the
// alert each answer code gives.

#include <gtest/gtest.h>

#include <mutex>

#include "monitoring/remoteControl.h"
#include "platform/core/Value.h"
#include "service/lumRestfulAPI.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace monitoringtest {
namespace {

class RemoteControlSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.handleOthers([this](const testsupport::RecordedRequest& request) {
            std::lock_guard guard(answersLock);
            if (request.path.find("getRemoteControlAccount") != std::string::npos)
                return testsupport::Reply::json(accounts);
            return testsupport::Reply::json({{"code", restartCode}});
        });
        api.setMNewWebRoot(service.url("/new"));
        api.setMToken("sheet-token");
    }
    std::shared_ptr<lumoro::remoteControl> openSheet()
    {
        lumoro::remoteControl::Links links;
        links.api = &api;
        links.alert = [this](const std::string& title, const std::string& text) { alerts.push_back(title + ": " + text); };
        auto sheet = lumoro::OVViewController::make<lumoro::remoteControl>(plat::Rect{0, 0, 420, 300}, links);
        sheet->view();
        return sheet;
    }
    std::vector<testsupport::RecordedRequest> restarts()
    {
        std::vector<testsupport::RecordedRequest> found;
        for (const auto& request : service.requests())
            if (request.path.find("remoteControlOmbrix") != std::string::npos) found.push_back(request);
        return found;
    }

    testsupport::TestService service;
    lumoro::lumRestfulAPI api;
    // What the service answers; its thread reads them.
    void answerAccounts(plat::Value reply)
    {
        std::lock_guard guard(answersLock);
        accounts = std::move(reply);
    }
    void answerRestarts(std::string code)
    {
        std::lock_guard guard(answersLock);
        restartCode = std::move(code);
    }

    std::mutex answersLock;
    plat::Value accounts = {{"code", "1"},
                            {"results", {{"lumoro_ids", plat::Value::array({"7881000101", "7881000102", "7881000103"})}}}};
    std::string restartCode = "1";
    std::vector<std::string> alerts;
};

TEST_F(RemoteControlSheetTest, RebootInTheThirdRowRestartsThatBoxsSystem)
{
    auto sheet = openSheet();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return sheet->remoteControlArray().size() == 3; }));
    EXPECT_EQ(sheet->tableView()->numberOfRows(), 3u);
    plat::PushButton* reboot = sheet->buttonOfRow(2, true);
    ASSERT_TRUE(reboot);
    reboot->performClick();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !alerts.empty(); }));
    ASSERT_EQ(restarts().size(), 1u);
    const std::string body = restarts().front().body;
    EXPECT_NE(body.find("7881000103"), std::string::npos) << body;
    EXPECT_NE(body.find("restart_system"), std::string::npos) << body;
    EXPECT_EQ(alerts.front(), "Alert: remote control successfully");
    sheet->buttonOfRow(0, false)->performClick();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return restarts().size() == 2 && alerts.size() == 2; }));
    EXPECT_NE(restarts().back().body.find("restart_app"), std::string::npos);
}

TEST_F(RemoteControlSheetTest, EachAnswerCodeHasItsAlertAndOthersNone)
{
    auto sheet = openSheet();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return sheet->remoteControlArray().size() == 3; }));
    struct Case {
        const char* code;
        const char* alert;  // empty: none
    } cases[] = {{"2", "Alert: no permission"}, {"3", "Alert: wrong type"}, {"4", "Alert: no monitor box info"},
                 {"5", "Alert: remote control failed"}, {"6", ""}};
    for (const auto& c : cases) {
        answerRestarts(c.code);
        alerts.clear();
        const size_t before = restarts().size();
        sheet->doreboot(1);
        // The answer is in once the next request (the list again) is answered after it.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return restarts().size() == before + 1; })) << c.code;
        if (!*c.alert) {
            // No alert: the next answer's alert is the only one.
            answerRestarts("2");
            sheet->doreboot(1);
        }
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !alerts.empty(); })) << c.code;
        EXPECT_EQ(alerts, std::vector<std::string>{*c.alert ? c.alert : "Alert: no permission"}) << c.code;
    }
}

TEST_F(RemoteControlSheetTest, AnEmptyListGivesAnEmptyTableAndARefusedOneKeepsTheList)
{
    answerAccounts(plat::Value{{"code", "1"}, {"results", {{"lumoro_ids", plat::Value::array()}}}});
    auto empty = openSheet();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return empty->mRemoteControlNumberDict().is_object(); }));
    EXPECT_TRUE(empty->remoteControlArray().empty());
    EXPECT_EQ(empty->tableView()->numberOfRows(), 0u);

    answerAccounts(plat::Value{{"code", "0"}});
    auto sheet = openSheet();
    answerAccounts(plat::Value{{"code", "1"}, {"results", {{"lumoro_ids", plat::Value::array({"a", "b", "c"})}}}});
    sheet->getRemoteControlList();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return sheet->remoteControlArray().size() == 3; }));
    answerAccounts(plat::Value{{"code", "5"}});
    sheet->getRemoteControlList();
    const size_t lists = service.requests().size();
    sheet->doreboot(0);  // answered after the refused list
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !alerts.empty(); }));
    EXPECT_GE(service.requests().size(), lists + 1);
    EXPECT_EQ(sheet->remoteControlArray(), (std::vector<std::string>{"a", "b", "c"})) << "a refused list keeps the rows";
}

}  // namespace
}  // namespace monitoringtest
