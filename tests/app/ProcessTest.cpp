// The built application as a user starts it: on an X server of its own,
// with an empty HOME, a second copy handing over a link, the fixed control
// port, and the demo signed into under xdotool.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <optional>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "Screenshots.h"
#include "app/MainWindow.h"
#include "app/SVWindowArchiver.h"
#include "platform/core/UserDefaults.h"
#include "testsupport/Baresip.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"
#include "testsupport/Xvfb.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using testsupport::readFile;
using testsupport::waitFor;

bool hasTool(const std::string& program) { return !testsupport::ChildProcess::find(program).empty(); }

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

size_t position(const std::string& text, const std::string& fragment) {
    const size_t at = text.find(fragment);
    return at == std::string::npos ? text.size() : at;
}

// X, Y, width and height from xdotool's `getwindowgeometry --shell` output.
std::optional<std::array<int, 4>> geometryOf(const std::string& shellOutput) {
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
    testsupport::Xvfb x;
};

TEST_F(ProcessTest, EmptyHomeCreatesTheStoreThenShowsTheCentredLoginWindow) {
    Home home;
    home.setting(R"({"control.port": 0})");
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(app.waitForLog("login window shown")) << app.log();
    const std::string log = app.log();
    EXPECT_LT(position(log, "local store ready"), position(log, "login window shown"));
    EXPECT_TRUE(fs::exists(home.dir / ".local/share/Lumoro Phone/lumoro_mac.db"));

    // The window's geometry as the X server has it: the content of 430 by
    // 300 centred on the 1280 by 800 screen, the menu bar above it.
    const auto geometry = windowGeometry();
    ASSERT_TRUE(geometry);
    const auto [left, top, width, height] = *geometry;
    EXPECT_EQ(width, 430);
    EXPECT_GT(height, 300);
    EXPECT_LT(height, 340);
    EXPECT_EQ(left, 425);
    EXPECT_EQ(800 - (top + height), 250);  // the content's bottom edge, y up

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string shot = shots() + "/login-window.png";
    ASSERT_TRUE(x.screenshot(shot));
    EXPECT_GT(fs::file_size(shot), 2000u);
    EXPECT_EQ(app.stop(), 0);
    EXPECT_TRUE(app.log().find("Lumoro Phone stopped") != std::string::npos);
}

