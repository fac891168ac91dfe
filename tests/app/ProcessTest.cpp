// The built application as a user starts it: on an X server of its own,
// with an empty HOME, a second copy handing over a link, the fixed control
// port, and the demo signed into under xdotool.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "ScreenPixels.h"
#include "Screenshots.h"
#include "app/MainWindow.h"
#include "app/SVWindowArchiver.h"
#include "platform/core/UserDefaults.h"
#include "store/lumMessage.h"
#include "testsupport/Baresip.h"
#include "testsupport/ChatService.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/RawHttpConnection.h"
#include "testsupport/RawSipPeer.h"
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

// The login window's first frame waits for nothing it does not draw: the
// control interface's HTTP and TLS libraries open after it (the loader's
// own record of each opening says when), and the interface, listening from
// the start, then answers.
TEST_F(ProcessTest, TheLoginWindowIsDrawnBeforeTheControlInterfaceOpensItsLibrariesAndThenAnswers) {
#if !defined(__x86_64__) || defined(LUMORO_UB_SANITIZED)
    GTEST_SKIP() << "the libraries are opened on first use on x86-64 builds without the sanitizers only";
#endif
    Home home;
    home.setting(R"({"control.port": 0})");
    AppRun app(LUMORO_APP_PATH, {"--first-frame"}, home, x.display(), {}, {"LD_DEBUG=files"});
    ASSERT_TRUE(app.waitForLog("control interface listening on 127.0.0.1:")) << app.log();
    const std::string listening = app.log().substr(position(app.log(), "control interface listening on 127.0.0.1:"));
    const int port = std::atoi(listening.c_str() + std::strlen("control interface listening on 127.0.0.1:"));
    ASSERT_GT(port, 0) << listening;
    testsupport::RawHttpConnection control(port);
    const auto reply = control.get("/agentStatus?");
    EXPECT_EQ(reply.status, 200) << app.log();
    const std::string log = app.log();
    const size_t firstFrame = position(log, "first-frame ");
    ASSERT_LT(firstFrame, log.size()) << log;
    // The loader's "calling init: <path>" line of a library marks its loading
    // (a mere look-up whether it is loaded names it too, with no such line).
    const std::regex initialised(R"(calling init: \S*/(libcpp-httplib|libssl|libcrypto)\.so)");
    std::set<std::string> seen;
    for (auto line = std::sregex_iterator(log.begin(), log.end(), initialised); line != std::sregex_iterator(); ++line) {
        seen.insert((*line)[1]);
        EXPECT_GT(size_t(line->position()), firstFrame) << (*line)[1] << " was loaded before the first frame";
    }
    EXPECT_EQ(seen.size(), 3u) << "not every library of the interface was loaded";
    EXPECT_EQ(app.stop(), 0);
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

// The demo keeps alice's client's output in its log file under the HOME's data folder.
bool waitForDemoLog(const Home& home, const std::string& fragment, double seconds = 30) {
    return waitFor([&] {
        return readFile(home.dir / ".local/share/lumoro-demo/alice.log").find(fragment) != std::string::npos;
    }, seconds);
}

TEST_F(ProcessTest, DemoSignInAsANewUserWouldAndQuitStopsTheServers) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    Home home;
    AppRun demo(LUMORO_DEMO_PATH, {LUMORO_APP_PATH}, home, x.display());
    ASSERT_TRUE(waitForDemoLog(home, "login window shown")) << demo.log();
    std::smatch m;
    const std::string banner = demo.log();
    EXPECT_EQ(banner.find("login window shown"), std::string::npos) << "the client's log stays off the banner";
    ASSERT_TRUE(std::regex_search(banner, m, std::regex("user alice\\s+password (\\S+)"))) << banner;
    const std::string password = m[1];
    ASSERT_TRUE(std::regex_search(banner, m, std::regex("kamailio:\\s+pid (\\d+)"))) << banner;
    const pid_t kamailio = std::stoi(m[1]);
    typeSignIn("alice", password);
    x.screenshot(shots() + "/demo-signing-in.png");
    ASSERT_TRUE(waitForDemoLog(home, "main window shown")) << demo.log();
    EXPECT_TRUE(demo.waitForLog("registrar: REGISTER from sip:7881000001@", 20)) << demo.log();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    x.screenshot(shots() + "/demo-main-window.png");

    EXPECT_EQ(quitWithCtrlQ(demo), 0) << demo.log();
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
        EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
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

// The sign-in's secrets and settings are written behind the main window:
// a quit the moment the main window shows still leaves them in their files,
// so the next start signs in on its own with the stored password.
TEST_F(ProcessTest, AQuitRightAfterTheSignInKeepsTheAccountForTheNextStart) {
    testsupport::TestService service(testsupport::TestService::Scheme::Https);
    testsupport::OrganisationService organisation(service, {{"alice", "alice-pw", "7881000001"}}, {});
    Home home;
    useOrganisation(home, organisation);
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));
        EXPECT_EQ(app.stop(), 0) << app.log();
        EXPECT_EQ(app.log().find("held in memory only"), std::string::npos) << app.log();
        EXPECT_EQ(app.log().find("lag behind"), std::string::npos) << app.log();
    }
    EXPECT_TRUE(fs::exists(home.dir / ".local/share/Lumoro Phone/secrets.dat"));
    EXPECT_EQ(plat::UserDefaults(home.dir / ".config/Lumoro Phone/user-defaults.json").string("username"), "alice");
    const size_t tokensBefore = service.requestsTo("POST", "/restapi/oauth/token/pbx/").size();
    AppRun again(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(again.waitForLog("main window shown")) << again.log();
    const auto tokens = service.requestsTo("POST", "/restapi/oauth/token/pbx/");
    ASSERT_EQ(tokens.size(), tokensBefore + 1);
    EXPECT_EQ(tokens.back().field("password").value_or(""), "alice-pw") << tokens.back().body;
    EXPECT_EQ(again.stop(), 0);
}

