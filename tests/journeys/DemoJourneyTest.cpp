// The demo across runs: alice's HOME and the users' passwords stay under the
// data folder, so the second run signs her in from the first run's stored
// account with its history; --fresh starts empty; --second starts bob's
// client beside hers. The clients' output goes to their log files. The
// first run shows the seeded organisation: its directory, its group, carol's
// conference (her invitation waits for alice, who accepts it, and for bob
// in his client beside hers), and its
// camera, found by discovery, previewed and listed in the camera popover.

#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "BusProcesses.h"
#include "CameraPreviewSteps.h"
#include "JourneyFixture.h"
#include "testsupport/FreePorts.h"
#include "testsupport/RtspSource.h"

namespace apptest {
namespace {

using testsupport::waitFor;

class DemoJourneyTest : public WithCameraPreview<JourneyScreenTest> {
protected:
    fs::path folder() const { return home.dir / ".local/share/lumoro-demo"; }
    std::string clientLog(const std::string& user) const { return testsupport::readFile(folder() / (user + ".log")); }
    bool waitForClientLog(const std::string& user, const std::string& fragment, double seconds = 30) const {
        return waitFor([&] { return clientLog(user).find(fragment) != std::string::npos; }, seconds);
    }
    std::string password(const AppRun& demo, const std::string& user) const {
        std::smatch m;
        const std::string banner = demo.log();
        return std::regex_search(banner, m, std::regex("user " + user + "\\s+password (\\S+)")) ? std::string(m[1]) : "";
    }
    std::string aliceStore(const std::string& sql) const { return storeOf("alice", sql); }
    std::string storeOf(const std::string& user, const std::string& sql) const {
        return testsupport::runCommand("sqlite3 '" + (folder() / user / ".local/share/Lumoro Phone/lumoro_mac.db").string() +
                                       "' \"" + sql + "\"")
            .output;
    }
    // The client's process, from the lines of its log ("<date> <time> <level> [<pid>] ...").
    std::string clientPid(const std::string& user) const {
        std::smatch m;
        const std::string log = clientLog(user);
        return std::regex_search(log, m, std::regex(" \\[(\\d+)\\] ")) ? std::string(m[1]) : "";
    }
    // Two login windows may lie one over the other: the client's comes to
    // the front and a click on its background gives it the keyboard (focused
    // by xdotool alone, it did not always keep it).
    bool giveTheKeyboardToTheLoginWindowOf(const std::string& pid) const {
        return waitFor([&] {
            const auto ids = shownWindowIds(x, "--pid " + pid + " --name '^Lumoro Phone$'");
            const auto window = ids.empty() ? std::nullopt : testsupport::windowGeometryOf(x.display(), ids.front());
            if (!window) return false;
            raiseWindow(ids.front());
            clickInWindow(*window, 20, 40);
            return testsupport::runCommand(x.env() + "xdotool getwindowfocus getwindowpid 2>/dev/null").output == pid + "\n";
        }, 15);
    }
    Home home;
};

// F1 (start the demo and sign in) and F10 (history after quitting and
// restarting the demo): alice's text in carol's conference, accepted at her
// first sign-in, is taken by the group and is still hers in the next run.
TEST_F(DemoJourneyTest, TheSecondRunKeepsTheFirstRunsAccountAndHistory) {
    std::string first;
    {
        AppRun demo(LUMORO_DEMO_PATH, {LUMORO_APP_PATH}, home, x.display());
        ASSERT_TRUE(waitForClientLog("alice", "login window shown")) << demo.log();
        first = password(demo, "alice");
        ASSERT_FALSE(first.empty()) << demo.log();
        EXPECT_EQ(demo.log().find("login window shown"), std::string::npos) << "the client's log stays off the banner";
        typeSignIn("alice", first);
        ASSERT_TRUE(waitForClientLog("alice", "main window shown")) << demo.log();
        ASSERT_TRUE(waitFor([&] { return aliceStore("select count(*) from UserInfoTab").rfind("1", 0) == 0; }, 20));
        // The seeded organisation: six colleagues, and carol's words in their walking group.
        EXPECT_TRUE(waitForClientLog("alice", "company directory of 6 users loaded")) << clientLog("alice");
        EXPECT_TRUE(waitForClientLog("alice", "is named \"Walk Group\"")) << clientLog("alice");
        if (testsupport::RtspSource::available()) {
            EXPECT_NE(demo.log().find("camera:    ONVIF at"), std::string::npos) << demo.log();
            // Found by the client's discovery, which asked the camera for its stream.
            EXPECT_TRUE(waitForClientLog("alice", "after call GetStreamUris, uri: rtsp://127.0.0.1:")) << clientLog("alice");
            // Stored, previewed with its picture, and listed in the switch-camera popover.
            ASSERT_TRUE(startCameraPreview([&](double seconds) {
                return waitForClientLog("alice", "onvifUrlAppending = rtsp://127.0.0.1:", seconds);
            })) << clientLog("alice");
            EXPECT_TRUE(previewShowsPicture(*previewWindow(), "journey-demo-camera-preview.png")) << clientLog("alice");
            EXPECT_EQ(aliceStore("select count(*) from LocalCameraInfoTable where URL like 'rtsp://127.0.0.1:%' and "
                                 "cameraEnable = 1"),
                      "1\n");
            ASSERT_TRUE(openCameraPopover()) << clientLog("alice");
            ASSERT_TRUE(shoot("journey-demo-camera-popover.png"));
            xdotool("key Escape");
        }
        // Carol's conference: her invitation waited for alice; accepted, it is listed.
        const std::string planning = demo::kPlanningId;
        const std::string sentInPlanning =
            "select count(*) from GroupMessageTab where Group_UUID = '" + planning + "' and Message_Content like '%TW9uZGF5IHN1aXRzIG1l%'";
        ASSERT_TRUE(waitForClientLog("alice", "the invitation to conference " + planning + " is shown")) << clientLog("alice");
        std::optional<std::array<int, 4>> prompt;
        ASSERT_TRUE(waitFor([&] { return (prompt = shownWindowOfSize(250, 150)).has_value(); }, 20)) << clientLog("alice");
        ASSERT_TRUE(shoot("journey-demo-invitation.png"));
        // The prompt came up while the test raised the main window for the
        // camera popover, and stays below it (it does not keep above the
        // other windows): brought forward as from the task bar, then clicked,
        // since the keyboard may be the camera preview's.
        wm.activate(shownWindowIdOfSize(x, 250, 150));
        clickAt((*prompt)[0] + 125, (*prompt)[1] + 12);
        ASSERT_TRUE(answerThePromptWithReturn()) << clientLog("alice");
        ASSERT_TRUE(waitForClientLog("alice", "accepted conference " + planning + " opened")) << clientLog("alice");
        EXPECT_EQ(aliceStore("select Conf_Name from ConferenceInfoTab where Group_UUID = '" + planning + "'"),
                  "Monday Planning\n");
        // Her first words in it: the conference's group takes them.
        ASSERT_TRUE(waitForClientLog("alice", "the composer has the keyboard")) << clientLog("alice");
        const auto main = windowGeometry();
        ASSERT_TRUE(main);
        // A click into the composer: the camera preview may hold the keyboard.
        ASSERT_TRUE(waitFor([&] {
            clickInWindow(*main, (*main)[2] * 65 / 100, (*main)[3] - 29);
            return waitForKeyboardFocus(2);
        }, 20));
        xdotool("type --delay 40 'Monday suits me'");
        xdotool("key Return");
        ASSERT_TRUE(waitFor([&] { return aliceStore(sentInPlanning) == "1\n"; }, 20)) << clientLog("alice");
        EXPECT_EQ(clientLog("alice").find("the group did not take the text"), std::string::npos) << clientLog("alice");
        ASSERT_TRUE(shootSettled("journey-demo-seeded.png"));
        const auto window = windowGeometry();
        ASSERT_TRUE(window);
        EXPECT_TRUE(waitFor([&] {
            clickInWindow(*window, kContactsTabX, (*window)[3] - kTabStripFromBottom);
            return waitForClientLog("alice", "contacts list shows the add-contact row and 6 users", 3);
        }, 20)) << clientLog("alice");
        ASSERT_TRUE(shoot("journey-demo-contacts.png"));
        EXPECT_EQ(quitWithCtrlQ(demo), 0) << demo.log();
    }
    const std::string firstRunLog = clientLog("alice");
    {
        AppRun demo(LUMORO_DEMO_PATH, {LUMORO_APP_PATH}, home, x.display());
        ASSERT_TRUE(demo.waitForLog("sign in as one of")) << demo.log();
        // No typing: the stored account signs in against this run's servers.
        ASSERT_TRUE(waitFor([&] {
            const std::string log = clientLog("alice");
            return log.size() > firstRunLog.size() && log.find("main window shown", firstRunLog.size()) != std::string::npos;
        }, 40)) << demo.log() << clientLog("alice").substr(firstRunLog.size());
        EXPECT_EQ(password(demo, "alice"), first);
        EXPECT_TRUE(demo.waitForLog("registrar: REGISTER from sip:7881000001@", 20)) << demo.log();
        // Her history: carol's greeting in the walking group and her own words in the conference.
        EXPECT_EQ(aliceStore(std::string("select count(*) from MessagesTab where Local_UUID = '") + demo::kWalkGroupId + "'"),
                  "1\n");
        EXPECT_EQ(aliceStore("select count(*) from GroupMessageTab where Group_UUID = '" + std::string(demo::kPlanningId) +
                             "' and Message_Content like '%TW9uZGF5IHN1aXRzIG1l%'"),
                  "1\n");
        ASSERT_TRUE(shootSettled("journey-demo-second-run.png"));
        EXPECT_EQ(quitWithCtrlQ(demo), 0) << demo.log();
    }
    {
        AppRun demo(LUMORO_DEMO_PATH, {LUMORO_APP_PATH, "--fresh"}, home, x.display());
        // The banner comes once the old folder is gone and the new one made.
        ASSERT_TRUE(demo.waitForLog("sign in as one of")) << demo.log();
        ASSERT_TRUE(waitForClientLog("alice", "login window shown")) << demo.log();
        EXPECT_FALSE(password(demo, "alice").empty());
        EXPECT_NE(password(demo, "alice"), first);
        EXPECT_EQ(clientLog("alice").find("main window shown"), std::string::npos) << "no stored account signs in";
        EXPECT_EQ(demo.stop(SIGTERM), 0) << demo.log();
    }
}

// F2: a second client beside the first, its windows not over hers; F30:
// after both quit, none of their processes, no bus they started and no
// temporary folder of the demo's is left.
TEST_F(DemoJourneyTest, SecondStartsBobsClientBesideAlices) {
    const fs::path temporary = home.dir / "tmp";
    fs::create_directories(temporary);
    const BusesStartedOn buses(x.display());
    AppRun demo(LUMORO_DEMO_PATH, {LUMORO_APP_PATH, "--second"}, home, x.display(), {},
                {"TMPDIR=" + temporary.string(), "DBUS_SESSION_BUS_ADDRESS="});
    ASSERT_TRUE(waitForClientLog("alice", "login window shown")) << demo.log();
    ASSERT_TRUE(waitForClientLog("bob", "login window shown")) << demo.log();
    EXPECT_TRUE(waitFor([&] { return windowGeometries().size() == 2; }, 20));
    // Neither window's middle lies under the other (on a screen narrower than
    // two main windows they may still overlap at their edges).
    const auto apart = [&] {
        const auto shown = windowGeometries();
        if (shown.size() != 2) return false;
        const auto covers = [](const std::array<int, 4>& w, const std::array<int, 4>& other) {
            const int x = other[0] + other[2] / 2, y = other[1] + other[3] / 2;
            return x >= w[0] && x < w[0] + w[2] && y >= w[1] && y < w[1] + w[3];
        };
        return !covers(shown[0], shown[1]) && !covers(shown[1], shown[0]);
    };
    EXPECT_TRUE(waitFor(apart, 20)) << "the login windows lie one over the other";
    EXPECT_NE(demo.log().find("the login window is up"), std::string::npos) << "the demo says when";
    ASSERT_TRUE(shoot("journey-demo-second.png"));
    const std::string alice = clientPid("alice");

    // Bob signs in from his window: carol's invitation waited for him too.
    const std::string bob = clientPid("bob");
    ASSERT_FALSE(bob.empty()) << clientLog("bob");
    ASSERT_TRUE(giveTheKeyboardToTheLoginWindowOf(bob)) << "bob's login window never took the keyboard";
    typeSignIn("bob", password(demo, "bob"));
    ASSERT_TRUE(waitForClientLog("bob", "main window shown")) << clientLog("bob");
    const std::string planning = demo::kPlanningId;
    ASSERT_TRUE(waitForClientLog("bob", "the invitation to conference " + planning + " is shown")) << clientLog("bob");
    std::optional<std::array<int, 4>> prompt;
    ASSERT_TRUE(waitFor([&] { return (prompt = shownWindowOfSize(250, 150)).has_value(); }, 20)) << clientLog("bob");
    clickAt((*prompt)[0] + 125, (*prompt)[1] + 12);
    ASSERT_TRUE(answerThePromptWithReturn()) << clientLog("bob");
    ASSERT_TRUE(waitForClientLog("bob", "accepted conference " + planning + " opened")) << clientLog("bob");
    EXPECT_EQ(storeOf("bob", "select Conf_Name from ConferenceInfoTab where Group_UUID = '" + planning + "'"),
              "Monday Planning\n");
    ASSERT_TRUE(shootSettled("journey-demo-second-bob.png"));
    // Bob's main window opens on his half, beside alice's login window.
    EXPECT_TRUE(waitFor(apart, 20)) << "bob's main window lies over alice's";
    EXPECT_EQ(demo.stop(SIGTERM), 0) << demo.log();
    EXPECT_NE(demo.log().find("demo servers stopped; lumoro-phone exited with status 0"), std::string::npos)
        << demo.log();
    for (const std::string& pid : {alice, bob})
        EXPECT_FALSE(fs::exists("/proc/" + pid)) << "client " << pid << " is still running";
    const std::vector<std::string> leftBuses = buses.now();
    EXPECT_TRUE(leftBuses.empty()) << leftBuses.front() << " was left for the display";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(temporary)) left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << "left in the temporary folder: " << (left.empty() ? "" : left.front());
}

// One example of the control document: a command and the output it gives.
struct DocumentedExample {
    std::string command, output;
};

// The examples of docs/service.md's section "The control interface for a
// CRM": each "curl" line of its sh blocks and the "# " line below it.
std::vector<DocumentedExample> controlDocumentExamples() {
    std::istringstream lines(testsupport::readFile(LUMORO_SERVICE_DOC));
    std::vector<DocumentedExample> examples;
    bool inSection = false, inBlock = false;
    std::string command;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("## ", 0) == 0) inSection = line == "## The control interface for a CRM";
        if (!inSection) continue;
        if (line.rfind("```", 0) == 0) {
            inBlock = !inBlock && line == "```sh";
            command.clear();
        } else if (inBlock && line.rfind("curl ", 0) == 0) {
            command = line;
        } else if (inBlock && line.rfind("# ", 0) == 0 && !command.empty()) {
            examples.push_back({command, line.substr(2)});
            command.clear();
        }
    }
    return examples;
}