TEST_F(ProcessTest, SecondCopyHandsItsLinkToTheRunningOne) {
    Home home;
    home.setting(R"({"control.port": 0})");
    AppRun first(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(first.waitForLog("login window shown")) << first.log();

    AppRun second(LUMORO_APP_PATH, {"sorvanta://msg?to=1001&msg=hi%20there"}, home, x.display());
    EXPECT_EQ(second.wait(), 0);
    EXPECT_NE(second.log().find("handed over to the running Lumoro Phone"), std::string::npos) << second.log();
    EXPECT_TRUE(first.waitForLog("a link arrived while no user is signed in")) << first.log();

    AppRun overlong(LUMORO_APP_PATH, {"sorvanta://msg?msg=" + std::string(6000, 'a')}, home, x.display());
    EXPECT_EQ(overlong.wait(), 0);
    EXPECT_TRUE(first.waitForLog("a link was dropped: longer than")) << first.log();

    // A copy that is gone leaves its socket behind: the next one starts normally.
    EXPECT_EQ(first.stop(SIGKILL), -1);
    AppRun third(LUMORO_APP_PATH, {}, home, x.display());
    EXPECT_TRUE(third.waitForLog("login window shown")) << third.log();
    EXPECT_EQ(third.stop(), 0);
}

bool portIsFree(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return free;
}

// About the fixed port 8000: skipped where something else holds it.
TEST_F(ProcessTest, ControlPort8000TakenOrAnswering) {
    if (!portIsFree(8000)) GTEST_SKIP() << "port 8000 is in use on this machine";
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(8000);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(holder, 1) != 0) {
        ::close(holder);
        GTEST_SKIP() << "port 8000 was taken meanwhile";
    }
    {
        Home home;
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_TRUE(app.waitForLog("login window shown")) << app.log();
        EXPECT_NE(app.log().find("Error starting HTTP Server:"), std::string::npos) << app.log();
        EXPECT_EQ(app.stop(), 0);
    }
    ::close(holder);

    Home home;
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(app.waitForLog("login window shown")) << app.log();
    if (app.log().find("Error starting HTTP Server:") != std::string::npos) GTEST_SKIP() << "port 8000 was taken meanwhile";
    const auto reply = testsupport::runCommand("curl -s 'http://127.0.0.1:8000/agentStatus?' | iconv -f UTF-16 -t UTF-8");
    EXPECT_NE(reply.output.find("\"code\""), std::string::npos) << reply.output;
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(ProcessTest, DemoSignInAsANewUserWouldAndQuitStopsTheServers) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    Home home;
    AppRun demo(LUMORO_DEMO_PATH, {LUMORO_APP_PATH}, home, x.display());
    ASSERT_TRUE(demo.waitForLog("login window shown", 30)) << demo.log();
    std::smatch m;
    const std::string banner = demo.log();
    ASSERT_TRUE(std::regex_search(banner, m, std::regex("user alice\\s+password (\\S+)"))) << banner;
    const std::string password = m[1];
    ASSERT_TRUE(std::regex_search(banner, m, std::regex("kamailio, pid (\\d+)"))) << banner;
    const pid_t kamailio = std::stoi(m[1]);
    typeSignIn("alice", password);
    x.screenshot(shots() + "/demo-signing-in.png");
    ASSERT_TRUE(demo.waitForLog("main window shown", 30)) << demo.log();
    EXPECT_TRUE(demo.waitForLog("registrar: REGISTER from sip:7881000001@", 20)) << demo.log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    x.screenshot(shots() + "/demo-main-window.png");

    testsupport::runCommand(x.env() + "xdotool key ctrl+q");
    EXPECT_EQ(demo.wait(30), 0) << demo.log();
    EXPECT_NE(demo.log().find("demo servers stopped; lumoro-phone exited with status 0"), std::string::npos);
    EXPECT_NE(::kill(kamailio, 0), 0);
}

// The main window's place is kept in the user defaults: after a quit and a
// new start (which signs in on its own from the stored account) the main
// window comes back where the user left it.
TEST_F(ProcessTest, MainWindowComesBackWhereItWasAfterARestart) {
    testsupport::TestService service(testsupport::TestService::Scheme::Https);
    testsupport::OrganisationService organisation(service, {{"alice", "alice-pw", "7881000001"}}, {});
    Home home;
    useOrganisation(home, organisation);
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));
        // The login window bears the same title and may still be closing, so
        // the move is asked again until the main window is where it was sent.
        ASSERT_TRUE(waitFor([&] {
            const auto moved = windowGeometry();
            if (moved && (*moved)[0] == 100 && (*moved)[1] == 60) return true;
            testsupport::runCommand(x.env() +
                                    "xdotool search --sync --onlyvisible --name '^Lumoro Phone$' windowmove 100 60");
            return false;
        }, 15));
        // The frame saver writes the defaults file on every move; other
        // savers write there too, so wait for the main window's own frame.
        ASSERT_TRUE(waitFor([&] {
            plat::UserDefaults defaults(home.dir / ".config/Lumoro Phone/user-defaults.json");
            const auto saver = lumoro::SVWindowArchiver::find(lumoro::MainWindow::kSaverName, defaults);
            return saver && saver->origin().x == 100;
        }, 10));
        testsupport::runCommand(x.env() + "xdotool key ctrl+q");
        EXPECT_EQ(app.wait(), 0) << app.log();
    }
    AppRun again(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(again.waitForLog("main window shown")) << again.log();
    // The login window of the automatic sign-in may still be closing when the
    // search runs, so ask until the main window answers.
    std::optional<std::array<int, 4>> restored;
    EXPECT_TRUE(waitFor([&] {
        restored = windowGeometry();
        return restored && (*restored)[0] == 100 && (*restored)[1] == 60;
    }, 10)) << (restored ? "at " + std::to_string((*restored)[0]) + ", " + std::to_string((*restored)[1])
                         : std::string("no main window found"));
    EXPECT_EQ(again.stop(), 0);
}

