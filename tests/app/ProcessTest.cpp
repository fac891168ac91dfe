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

#include "ProcessFixture.h"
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