// A colleague calls the signed-in user: the incoming-call prompt comes up in
// front, Return answers it, the call window opens and the far end hears the
// answer; its hang-up closes the window again.
TEST_F(ProcessTest, AnIncomingCallIsAnsweredFromThePromptAndHasItsWindow) {
    if (!testsupport::Kamailio::available() || !testsupport::Baresip::available())
        GTEST_SKIP() << "kamailio or baresip is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    const testsupport::Kamailio& kamailio = org.kamailio;
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));

    testsupport::Baresip bob(org.colleague());
    ASSERT_TRUE(bob.start()) << bob.error();
    ASSERT_TRUE(bob.command("dial", "sip:7881000001@" + kamailio.domain()));
    // The prompt: a 250 by 150 panel in front.
    ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << app.log() << bob.log();
    x.screenshot(shots() + "/process-incoming-prompt.png");
    EXPECT_TRUE(answerThePromptWithReturn()) << "the prompt never took the keyboard";
    EXPECT_TRUE(bob.waitForLog("Call established", 20)) << bob.log() << app.log();
    // The call window: 600 points wide at the top of the screen; the prompt is gone.
    EXPECT_TRUE(waitFor([&] { return showsWindowOfSize(600) && !showsWindowOfSize(250, 150); }, 10)) << app.log();
    x.screenshot(shots() + "/process-call-window.png");
    ASSERT_TRUE(bob.command("hangup"));
    EXPECT_TRUE(waitFor([&] { return !showsWindowOfSize(600); }, 20)) << app.log();
    EXPECT_EQ(app.stop(), 0) << app.log();
}


// Bob writes to alice through the chat service while she is signed in: his
// row in the conversations list opens his conversation with his newest text
// just above the composer and his conversation marked read; the wheel
// brings his first text; one more text lands at the bottom and in the store.
TEST_F(ProcessTest, BobsTextsShowInHisConversationOpenedFromTheList) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    auto sql = [&](const std::string& statement) { return storeQuery(home, statement); };
    auto storedTexts = [&] {
        const std::string count = sql("select count(*) from MessagesTab");
        return count.empty() ? -1 : std::stoi(count);
    };
    const int64_t start = 1765000000000;
    auto push = [&](int n) {
        return chat.push("7881000001", pushedText("7881000002", "7881000001", "bob says " + std::to_string(n),
                                                  "bob-" + std::to_string(n), start + int64_t(n) * 1000));
    };
    for (int n = 1; n <= 65; ++n) ASSERT_TRUE(push(n));
    ASSERT_TRUE(waitFor([&] { return storedTexts() == 65; }, 30)) << app.log();

    auto unread = [&] {
        const std::string count = sql("select Has_Read from MessageSummaryTab where Partner_Contact = '7881000002'");
        return count.empty() ? -1 : std::stoi(count);
    };
    // The summary follows the look-up of the new sender's card.
    EXPECT_TRUE(waitFor([&] { return unread() > 0; }, 20)) << sql("select * from MessageSummaryTab");

    // Bob's row is the first of the conversations list.
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    x.screenshot(shots() + "/process-conversations-list.png");
    ASSERT_TRUE(openFirstConversation(app, *window, "7881000002")) << app.log();
    EXPECT_TRUE(waitFor([&] { return unread() == 0; }, 10)) << sql("select * from MessageSummaryTab");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x.screenshot(shots() + "/process-conversation-newest.png");

    // The wheel, over the list, up to the oldest end: bob's first text.
    const int listX = (*window)[0] + (*window)[2] - 250, listY = (*window)[1] + (*window)[3] / 2;
    testsupport::runCommand(x.env() + "xdotool mousemove " + std::to_string(listX) + " " + std::to_string(listY));
    // Each turn reads the next stored batch as the list nears its oldest end.
    EXPECT_TRUE(waitFor([&] {
        testsupport::runCommand(x.env() + "xdotool click --repeat 40 --delay 10 4");
        return app.log().find("all 65 stored messages of the conversation are read") != std::string::npos;
    }, 30)) << app.log();
    testsupport::runCommand(x.env() + "xdotool click --repeat 200 --delay 5 4");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x.screenshot(shots() + "/process-conversation-first.png");

    // A 66th text while the user reads the oldest: stored, and at the bottom
    // once the wheel goes back down.
    ASSERT_TRUE(push(66));
    EXPECT_TRUE(waitFor([&] { return storedTexts() == 66; }, 20)) << app.log();
    testsupport::runCommand(x.env() + "xdotool click --repeat 300 --delay 5 5");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    x.screenshot(shots() + "/process-conversation-66th.png");

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

