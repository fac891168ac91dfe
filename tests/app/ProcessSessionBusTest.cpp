// Without a session bus the program says so once and carries on, and starts
// none of its own: after the login window and a quit, no bus launcher or
// bus daemon runs for its display.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/TestEnvironment.h"

namespace apptest {
namespace {

// The bus launchers and daemons whose environment names `display`.
std::vector<std::string> busProcessesOn(const std::string& display) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream command(entry.path() / "comm");
        std::string name;
        if (!std::getline(command, name) || (name != "dbus-launch" && name != "dbus-daemon")) continue;
        std::ifstream environ(entry.path() / "environ");
        std::stringstream text;
        text << environ.rdbuf();
        std::istringstream entries(text.str());
        for (std::string variable; std::getline(entries, variable, '\0');)
            if (variable == "DISPLAY=" + display) found.push_back(name + " " + entry.path().filename().string());
    }
    return found;
}

TEST_F(ProcessTest, WithoutASessionBusNoneIsStartedAndNoneIsLeft) {
    Home home;
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display(), {}, {"DBUS_SESSION_BUS_ADDRESS="});
        ASSERT_TRUE(app.waitForLog("login window shown")) << app.log();
        EXPECT_EQ(testsupport::occurrences(app.log(), "no session bus: "), 1u) << app.log();
        EXPECT_TRUE(busProcessesOn(x.display()).empty()) << "a bus was started for the login window";
        EXPECT_EQ(app.stop(), 0);
    }
    const std::vector<std::string> left = busProcessesOn(x.display());
    EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
}  // namespace apptest