// A colleague calls the signed-in user: the incoming-call prompt comes up in
// front, Return answers it, the call window opens and the far end hears the
// answer; its hang-up closes the window again.
TEST_F(ProcessTest, AnIncomingCallIsAnsweredFromThePromptAndHasItsWindow) {
    if (!testsupport::Kamailio::available() || !testsupport::Baresip::available())
        GTEST_SKIP() << "kamailio or baresip is not installed";
    testsupport::Kamailio kamailio;
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    testsupport::TestService service(testsupport::TestService::Scheme::Https);
    testsupport::OrganisationService organisation(service, {{"alice", "alice-pw", "7881000001"}},
                                                  testsupport::OrganisationRegistrar::of(kamailio));
    Home home;
    useOrganisation(home, organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));
    ASSERT_TRUE(waitFor([&] { return kamailio.log().find("from=sip:7881000001@") != std::string::npos; }, 30))
        << kamailio.log();

    testsupport::Baresip bob({.user = "7881000002", .registrar = kamailio.registrar("udp"),
                              .domain = kamailio.domain(), .password = kamailio.password(), .autoAnswer = false});
    ASSERT_TRUE(bob.start()) << bob.error();
    ASSERT_TRUE(bob.command("dial", "sip:7881000001@" + kamailio.domain()));
    // The prompt: a 250 by 150 panel in front.
    ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << app.log() << bob.log();
    x.screenshot(shots() + "/process-incoming-prompt.png");
    testsupport::runCommand(x.env() + "xdotool key Return");
    EXPECT_TRUE(bob.waitForLog("Call established", 20)) << bob.log() << app.log();
    // The call window: 600 points wide at the top of the screen; the prompt is gone.
    EXPECT_TRUE(waitFor([&] { return showsWindowOfSize(600) && !showsWindowOfSize(250, 150); }, 10)) << app.log();
    x.screenshot(shots() + "/process-call-window.png");
    ASSERT_TRUE(bob.command("hangup"));
    EXPECT_TRUE(waitFor([&] { return !showsWindowOfSize(600); }, 20)) << app.log();
    EXPECT_EQ(app.stop(), 0) << app.log();
}