// ---- SIP seen from the far side: the registrar, the history file, bad senders ----

size_t countIn(const std::string& text, const std::string& fragment) {
    size_t count = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++count;
    return count;
}

// The control interface's port, from the run's log.
int controlPortOf(const AppRun& app) { return app.controlPort(); }

// A control-interface request as a CRM sends it; the HTTP status.
int controlRequest(int port, const std::string& target) {
    const auto result = testsupport::runCommand("curl -s -o /dev/null -w '%{http_code}' 'http://127.0.0.1:" +
                                                std::to_string(port) + target + "'");
    return result.output.empty() ? 0 : std::atoi(result.output.c_str());
}

// A request from a raw peer through kamailio to the signed-in user.
std::string rawRequest(const std::string& method, const std::string& id, const std::string& fromUser,
                       const std::string& domain, uint16_t rawPort, const std::string& extra, const std::string& body) {
    const std::string via = "127.0.0.1:" + std::to_string(rawPort);
    return method + " sip:7881000001@" + domain + " SIP/2.0\r\nVia: SIP/2.0/UDP " + via + ";rport;branch=z9hG4bK-" +
           id + "\r\nMax-Forwards: 70\r\nFrom: <sip:" + fromUser + "@" + domain + ">;tag=" + id +
           "\r\nTo: <sip:7881000001@" + domain + ">\r\nCall-ID: " + id + "@raw\r\nCSeq: 1 " + method + "\r\n" +
           "Contact: <sip:raw@" + via + ">\r\n" + extra + "Content-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

class SipProcessTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        if (IsSkipped()) return;
        if (!testsupport::Kamailio::available() || !testsupport::Baresip::available() || !hasTool("sqlite3") ||
            !hasTool("curl"))
            GTEST_SKIP() << "kamailio, baresip, sqlite3 or curl is not installed";
        ASSERT_TRUE(kamailio.start()) << kamailio.error();
        organisation = std::make_unique<testsupport::OrganisationService>(
            service, std::vector<testsupport::OrganisationUser>{{"alice", "alice-pw", "7881000001"}},
            testsupport::OrganisationRegistrar::of(kamailio));
        useOrganisation(home, *organisation);
    }
    // Signs in and waits for the registrar to hold the user's binding.
    void signInAndRegister(AppRun& app) {
        ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));
        ASSERT_TRUE(waitFor([&] { return kamailio.bindings("7881000001").size() == 1; }, 30)) << kamailio.log();
    }
    // Bob calls the user and the user answers at the prompt with Return.
    void bobCallsAndIsAnswered(testsupport::Baresip& bob, AppRun& app) {
        // One dial: from the first binding on, a call reaches the user.
        ASSERT_TRUE(bob.command("dial", "sip:7881000001@" + kamailio.domain()));
        ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << app.log() << bob.log();
        EXPECT_TRUE(answerThePromptWithReturn()) << "the prompt never took the keyboard";
        ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(600) && !showsWindowOfSize(250, 150); }, 20))
            << app.log();
    }

    // The call window's end button: 90 by 40 points, 10 from the right edge
    // and 30 from the bottom of the 600 by 140 window (or from its top, when
    // the view's coordinates run downwards).
    void clickEndButton() const {
        for (const bool fromBottom : {true, false}) {
            std::optional<std::array<int, 4>> window;
            for (const auto& g : windowGeometries())
                if (g[2] == 600) window = g;
            if (!window) return;
            const auto [left, top, width, height] = *window;
            const int y = fromBottom ? top + height - 50 : top + 50;
            testsupport::runCommand(x.env() + "xdotool mousemove " + std::to_string(left + width - 55) + " " +
                                    std::to_string(y) + " click 1");
            if (waitFor([&] { return !showsWindowOfSize(600); }, 3)) return;
        }
        ADD_FAILURE() << "the end button did not end the call";
    }

    testsupport::Kamailio kamailio;
    testsupport::TestService service{testsupport::TestService::Scheme::Https};
    std::unique_ptr<testsupport::OrganisationService> organisation;
    Home home;
};

