// Without a session bus the program says so once and carries on, and starts
// none of its own: after the login window and a quit, no bus launcher or
// bus daemon runs for its display.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BusProcesses.h"
#include "ProcessFixture.h"
#include "testsupport/TestEnvironment.h"

namespace apptest {
namespace {

TEST_F(ProcessTest, WithoutASessionBusNoneIsStartedAndNoneIsLeft) {
    Home home;
    const BusesStartedOn buses(x.display());
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display(), {}, {"DBUS_SESSION_BUS_ADDRESS="});
        ASSERT_TRUE(app.waitForLog("login window shown")) << app.log();
        EXPECT_EQ(testsupport::occurrences(app.log(), "no session bus: "), 1u) << app.log();
        EXPECT_TRUE(buses.now().empty()) << "a bus was started for the login window";
        EXPECT_EQ(app.stop(), 0);
    }
    const std::vector<std::string> left = buses.now();
    EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
}  // namespace apptest
