#pragma once
// What the process tests share: a private HOME with its XDG folders, one run
// of the built program in a process group of its own (its output in a file),
// and the fixture with its own X server, window lookups through xdotool and
// the sign-in as alice.

#include <signal.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenPixels.h"
#include "Screenshots.h"
#include "platform/core/Value.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/Xvfb.h"

namespace apptest {

namespace fs = std::filesystem;

inline bool hasTool(const std::string& program) { return !testsupport::ChildProcess::find(program).empty(); }

// A private HOME with its XDG folders, as a fresh account has.
struct Home {
    testsupport::TempDir dir;
    fs::path runtime = dir / "run";
    Home() {
        for (const char* sub : {".config", ".local/share", ".cache"}) fs::create_directories(dir / sub);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
    }
    void setting(const std::string& json) {
        fs::create_directories(dir / ".config/Lumoro Phone");
        std::ofstream(dir / ".config/Lumoro Phone/user-defaults.json") << json;
    }
};

// One run of a program with that HOME and display, in a process group of
// its own that goes with the object (and with the test program, however it
// ends); its output goes to a file.
class AppRun {
public:
    AppRun(const std::string& program, std::vector<std::string> args, const Home& home, const std::string& display,
        const std::string& runtime = {}) {
        testsupport::ProcessSpec spec;
        spec.argv = {program};
        for (auto& arg : args) spec.argv.push_back(std::move(arg));
        spec.environment = {
            "HOME=" + home.dir.path().string(),
            "XDG_CONFIG_HOME=" + (home.dir / ".config").string(),
            "XDG_DATA_HOME=" + (home.dir / ".local/share").string(),
            "XDG_CACHE_HOME=" + (home.dir / ".cache").string(),
            "XDG_RUNTIME_DIR=" + (runtime.empty() ? home.runtime.string() : runtime),
            "DISPLAY=" + display,
            "QT_QPA_PLATFORM=xcb",
            // No session bus: an address nothing listens on (an empty one
            // would let the bus library start a bus of its own).
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home.dir / "no-session-bus").string(),
        };
        spec.logFile = home.dir / ("run-" + std::to_string(++counter_) + ".log");
        if (!process_.start(spec, error_)) ADD_FAILURE() << program << " did not start: " << error_;
    }

    std::string log() const { return process_.log(); }
    bool waitForLog(const std::string& fragment, double seconds = 20) {
        return process_.waitUntil([&] { return log().find(fragment) != std::string::npos; }, seconds);
    }
    // The exit code once the program has ended by itself (-1 after a
    // signal); nothing when it did not end in time.
    std::optional<int> wait(double seconds = 20) { return process_.waitForExit(seconds); }
    // Sends `signal` and answers the exit code (-1 when the signal ended it).
    std::optional<int> stop(int signal = SIGTERM) {
        process_.stop(std::chrono::seconds(20), signal);
        return process_.exitCode();
    }

private:
    static inline int counter_ = 0;
    testsupport::ChildProcess process_;
    std::string error_;
};

inline size_t position(const std::string& text, const std::string& fragment) {
    const size_t at = text.find(fragment);
    return at == std::string::npos ? text.size() : at;
}

// X, Y, width and height from xdotool's `getwindowgeometry --shell` output.
inline std::optional<std::array<int, 4>> geometryOf(const std::string& shellOutput) {
    std::smatch m;
    const std::regex fields("X=(-?\\d+)\\s+Y=(-?\\d+)\\s+WIDTH=(\\d+)\\s+HEIGHT=(\\d+)");
    if (!std::regex_search(shellOutput, m, fields)) return std::nullopt;
    return std::array<int, 4>{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::Xvfb::available() || !hasTool("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_TRUE(x.start()) << x.error();
    }
    std::string shots() const { return apptest::screenshotFolder().string(); }
    // The geometry of the shown window of that title, as the X server has it.
    std::optional<std::array<int, 4>> windowGeometry(const std::string& title = "^Lumoro Phone$") const {
        const auto geometry = testsupport::runCommand(x.env() + "xdotool search --sync --onlyvisible --name '" + title +
                                                      "' getwindowgeometry --shell 2>/dev/null");
        return geometryOf(geometry.output);
    }
    // The geometries of every shown window of that title.
    std::vector<std::array<int, 4>> windowGeometries(const std::string& title = "^Lumoro Phone$") const {
        const auto found = testsupport::runCommand(x.env() + "xdotool search --onlyvisible --name '" + title +
                                                   "' 2>/dev/null");
        std::vector<std::array<int, 4>> geometries;
        std::istringstream ids(found.output);
        for (std::string id; ids >> id;) {
            if (id.find_first_not_of("0123456789") != std::string::npos) continue;
            const auto geometry = testsupport::runCommand(x.env() + "xdotool getwindowgeometry --shell " + id +
                                                          " 2>/dev/null");
            if (const auto g = geometryOf(geometry.output)) geometries.push_back(*g);
        }
        return geometries;
    }
    bool showsWindowOfSize(int width, int height = -1) const {
        for (const auto& g : windowGeometries())
            if (g[2] == width && (height < 0 || g[3] == height)) return true;
        return false;
    }
    // Points the HOME at the organisation's service, with a free control port.
    static void useOrganisation(Home& home, const testsupport::OrganisationService& organisation) {
        plat::Value settings = organisation.settings();
        settings["control.port"] = 0;
        home.setting(plat::writeJson(settings));
    }
    // Signs in as alice from the login window of the run, up to the main window.
    void signInAsAlice(AppRun& app) const {
        ASSERT_TRUE(app.waitForLog("login window shown")) << app.log();
        typeSignIn("alice", "alice-pw");
        ASSERT_TRUE(app.waitForLog("main window shown")) << app.log();
    }
    void typeSignIn(const std::string& user, const std::string& password) const {
        // The login screen takes the keyboard once its window is up.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        testsupport::runCommand(x.env() + "xdotool type --delay 40 '" + user + "'");
        testsupport::runCommand(x.env() + "xdotool key Tab");
        testsupport::runCommand(x.env() + "xdotool type --delay 40 '" + password + "'");
        testsupport::runCommand(x.env() + "xdotool key Return");
    }
    // A screenshot of the whole screen, read back; none when it failed.
    std::optional<ScreenPixels> shoot(const std::string& name) {
        const std::string file = shots() + "/" + name;
        if (!x.screenshot(file)) return std::nullopt;
        return ScreenPixels::load(file);
    }
    void xdotool(const std::string& arguments) const { testsupport::runCommand(x.env() + "xdotool " + arguments); }
    void clickAt(int screenX, int screenY) const {
        xdotool("mousemove " + std::to_string(screenX) + " " + std::to_string(screenY) + " click 1");
    }
    testsupport::Xvfb x;
};

}  // namespace apptest