// Logout through the control interface: the un-REGISTER answers the
// registrar's challenge with the user's own name, the registrar drops the
// binding (its location listing is empty), a call to the user fails at once
// at the registrar, and the next sign-in leaves exactly one binding.
TEST_F(SipProcessTest, LogoutLeavesNoBindingAndTheNextSignInHoldsOne) {
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInAndRegister(app));
    const int control = controlPortOf(app);
    ASSERT_GT(control, 0) << app.log();
    const size_t registersBefore = countIn(kamailio.log(), "REQ REGISTER");
    const size_t logBefore = kamailio.log().size();

    ASSERT_EQ(controlRequest(control, "/logout?"), 200);
    ASSERT_TRUE(waitFor([&] { return kamailio.bindings("7881000001").empty(); }, 20))
        << "still registered after logout\n" << kamailio.log();
    const std::string afterLogout = kamailio.log().substr(logBefore);
    EXPECT_GT(countIn(kamailio.log(), "REQ REGISTER"), registersBefore);
    EXPECT_EQ(countIn(afterLogout, "auth=[]"), 0u) << "an un-REGISTER answered without the user's name";
    EXPECT_GT(countIn(afterLogout, "auth=[7881000001]"), 0u);

    testsupport::RawSipPeer raw;
    const auto started = Clock::now();
    ASSERT_TRUE(raw.sendTo(kamailio.udpPort(), rawRequest("INVITE", "afterlogout", "7881000002", kamailio.domain(),
                                                          raw.port(), "", "")));
    const std::string answer = raw.waitFor([](const std::string& m) { return testsupport::sipStatus(m) >= 300; }, 10);
    EXPECT_EQ(testsupport::sipStatus(answer), 404) << answer;
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));

    ASSERT_TRUE(waitFor([&] { return countIn(app.log(), "login window shown") >= 2; }, 20)) << app.log();
    // The login window may keep the user's name: both fields are typed over.
    ASSERT_TRUE(waitForKeyboardFocus()) << app.log();
    for (const char* step : {"key ctrl+a", "type --delay 40 'alice'", "key Tab", "key ctrl+a",
                             "type --delay 40 'alice-pw'", "key Return"}) {
        testsupport::runCommand(x.env() + "xdotool " + step);
    }
    ASSERT_TRUE(waitFor([&] { return countIn(app.log(), "main window shown") >= 2; }, 30)) << app.log();
    ASSERT_TRUE(waitFor([&] { return !kamailio.bindings("7881000001").empty(); }, 30)) << kamailio.log();
    EXPECT_EQ(kamailio.bindings("7881000001").size(), 1u);
    EXPECT_EQ(app.stop(), 0) << app.log();
}

// Calls ended by the control interface's /hangup and by the far end each
// leave their history row with an end time after its start time.
TEST_F(SipProcessTest, CallsEndedByHangupOrTheFarEndKeepTheirEndTime) {
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInAndRegister(app));
    const int control = controlPortOf(app);
    ASSERT_GT(control, 0) << app.log();
    testsupport::Baresip bob({.user = "7881000002", .registrar = kamailio.registrar("udp"),
                              .domain = kamailio.domain(), .password = kamailio.password(), .autoAnswer = false});
    ASSERT_TRUE(bob.start()) << bob.error();

    for (const std::string endedBy : {"end button", "hangup", "far end"}) {
        SCOPED_TRACE(endedBy);
        ASSERT_NO_FATAL_FAILURE(bobCallsAndIsAnswered(bob, app));
        // Over a second, so the end time is after the start time.
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        if (endedBy == "end button") {
            x.screenshot(shots() + "/process-call-window-before-end.png");
            clickEndButton();
        } else if (endedBy == "hangup") {
            EXPECT_EQ(controlRequest(control, "/hangup?"), 200);
        } else {
            ASSERT_TRUE(bob.command("hangup"));
        }
        ASSERT_TRUE(waitFor([&] { return !showsWindowOfSize(600); }, 20)) << app.log();
        ASSERT_TRUE(waitFor([&] {
            return storeQuery(home, "SELECT End_Time > Start_Time FROM HistoryTab ORDER BY ID DESC LIMIT 1") == "1";
        }, 10)) << storeQuery(home, "SELECT ID, Start_Time, End_Time FROM HistoryTab");
    }
    EXPECT_EQ(storeQuery(home, "SELECT COUNT(*) FROM HistoryTab WHERE End_Time > Start_Time"), "3");
    EXPECT_EQ(app.stop(), 0) << app.log();
}

