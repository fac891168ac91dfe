// A meeting marked open by an earlier run (its "StartMeetingKey" left in the
// user defaults after a quit or a crash) that the service no longer runs:
// after the sign-in the program checks it with the service and forgets it,
// so a call from bob rings at alice's prompt and hers reaches him, with no
// question about closing a meeting first.

#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Baresip.h"

namespace apptest {
namespace {

using testsupport::waitFor;

TEST_F(ProcessTest, AMeetingMarkLeftFromAnEarlierRunHoldsNoCallBack) {
    if (!testsupport::Kamailio::available() || !testsupport::Baresip::available())
        GTEST_SKIP() << "kamailio or baresip is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    plat::Value settings = org.organisation->settings();
    settings["control.port"] = 0;
    settings["StartMeetingKey"] = "1";
    settings["meetingkey"] = "812345678";
    settings["meetingkeynumber"] = "812345678";
    home.setting(plat::writeJson(settings));
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_TRUE(app.waitForLog("marked open no longer runs", 20)) << app.log();

    testsupport::Baresip bob(org.colleague());
    ASSERT_TRUE(bob.start()) << bob.error();
    ASSERT_TRUE(bob.command("dial", "sip:7881000001@" + org.kamailio.domain()));
    ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << app.log() << bob.log();
    x.screenshot(shots() + "/process-meeting-mark-prompt.png");
    EXPECT_EQ(app.log().find("Do you have a call"), std::string::npos) << "no question about an open meeting";
    ASSERT_TRUE(bob.command("hangup"));
    ASSERT_TRUE(waitFor([&] { return !showsWindowOfSize(250, 150); }, 20)) << app.log();

    // Alice's own call goes out and rings at bob's end.
    const int control = app.controlPort();
    ASSERT_GT(control, 0) << app.log();
    testsupport::runCommand("curl -s 'http://127.0.0.1:" + std::to_string(control) + "/outbound?dst=7881000002'");
    ASSERT_TRUE(bob.waitForLog("Incoming call", 20)) << bob.log() << app.log();
    ASSERT_TRUE(bob.command("hangup"));
    ASSERT_TRUE(waitFor([&] { return !showsWindowOfSize(600); }, 20)) << app.log();
    EXPECT_EQ(app.stop(), 0) << app.log();
    const std::string kept = testsupport::runCommand("cat '" + (home.dir / ".config/Lumoro Phone/user-defaults.json").string() + "'").output;
    EXPECT_EQ(kept.find("StartMeetingKey"), std::string::npos) << kept;
}

}  // namespace
}  // namespace apptest