// Files the program cannot read do not stop it. A user-defaults file nested
// 200,000 levels deep is kept aside and the program starts with the built-in
// defaults. A store file with garbage in its header is kept aside and a new
// store started: the user signs in, registers and is rung as always.
TEST_F(ProcessTest, StartsPastADeeplyNestedDefaultsFileAndAGarbageStoreFile) {
    if (!testsupport::Kamailio::available() || !testsupport::Baresip::available())
        GTEST_SKIP() << "kamailio or baresip is not installed";
    const auto setAsideBeside = [](const fs::path& file) {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            if (entry.path().filename().string().rfind(file.filename().string() + ".broken-", 0) == 0)
                found.push_back(entry.path());
        return found;
    };
    Home home;
    const fs::path defaultsFile = home.dir / ".config/Lumoro Phone/user-defaults.json";
    const fs::path storeFolder = home.dir / ".local/share/Lumoro Phone";
    const fs::path storeFile = storeFolder / "lumoro_mac.db";
    {
        constexpr int kDepth = 200000;
        home.setting("{\"control.port\": 0, \"deep\": " + std::string(kDepth, '[') + std::string(kDepth, ']') + "}");
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_TRUE(app.waitForLog("login window shown")) << app.log();
        EXPECT_NE(app.log().find("is unreadable (nested deeper than"), std::string::npos) << app.log();
        const auto aside = setAsideBeside(defaultsFile);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_GT(fs::file_size(aside[0]), 400000u) << "the refused file is kept whole";
        EXPECT_EQ(app.stop(), 0) << app.log();
    }

    testsupport::Kamailio kamailio;
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    testsupport::TestService service(testsupport::TestService::Scheme::Https);
    testsupport::OrganisationService organisation(service, {{"alice", "alice-pw", "7881000001"}},
                                                  testsupport::OrganisationRegistrar::of(kamailio));
    useOrganisation(home, organisation);
    const std::string garbage = [] {
        std::string bytes;
        while (bytes.size() < 8192) bytes += "this is no database header ";
        return bytes;
    }();
    // The first run's log files would still hold the pages of the old file.
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(storeFile.string() + suffix);
    std::ofstream(storeFile, std::ios::binary | std::ios::trunc) << garbage;
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));
    EXPECT_NE(app.log().find("could not be read; it was kept as"), std::string::npos) << app.log();
    const auto aside = setAsideBeside(storeFile);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), garbage);
    EXPECT_EQ(readFile(storeFile).substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(fs::status(storeFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(storeFolder).permissions() & fs::perms::all, fs::perms::owner_all);
    ASSERT_TRUE(waitFor([&] { return kamailio.log().find("from=sip:7881000001@") != std::string::npos; }, 30))
        << kamailio.log();

    testsupport::Baresip bob({.user = "7881000002", .registrar = kamailio.registrar("udp"),
                              .domain = kamailio.domain(), .password = kamailio.password(), .autoAnswer = false});
    ASSERT_TRUE(bob.start()) << bob.error();
    ASSERT_TRUE(bob.command("dial", "sip:7881000001@" + kamailio.domain()));
    EXPECT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << app.log() << bob.log();
    x.screenshot(shots() + "/process-rung-after-garbage-store.png");
    ASSERT_TRUE(bob.command("hangup"));
    EXPECT_TRUE(waitFor([&] { return !showsWindowOfSize(250, 150); }, 20)) << app.log();
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

// `cmake --install` puts the executable, its resources, the desktop entry of
// the sorvanta: scheme and the icon in place, and the installed program runs.
TEST(Install, PutsTheProgramTheSchemeHandlerAndTheIconInPlace) {
    testsupport::TempDir prefix;
    const auto install = testsupport::runCommand("cmake --install '" + std::string(LUMORO_BINARY_DIR) +
                                                 "' --component Unspecified --prefix '" + prefix.path().string() + "' 2>&1");
    ASSERT_EQ(install.status, 0) << install.output;
    const fs::path entry = prefix / "share/applications/lumoro-phone.desktop";
    ASSERT_TRUE(fs::exists(prefix / "bin/lumoro-phone"));
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor/128x128/apps/lumoro-phone.png"));
    EXPECT_TRUE(fs::exists(prefix / "share/lumoro-phone/resources/Localizable.json"));
    const std::string text = readFile(entry);
    EXPECT_NE(text.find("MimeType=x-scheme-handler/sorvanta;"), std::string::npos);
    EXPECT_NE(text.find("Exec=lumoro-phone %u"), std::string::npos);
    if (hasTool("update-desktop-database")) {
        EXPECT_NE(readFile(prefix / "share/applications/mimeinfo.cache").find("x-scheme-handler/sorvanta=lumoro-phone.desktop"),
                  std::string::npos);
    }
    if (hasTool("desktop-file-validate")) {
        EXPECT_EQ(testsupport::runCommand("desktop-file-validate '" + entry.string() + "'").status, 0);
    }
    const auto version = testsupport::runCommand("'" + (prefix / "bin/lumoro-phone").string() + "' --version");
    EXPECT_EQ(version.output.rfind("Lumoro Phone ", 0), 0u) << version.output;
}

}  // namespace
}  // namespace apptest