// A MESSAGE and an INVITE from a sender whose name is not UTF-8: the program
// stays up and signed in, the message is stored with the bad bytes replaced,
// the INVITE rings, and the next call rings too.
TEST_F(SipProcessTest, SenderNamedInBadUtf8NeitherStopsTheProgramNorItsSession) {
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInAndRegister(app));
    testsupport::RawSipPeer raw;
    const std::string body = R"({"message":{"msg_type":"0","msg_content":"aGVsbG8=","touserid":"7881000001"}})";
    ASSERT_TRUE(raw.sendTo(kamailio.udpPort(), rawRequest("MESSAGE", "badsender", "\xff", kamailio.domain(), raw.port(),
                                                          "Content-Type: text/plain\r\n", body)));
    const std::string taken = raw.waitFor([](const std::string& m) { return testsupport::sipStatus(m) >= 200; }, 10);
    EXPECT_EQ(testsupport::sipStatus(taken), 200) << taken << app.log();
    const std::string repaired = "FROM MessagesTab WHERE hex(Partner_Contact) = 'EFBFBD'";
    ASSERT_TRUE(waitFor([&] { return storeQuery(home, "SELECT COUNT(*) " + repaired) == "1"; }, 10))
        << storeQuery(home, "SELECT hex(Partner_Contact) FROM MessagesTab") << app.log();
    EXPECT_NE(storeQuery(home, "SELECT hex(Message_Content) " + repaired).find("EFBFBD"), std::string::npos);

    const std::string offer = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                              "m=audio 40000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";
    ASSERT_TRUE(raw.sendTo(kamailio.udpPort(), rawRequest("INVITE", "badcaller", "\xff\xfe", kamailio.domain(),
                                                          raw.port(), "Content-Type: application/sdp\r\n", offer)));
    ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << app.log();
    x.screenshot(shots() + "/process-bad-utf8-caller.png");
    std::string cancel = rawRequest("CANCEL", "badcaller", "\xff\xfe", kamailio.domain(), raw.port(), "", "");
    ASSERT_TRUE(raw.sendTo(kamailio.udpPort(), cancel));
    ASSERT_TRUE(waitFor([&] { return !showsWindowOfSize(250, 150); }, 20)) << app.log();

    testsupport::Baresip bob({.user = "7881000002", .registrar = kamailio.registrar("udp"),
                              .domain = kamailio.domain(), .password = kamailio.password(), .autoAnswer = false});
    ASSERT_TRUE(bob.start()) << bob.error();
    ASSERT_TRUE(bob.command("dial", "sip:7881000001@" + kamailio.domain()));
    EXPECT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << app.log() << bob.log();
    ASSERT_TRUE(bob.command("hangup"));
    EXPECT_EQ(app.stop(), 0) << app.log();
}


// The login window's light titles ("Meeting", "Register", and "Back" in the
// meeting-key mode) are drawn on the panel's dark background picture: each
// reads at a contrast of at least 3:1 where it is drawn.
TEST_F(ProcessTest, TheLoginWindowsLightTitlesReadOnTheirBackground) {
    Home home;
    home.setting(R"({"control.port": 0})");
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(app.waitForLog("login window shown")) << app.log();
    const auto geometry = windowGeometry();
    ASSERT_TRUE(geometry);
    const auto [left, top, width, height] = *geometry;
    // The 500 by 300 panel is centred in the 430 by 300 content; the round
    // buttons are at x 380 of it, 70 by 40, at y 25 and 95 from its bottom.
    const int panelLeft = left + (width - 500) / 2, bottom = top + height;
    const ScreenRect registerButton{panelLeft + 380 + 6, bottom - 65 + 4, 70 - 12, 40 - 8};
    const ScreenRect modeButton{panelLeft + 380 + 6, bottom - 135 + 4, 70 - 12, 40 - 8};

    std::optional<ScreenPixels> shot;
    ASSERT_TRUE(waitFor([&] {
        shot = shoot("login-window-titles.png");
        return shot && shot->inkPixels(registerButton) > 20 && shot->inkPixels(modeButton) > 20;
    }, 15)) << "no readable title on the round buttons";
    EXPECT_GE(shot->textContrast(registerButton), 3.0);
    EXPECT_GE(shot->textContrast(modeButton), 3.0);
    // The panel's top half shows the picture, not an empty light panel.
    const ScreenRect upperPanel{panelLeft + 60, bottom - 290, 380, 100};
    EXPECT_LT(relativeLuminance(shot->groundOf(upperPanel)), 0.2);

    clickAt(modeButton.midX(), modeButton.midY());  // to the meeting-key mode: the button reads "Back"
    // The user-identifier field (white, at y 120 of the panel) hides in that mode.
    const ScreenRect identifierField{panelLeft + 160, bottom - 138, 180, 16};
    std::optional<ScreenPixels> meeting;
    ASSERT_TRUE(waitFor([&] {
        meeting = shoot("login-window-meeting-mode.png");
        return meeting && relativeLuminance(meeting->groundOf(identifierField)) < 0.2;
    }, 15)) << "the mode button did not switch to the meeting-key mode";
    EXPECT_GE(meeting->textContrast(modeButton), 3.0);
    EXPECT_EQ(app.stop(), 0);
}

