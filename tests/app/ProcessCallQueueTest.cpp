// The agent's call queues in the built program, under its own X server,
// signed in as alice through kamailio and the test service: the account
// tab's call-queue row lists both of her queues in a sheet; choosing the
// second, "On Break" and Done sends the status and transfer-phone requests.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestService.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// Points of the main window, from its top left (the menu bar and the toolbar
// above the content): the account tab is the last of the four cells of the
// left pane's bottom strip; its call-queue row is the fifth row of the tab's
// list, below the photo and the name.
constexpr int kCallQueueRowX = 120;
constexpr int kCallQueueRowY = 459;
// Inside the queue list's sheet: the second row; inside the status window:
// "On Break" and Done.
constexpr int kSecondQueueX = 100, kSecondQueueY = 32 + 46 + 22;
constexpr int kOnBreakX = 115, kOnBreakY = 94;
constexpr int kDoneX = 370, kDoneY = 270;

TEST_F(ProcessTest, AgentSetsQueueStatusFromTheAccountTab) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    const auto main = windowGeometry();
    ASSERT_TRUE(main);

    clickInWindow(*main, kAccountTabX, (*main)[3] - kTabStripFromBottom);
    x.screenshot(shots() + "/process-account-tab.png");
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*main, kCallQueueRowX, kCallQueueRowY);
        return app.waitForLog("call queues opened", 2);
    }, 20)) << app.log();
    ASSERT_TRUE(app.waitForLog("call queues: 2 rows", 15)) << app.log();
    std::optional<std::array<int, 4>> sheet;
    ASSERT_TRUE(waitFor([&] { return firstShownWindow("^Call Queue$", sheet); }, 10)) << app.log();
    x.screenshot(shots() + "/process-call-queues.png");

    clickInWindow(*sheet, kSecondQueueX, kSecondQueueY);
    ASSERT_TRUE(app.waitForLog("queue status window for queue 12", 10)) << app.log();
    std::optional<std::array<int, 4>> status;
    ASSERT_TRUE(waitFor([&] { return firstShownWindow("^Update Call Queue Status$", status); }, 10)) << app.log();
    clickInWindow(*status, kOnBreakX, kOnBreakY);
    x.screenshot(shots() + "/process-call-queue-status.png");
    clickInWindow(*status, kDoneX, kDoneY);

    const auto update = org.service.waitForRequest("POST", "/php/UpdateCallQueueStatus", 15);
    ASSERT_TRUE(update) << app.log();
    EXPECT_EQ(update->field("lumoro_id"), "7881000001");
    EXPECT_EQ(update->field("status"), "On Break");
    EXPECT_EQ(update->field("queue_id"), "12");
    const auto transfer = org.service.waitForRequest("POST", "/php/ChangeQueueAcfpStatus", 15);
    ASSERT_TRUE(transfer) << app.log();
    EXPECT_EQ(transfer->field("lumoro_id"), "7881000001");
    EXPECT_EQ(transfer->field("queue_id"), "12");
    EXPECT_EQ(transfer->field("force_acfp"), "0");
    // Both replies report 1: the list fetches the queues again and closes.
    EXPECT_TRUE(waitFor([&] { return org.service.requestsTo("GET", "/php/CallQueueList/7881000001/0").size() >= 2; }, 15))
        << app.log();
    EXPECT_TRUE(waitFor([&] { return windowGeometries("^Call Queue$").empty(); }, 10)) << app.log();
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace
}  // namespace apptest
