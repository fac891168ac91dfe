// The demo across runs: alice's HOME and the users' passwords stay under the
// data folder, so the second run signs her in from the first run's stored
// account with its history; --fresh starts empty; --second starts bob's
// client beside hers. The clients' output goes to their log files. The
// first run shows the seeded organisation: its directory, its group, carol's
// conference (her invitation waits for alice, who accepts it, and for bob
// in his client beside hers), and its
// camera, found by discovery, previewed and listed in the camera popover.

#include <regex>

#include <gtest/gtest.h>

#include "CameraPreviewSteps.h"
#include "JourneyFixture.h"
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
        for (const std::string& id : shownWindowIds(x, "--name '^Lumoro Phone$'"))
            if (const auto g = testsupport::windowGeometryOf(x.display(), id); g && (*g)[2] == 250 && (*g)[3] == 150)
                wm.activate(id);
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

// F2: a second client beside the first.
TEST_F(DemoJourneyTest, SecondStartsBobsClientBesideAlices) {
    AppRun demo(LUMORO_DEMO_PATH, {LUMORO_APP_PATH, "--second"}, home, x.display());
    ASSERT_TRUE(waitForClientLog("alice", "login window shown")) << demo.log();
    ASSERT_TRUE(waitForClientLog("bob", "login window shown")) << demo.log();
    EXPECT_TRUE(waitFor([&] { return windowGeometries().size() == 2; }, 20));
    ASSERT_TRUE(shoot("journey-demo-second.png"));

    // Bob signs in from his window: carol's invitation waited for him too.
    const std::string bob = clientPid("bob");
    ASSERT_FALSE(bob.empty()) << clientLog("bob");
    // The two login windows lie one over the other: bob's comes to the front and a click on its
    // background gives it the keyboard (focused by xdotool alone, it did not always keep it).
    ASSERT_TRUE(waitFor([&] {
        const auto ids = shownWindowIds(x, "--pid " + bob + " --name '^Lumoro Phone$'");
        const auto window = ids.empty() ? std::nullopt : testsupport::windowGeometryOf(x.display(), ids.front());
        if (!window) return false;
        raiseWindow(ids.front());
        clickInWindow(*window, 20, 40);
        return testsupport::runCommand(x.env() + "xdotool getwindowfocus getwindowpid 2>/dev/null").output == bob + "\n";
    }, 15)) << "bob's login window never took the keyboard";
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
    EXPECT_EQ(demo.stop(SIGTERM), 0) << demo.log();
    EXPECT_NE(demo.log().find("demo servers stopped; lumoro-phone exited with status 0"), std::string::npos)
        << demo.log();
}

}  // namespace
}  // namespace apptest