// The two search fields of the main window: the toolbar's takes typed
// text, and the list's takes the focus at the first click, every time.
TEST_F(ProcessTest, TheSearchFieldsTakeTypedTextAndTheFirstClick) {
    testsupport::TestService service(testsupport::TestService::Scheme::Https);
    testsupport::OrganisationService organisation(service, {{"alice", "alice-pw", "7881000001"}}, {});
    Home home;
    useOrganisation(home, organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));

    // The boxes are the kit's light grey (244, 244, 244): the toolbar's is
    // 200 by 25, the list's 210 by 32, both less their one-point edge.
    std::optional<ScreenRect> toolbarBox, listBox;
    ASSERT_TRUE(waitFor([&] {
        const auto shot = shoot("search-fields.png");
        if (!shot) return false;
        toolbarBox.reset();
        listBox.reset();
        for (const ScreenRect& box : shot->boxesOf(244, 244, 244, 150, 18)) {
            if (box.height <= 25) toolbarBox = box;
            else if (box.height <= 32) listBox = box;
        }
        return toolbarBox && listBox;
    }, 20)) << "the search fields are not on the screen";
    // The text's place: right of the magnifier, inside the box.
    auto textPlace = [](const ScreenRect& box) { return ScreenRect{box.x + 30, box.y + 3, box.width - 60, box.height - 6}; };
    // The magnifier ends left of the placeholder: the "S" of "Search" is not covered.
    {
        const auto shot = shoot("search-fields-placeholder.png");
        ASSERT_TRUE(shot);
        const ScreenRect icon{toolbarBox->x + 12, toolbarBox->y + 2, 16, toolbarBox->height - 4};
        EXPECT_GT(shot->inkPixels(icon, 1.5), 0) << "no magnifier";
        EXPECT_GT(shot->inkPixels(ScreenRect{toolbarBox->x + 31, toolbarBox->y + 3, 8, toolbarBox->height - 6}, 1.5), 0)
            << "no first letter of the placeholder";
    }

    clickAt(toolbarBox->midX(), toolbarBox->midY());
    xdotool("type --delay 40 'alice'");
    std::optional<ScreenPixels> typed;
    EXPECT_TRUE(waitFor([&] {
        typed = shoot("search-toolbar-typed.png");
        return typed && typed->inkPixels(textPlace(*toolbarBox)) > 30;
    }, 10)) << "the toolbar's search field shows no typed text";
    if (typed) EXPECT_GE(typed->textContrast(textPlace(*toolbarBox)), 3.0);

    // The list's field shows what the toolbar's holds, and nothing goes back
    // the other way. Twenty times: the focus is in the toolbar's field; after
    // one click on the list's field, a typed letter lengthens the list's text
    // and leaves the toolbar's as it was; Backspace takes it away again. A
    // letter is some 6 points wide, the text cursor one at the text's end.
    // The text's place here stops short of the clear button at the right.
    auto typedPlace = [](const ScreenRect& box) { return ScreenRect{box.x + 30, box.y + 3, box.width - 70, box.height - 6}; };
    const ScreenRect listText = typedPlace(*listBox), toolbarText = typedPlace(*toolbarBox);
    std::optional<ScreenPixels> before;
    ASSERT_TRUE(waitFor([&] {
        before = shoot("search-list-before.png");
        return before && before->lastInkColumn(listText) >= 0;
    }, 10)) << "the list's field does not show the toolbar's text";
    const int listEnd = before->lastInkColumn(listText), toolbarEnd = before->lastInkColumn(toolbarText);
    auto letterAdded = [&](const ScreenPixels& shot, const ScreenRect& text, int end) {
        return shot.lastInkColumn(text) > end + 3;
    };
    int focused = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        clickAt(toolbarBox->midX(), toolbarBox->midY());
        clickAt(listBox->midX(), listBox->midY());
        xdotool("type 'x'");
        std::optional<ScreenPixels> shot;
        const bool shown = waitFor([&] {
            shot = shoot("search-list-try.png");
            return shot && letterAdded(*shot, listText, listEnd);
        }, 5);
        if (shown && !letterAdded(*shot, toolbarText, toolbarEnd)) ++focused;
        if (attempt == 0 && shown) x.screenshot(shots() + "/search-list-typed.png");
        xdotool("key BackSpace");
        ASSERT_TRUE(waitFor([&] {
            shot = shoot("search-list-try.png");
            return shot && !letterAdded(*shot, listText, listEnd) && !letterAdded(*shot, toolbarText, toolbarEnd);
        }, 5)) << "the typed letter stays after Backspace (attempt " << attempt << ")";
    }
    EXPECT_EQ(focused, 20);
    EXPECT_EQ(app.stop(), 0);
}

