// The monitoring-box restart sheet in the built program, under its own X
// server, signed in as alice through kamailio and the test service: the
// account tab's "Account.Control" row opens the sheet on the service's
// account list, and "Reboot" in the third row asks the service to restart
// that box's system; the service's answer shows in an alert.

#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

constexpr const char* kAccountsPath = "/new//rest/app/token/monitor/getRemoteControlAccount";
constexpr const char* kRestartPath = "/new//rest/app/token/monitor/remoteControlOmbrix";
// The "Account.Control" row, the tenth of the account list (two below
// "Document"), in points from the main window's top left; the window is
// made taller so the row shows above the tab strip.
constexpr int kControlRowX = 120;
constexpr int kControlRowY = 669;
constexpr int kTallWindowHeight = 780;
// The sheet's rows are 45 points high; "Reboot" is at x 290, 90 wide.
constexpr int kRebootX = 335;
constexpr int kRowHeight = 45;

}  // namespace

TEST_F(ProcessTest, TheAccountTabsRemoteControlRowOpensTheRestartSheetAndRebootRestartsTheThirdBox) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    org.service.reply("POST", kAccountsPath,
                      testsupport::Reply::json(
                          {{"code", "1"},
                           {"results", {{"lumoro_ids", plat::Value::array({"7885000001", "7885000002", "7885000003"})}}}}));
    org.service.reply("POST", kRestartPath, testsupport::Reply::json({{"code", "4"}}));
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));

    const auto first = windowGeometry();
    ASSERT_TRUE(first);
    xdotool("search --name '^Lumoro Phone$' windowsize " + std::to_string((*first)[2]) + " " +
            std::to_string(kTallWindowHeight));
    ASSERT_TRUE(waitFor([&] {
        const auto now = windowGeometry();
        return now && (*now)[3] == kTallWindowHeight;
    }, 15));
    const auto main = windowGeometry();
    clickAt((*main)[0] + kAccountTabX, (*main)[1] + (*main)[3] - kTabStripFromBottom);
    ASSERT_TRUE(app.waitForLog("account settings shown")) << app.log();
    shoot("process-remote-control-account-tab.png");
    clickAt((*main)[0] + kControlRowX, (*main)[1] + kControlRowY);
    ASSERT_TRUE(app.waitForLog("monitoring boxes opened")) << app.log();
    ASSERT_TRUE(org.service.waitForRequest("POST", kAccountsPath, 20)) << app.log();
    ASSERT_TRUE(waitFor([&] { return !windowGeometries("^Remote control$").empty(); }, 20)) << app.log();
    const auto sheet = windowGeometries("^Remote control$").front();
    // The rows come with the reply: the third row's id is drawn once it is in.
    ASSERT_TRUE(app.waitForLog("monitoring boxes listed: 3")) << app.log();
    const auto listed = shoot("process-remote-control-sheet.png");
    ASSERT_TRUE(listed);

    clickAt(sheet[0] + kRebootX, sheet[1] + 2 * kRowHeight + 22);
    ASSERT_TRUE(app.waitForLog("resboot 2")) << app.log();
    ASSERT_TRUE(org.service.waitForRequest("POST", kRestartPath, 20)) << app.log();
    const auto restart = org.service.requestsTo("POST", kRestartPath).front();
    EXPECT_EQ(restart.field("lumoro_id").value_or(""), "7885000003") << restart.body;
    EXPECT_EQ(restart.field("type").value_or(""), "restart_system") << restart.body;
    // Code "4": the alert with the localised "no monitor box info".
    ASSERT_TRUE(app.waitForLog("restart answered: no monitor box info")) << app.log();
    // Shown over the sheet, which holds the main window's one sheet place.
    ASSERT_TRUE(waitFor([&] { return !windowGeometries("^Alert$").empty(); }, 20)) << app.log();
    shoot("process-remote-control-alert.png");
    app.stop();
}

}  // namespace apptest