std::string withPorts(std::string command, int alices, int bobs) {
    for (const auto& [written, port] : {std::pair<std::string, int>{"127.0.0.1:8000", alices}, {"127.0.0.1:8001", bobs}})
        for (size_t at; (at = command.find(written)) != std::string::npos;)
            command.replace(at, written.size(), "127.0.0.1:" + std::to_string(port));
    return command;
}

// The control interface with --second, as a CRM developer meets it: each
// client has its own port, printed by the demo; every example of the
// control document runs against the two clients and gives the output it
// shows, its "/outbound" to bob on alice's port making alice call bob.
TEST_F(DemoJourneyTest, SecondGivesEachClientItsOwnControlPortAndTheDocumentsExamplesHold) {
    const std::vector<DocumentedExample> examples = controlDocumentExamples();
    ASSERT_GE(examples.size(), 10u) << "the control document lost its examples";
    const int alices = freeControlPortPair(), bobs = alices + 1;
    ASSERT_GT(alices, 0);
    AppRun demo(LUMORO_DEMO_PATH, {LUMORO_APP_PATH, "--second"}, home, x.display(), {},
                {"LUMORO_DEMO_CONTROL_PORT=" + std::to_string(alices)});
    ASSERT_TRUE(demo.waitForLog("sign in as one of")) << demo.log();
    const std::string printed = "control:   alice's http://127.0.0.1:" + std::to_string(alices) +
                                "/, bob's http://127.0.0.1:" + std::to_string(bobs) + "/";
    EXPECT_NE(demo.log().find(printed), std::string::npos) << demo.log();
    EXPECT_TRUE(demo.waitForLog("alice's control interface: http://127.0.0.1:" + std::to_string(alices) + "/", 30))
        << demo.log();
    EXPECT_TRUE(demo.waitForLog("bob's control interface: http://127.0.0.1:" + std::to_string(bobs) + "/", 30))
        << demo.log();

    // Both sign in from their login windows, each declining carol's invitation.
    for (const char* user : {"alice", "bob"}) {
        SCOPED_TRACE(user);
        ASSERT_TRUE(waitForClientLog(user, "login window shown")) << demo.log();
        const std::string pid = clientPid(user);
        ASSERT_TRUE(giveTheKeyboardToTheLoginWindowOf(pid)) << "the login window never took the keyboard";
        typeSignIn(user, password(demo, user));
        ASSERT_TRUE(waitForClientLog(user, "main window shown")) << clientLog(user);
        ASSERT_TRUE(waitForClientLog(user, std::string("the invitation to conference ") + demo::kPlanningId + " is shown"))
            << clientLog(user);
        ASSERT_TRUE(waitFor([&] {
            const auto prompt = shownWindowOfSize(kPromptWidth, kPromptHeight);
            if (!prompt) return true;
            clickAt((*prompt)[0] + kPromptDeclineX, (*prompt)[1] + kPromptDeclineY);
            return waitFor([&] { return !shownWindowOfSize(kPromptWidth, kPromptHeight); }, 3);
        }, 30)) << clientLog(user);
        const std::string phone = std::string(user) == "alice" ? kAlice.phone : kBob.phone;
        ASSERT_TRUE(demo.waitForLog("registrar: REGISTER from sip:" + phone + "@", 30)) << demo.log();
        // The declined invitation rang no call: a CRM reads no "In_Ring" after it.
        const int port = std::string(user) == "alice" ? alices : bobs;
        const std::string status = testsupport::runCommand("curl -s 'http://127.0.0.1:" + std::to_string(port) +
                                                           "/agentStatus?' | iconv -f UTF-16 -t UTF-8").output;
        EXPECT_NE(status.find(R"("header":300)"), std::string::npos) << status;
        EXPECT_EQ(status.find("In_Ring"), std::string::npos) << status;
    }

    const std::string emptyQueue = R"({"header":300,"value":"","code":0})";
    for (const DocumentedExample& example : examples) {
        const std::string command = withPorts(example.command, alices, bobs);
        SCOPED_TRACE(command);
        std::string output;
        // A "/getMessage" waiting for an event is asked again while the queue is empty; one that drains
        // the queue (its example is the empty queue) is asked until it is.
        const bool asksForEvents = command.find("/getMessage?") != std::string::npos;
        const bool polls = asksForEvents && example.output != emptyQueue;
        EXPECT_TRUE(waitFor([&] {
            output = testsupport::runCommand(command).output;
            while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
            return output == example.output || !asksForEvents || (polls && output != emptyQueue);
        }, 30));
        EXPECT_EQ(output, example.output) << clientLog("alice") << clientLog("bob");
        if (command.find("/outbound?dst=7881000002") != std::string::npos) {
            // Alice's own client placed the call, to bob's.
            EXPECT_TRUE(waitForClientLog("alice", "the call window with 7881000002 names its party", 10)) << clientLog("alice");
            EXPECT_TRUE(waitForClientLog("bob", "onIncomingCall:7881000001", 20)) << clientLog("bob");
        }
    }
    EXPECT_TRUE(waitForClientLog("alice", "Connection confirmed with remote number7881000002", 5)) << clientLog("alice");
    EXPECT_EQ(clientLog("bob").find("onIncomingCall:7881000002"), std::string::npos) << "bob called himself";
    EXPECT_EQ(clientLog("alice").find("Error starting HTTP Server"), std::string::npos) << clientLog("alice");
    EXPECT_EQ(clientLog("bob").find("Error starting HTTP Server"), std::string::npos) << clientLog("bob");
    EXPECT_EQ(demo.stop(SIGTERM), 0) << demo.log();
}

}  // namespace
}  // namespace apptest