// A colleague's call, answered: the call window collapses to its strip at
// the top centre once the pointer has left it; the strip shows the caller
// and the running time, and a click on it brings the whole window back.
TEST_F(ProcessTest, TheCollapsedCallWindowShowsTheCallAndExpandsOnAClick) {
    if (!testsupport::Kamailio::available() || !testsupport::Baresip::available())
        GTEST_SKIP() << "kamailio or baresip is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    const testsupport::Kamailio& kamailio = org.kamailio;
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    testsupport::Baresip bob(org.colleague());
    ASSERT_TRUE(bob.start()) << bob.error();
    ASSERT_TRUE(bob.command("dial", "sip:7881000001@" + kamailio.domain()));
    ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << app.log() << bob.log();
    EXPECT_TRUE(answerThePromptWithReturn()) << "the prompt never took the keyboard";
    ASSERT_TRUE(bob.waitForLog("Call established", 20)) << bob.log() << app.log();
    ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(600) && !showsWindowOfSize(250, 150); }, 10)) << app.log();

    // The call window among the windows of that title, by its width.
    auto callWindow = [&]() -> std::optional<std::array<int, 4>> {
        for (const auto& g : windowGeometries())
            if (g[2] == 600) return g;
        return std::nullopt;
    };
    // In and out again: three seconds after the pointer left, the strip.
    const auto expanded = callWindow();
    ASSERT_TRUE(expanded);
    xdotool("mousemove " + std::to_string((*expanded)[0] + 300) + " " + std::to_string((*expanded)[1] + 60));
    xdotool("mousemove 100 700");
    ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(600, 22); }, 15)) << app.log();
    const auto collapsed = callWindow();
    ASSERT_TRUE(collapsed);
    const auto [left, top, width, height] = *collapsed;
    EXPECT_EQ(left, 1280 / 2 - 300);
    EXPECT_EQ(top, 10);
    const ScreenRect strip{left + 8, top + 2, width - 16, height - 4};
    std::optional<ScreenPixels> first;
    ASSERT_TRUE(waitFor([&] {
        first = shoot("call-window-collapsed.png");
        return first && first->inkPixels(strip) > 40;
    }, 10)) << "the collapsed strip shows nothing";
    EXPECT_GE(first->textContrast(strip), 3.0);
    // The time goes on in the strip.
    EXPECT_TRUE(waitFor([&] {
        const auto later = shoot("call-window-collapsed-later.png");
        if (!later) return false;
        for (int y = strip.y; y < strip.y + strip.height; ++y)
            for (int x0 = strip.x; x0 < strip.x + strip.width; ++x0)
                if (contrastRatio(later->at(x0, y), first->at(x0, y)) > 1.5) return true;
        return false;
    }, 10)) << "the strip's time does not advance";

    // The pointer on the strip expands the window: the line no longer
    // covers its top (the call screen's dark top and the party's name show
    // there), and a click there makes it key.
    xdotool("mousemove " + std::to_string(1280 / 2) + " " + std::to_string(top + height / 2));
    EXPECT_TRUE(waitFor([&] { return showsWindowOfSize(600, 140); }, 10)) << "no expansion under the pointer";
    EXPECT_TRUE(waitFor([&] {
        const auto shot = shoot("call-window-under-the-pointer.png");
        return shot && relativeLuminance(shot->groundOf(strip)) < 0.2;
    }, 10)) << "the strip's line covers the top of the expanded window";
    xdotool("click 1");
    x.screenshot(shots() + "/call-window-clicked.png");
    EXPECT_TRUE(waitFor([&] { return showsWindowOfSize(600, 140); }, 10)) << [&] {
        std::string sizes;
        for (const auto& g : windowGeometries())
            sizes += std::to_string(g[0]) + "," + std::to_string(g[1]) + " " + std::to_string(g[2]) + "x" +
                     std::to_string(g[3]) + "; ";
        return sizes;
    }();
    // Key now: the title line has gone, the call screen's dark top shows there.
    EXPECT_TRUE(waitFor([&] {
        const auto shot = shoot("call-window-expanded-by-click.png");
        return shot && relativeLuminance(shot->groundOf(strip)) < 0.2;
    }, 10)) << "the title line stays after the click";
    ASSERT_TRUE(bob.command("hangup"));
    EXPECT_TRUE(waitFor([&] { return !showsWindowOfSize(600); }, 20)) << app.log();
    EXPECT_EQ(app.stop(), 0) << app.log();
}

// A sign-in as a healthy session has it: the push channel opens with the
// user's token at the first try, the login notice is taken by the service,
// and the presence publication is answered by the domain, not looped back.
TEST_F(ProcessTest, ASignInLeavesNoErrorAtTheOrganisationsServices) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    const testsupport::Kamailio& kamailio = org.kamailio;
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));
    testsupport::ChatService& chat = org.organisation->chat();
    EXPECT_TRUE(waitFor([&] { return chat.openSockets("7881000001") == 1; }, 20)) << app.log();
    EXPECT_TRUE(waitFor([&] { return !chat.posts().empty(); }, 20)) << app.log();
    // The reply to the post has come back by now or soon.
    EXPECT_FALSE(app.waitForLog("did not accept message", 3)) << app.log();
    // A logout (asked through the control interface, as a CRM does)
    // publishes the user offline: the domain answers it.
    std::smatch m;
    const std::string log = app.log();
    ASSERT_TRUE(std::regex_search(log, m, std::regex("control interface listening on 127.0.0.1:(\\d+)"))) << log;
    testsupport::runCommand("curl -s 'http://127.0.0.1:" + std::string(m[1]) + "/logout?' >/dev/null");
    EXPECT_TRUE(waitFor([&] { return kamailio.log().find("REQ PUBLISH") != std::string::npos; }, 30)) << kamailio.log();
    EXPECT_TRUE(app.waitForLog("PUBLISH answered 200", 10) || app.log().find("PUBLISH failed") == std::string::npos);
    for (const auto& upgrade : chat.upgrades()) EXPECT_TRUE(upgrade.accepted) << upgrade.target;
    EXPECT_EQ(chat.upgrades().size(), 1u);
    EXPECT_EQ(kamailio.log().find("REPLY 501"), std::string::npos) << kamailio.log();
    EXPECT_EQ(kamailio.countInLog("REQ PUBLISH"), kamailio.countInLog("REQ PUBLISH proto=udp from=sip:7881000001@"));
    EXPECT_EQ(app.stop(), 0);
}

// What the demo prints is enough for another SIP phone: a baresip set up
// from those lines alone registers as bob and calls alice, who signs in.
TEST_F(ProcessTest, TheDemosLinesLetASecondSoftphoneRegisterAsTheOtherUser) {
    if (!testsupport::Kamailio::available() || !testsupport::Baresip::available())
        GTEST_SKIP() << "kamailio or baresip is not installed";
    Home home;
    AppRun demo(LUMORO_DEMO_PATH, {LUMORO_APP_PATH}, home, x.display());
    ASSERT_TRUE(waitForDemoLog(home, "login window shown")) << demo.log();
    const std::string banner = demo.log();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(banner, m, std::regex("SIP domain:\\s+(\\S+)"))) << banner;
    const std::string domain = m[1];
    ASSERT_TRUE(std::regex_search(banner, m, std::regex("registrar:\\s+(\\S+) port (\\d+) \\((\\w+)\\)"))) << banner;
    std::string transport = m[3];
    std::transform(transport.begin(), transport.end(), transport.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string registrar = "sip:" + std::string(m[1]) + ":" + std::string(m[2]) + ";transport=" + transport;
    ASSERT_TRUE(std::regex_search(banner, m, std::regex("bob:\\s+SIP user (\\S+), SIP password (\\S+)"))) << banner;
    const std::string bobUser = m[1], bobPassword = m[2];
    ASSERT_TRUE(std::regex_search(banner, m, std::regex("alice:\\s+SIP user (\\S+),"))) << banner;
    const std::string aliceUser = m[1];
    ASSERT_TRUE(std::regex_search(banner, m, std::regex("user alice\\s+password (\\S+)"))) << banner;
    const std::string alicePassword = m[1];

    testsupport::Baresip bob({.user = bobUser, .registrar = registrar, .domain = domain, .password = bobPassword,
                              .autoAnswer = false});
    ASSERT_TRUE(bob.start()) << bob.error();  // returns once the registration succeeded
    EXPECT_TRUE(demo.waitForLog("registrar: REGISTER from sip:" + bobUser + "@", 20)) << demo.log();

    typeSignIn("alice", alicePassword);
    ASSERT_TRUE(waitForDemoLog(home, "main window shown")) << demo.log();
    ASSERT_TRUE(demo.waitForLog("registrar: REGISTER from sip:" + aliceUser + "@", 20)) << demo.log();
    // Carol's invitation to the demo's conference waits for alice's first sign-in: declined, its prompt goes.
    ASSERT_TRUE(waitForDemoLog(home, "the invitation to conference")) << demo.log();
    std::optional<std::array<int, 4>> invitation;
    ASSERT_TRUE(waitFor([&] { return (invitation = shownWindowOfSize(250, 150)).has_value(); }, 20)) << demo.log();
    clickAt((*invitation)[0] + 125, (*invitation)[1] + 12);
    ASSERT_TRUE(pressOnThePrompt("Escape")) << demo.log();
    ASSERT_TRUE(waitFor([&] { return !showsWindowOfSize(250, 150); }, 20)) << demo.log();
    ASSERT_TRUE(bob.command("dial", "sip:" + aliceUser + "@" + domain));
    EXPECT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << demo.log() << bob.log();
    x.screenshot(shots() + "/demo-call-from-the-second-softphone.png");
    bob.command("hangup");
    EXPECT_TRUE(waitFor([&] { return !showsWindowOfSize(250, 150); }, 20)) << demo.log();
    // A healthy session: nothing refused at every sign-in.
    EXPECT_EQ(demo.log().find("did not accept message"), std::string::npos) << demo.log();
    // No window holds the keyboard once the prompt has gone (no window
    // manager hands it back), so the demo is ended as a terminal ends it.
    EXPECT_EQ(demo.stop(SIGTERM), 0) << demo.log();
    EXPECT_NE(demo.log().find("demo servers stopped"), std::string::npos) << demo.log();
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
    // The user is told where the unreadable store is kept, and closes the alert.
    ASSERT_TRUE(closeAlertWithReturn("The message store was damaged")) << app.log();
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
