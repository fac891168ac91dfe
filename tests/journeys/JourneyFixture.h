#pragma once
// What the two-user journeys share: one organisation (kamailio as the
// registrar, the test service over HTTPS with its own instant-messaging
// service) whose directory holds alice, bob and carol, each of whom signs
// in with a client of their own, in a HOME of their own.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ProcessFixture.h"

namespace apptest {

struct Colleague {
    std::string name, password, phone;
};

inline const Colleague kAlice{"alice", "alice-pw", "7881000001"};
inline const Colleague kBob{"bob", "bob-pw", "7881000002"};
inline const Colleague kCarol{"carol", "carol-pw", "7881000003"};
// The organisation's guest account, handed out for a meeting key; in no directory.
inline const Colleague kGuest{"guest-1", "guest-pw", "7990000001"};

// The left pane's contacts and messages tabs, from the main window's left
// edge (kTabStripFromBottom above its bottom edge).
inline constexpr int kContactsTabX = 35, kMessagesTabX = 104;
// The account tab's call-queue row, from the main window's top left.
inline constexpr int kCallQueueRowX = 120, kCallQueueRowY = 459;
// From the main window's top left: the toolbar's meeting-key item.
inline constexpr int kToolbarY = 21 + 20;
inline constexpr int kMeetingKeyItemX = 378;
// The meeting panel (320 by 100) the item opens.
inline constexpr int kPanelWidth = 320, kPanelHeight = 100;

struct WalkOrganisation {
    bool start() {
        if (!kamailio.start()) return false;
        std::vector<testsupport::OrganisationUser> users;
        for (const Colleague* user : {&kAlice, &kBob, &kCarol, &kGuest})
            users.push_back({user->name, user->password, user->phone});
        organisation.emplace(service, users, testsupport::OrganisationRegistrar::of(kamailio));
        organisation->setCompanyDirectory(aliceBobAndCarol());
        organisation->setGuestAccounts({kGuest.phone});
        return true;
    }
    testsupport::ChatService& chat() { return organisation->chat(); }

    testsupport::Kamailio kamailio;
    testsupport::TestService service{testsupport::TestService::Scheme::Https};
    std::optional<testsupport::OrganisationService> organisation;
};

// A journey's X server, with the registrar and sqlite3 the journeys need.
class JourneyScreenTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
            GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    }
};

class JourneyTest : public JourneyScreenTest {
protected:
    void SetUp() override {
        JourneyScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(org.start()) << org.kamailio.error();
    }
    // A HOME pointed at the organisation.
    std::unique_ptr<Home> homeFor() {
        auto home = std::make_unique<Home>();
        useOrganisation(*home, *org.organisation);
        return home;
    }
    // Signs the user in from the run's login window, up to the binding at
    // the registrar and the open push socket.
    void signIn(AppRun& app, const Colleague& user) { signInOn(x, app, user); }
    // Signs the user in and waits for the company directory: the main window's geometry.
    void signInWithDirectory(AppRun& app, const Colleague& user, std::array<int, 4>& window) {
        ASSERT_NO_FATAL_FAILURE(signIn(app, user));
        ASSERT_TRUE(app.waitForLog("company directory of 3 users loaded", 20)) << app.log();
        const auto geometry = windowGeometry();
        ASSERT_TRUE(geometry);
        window = *geometry;
    }
    // The same for a run on a screen of its own (a second user's).
    void signInOn(const testsupport::Xvfb& screen, AppRun& app, const Colleague& user) {
        ASSERT_TRUE(app.waitForLog("login window shown")) << app.log();
        const std::string on = screen.env() + "xdotool ";
        ASSERT_TRUE(testsupport::waitFor([&] {
            const auto focused = testsupport::runCommand(on + "getwindowfocus getwindowname 2>/dev/null");
            return focused.status == 0 && focused.output.rfind("Lumoro Phone", 0) == 0;
        }, 15)) << "the login window never took the keyboard";
        testsupport::runCommand(on + "type --delay 40 '" + user.name + "'");
        testsupport::runCommand(on + "key Tab");
        testsupport::runCommand(on + "type --delay 40 '" + user.password + "'");
        testsupport::runCommand(on + "key Return");
        ASSERT_TRUE(app.waitForLog("main window shown")) << app.log();
        EXPECT_EQ(app.log().find("a login is under way"), std::string::npos) << "Return started one login only";
        ASSERT_TRUE(testsupport::waitFor([&] { return !org.kamailio.bindings(user.phone).empty(); }, 30))
            << org.kamailio.log() << app.log();
        ASSERT_TRUE(testsupport::waitFor([&] { return org.chat().openSockets(user.phone) > 0; }, 30)) << app.log();
    }

    // Opens the call-queue list from the account tab: true once the program says so.
    bool openCallQueues(AppRun& app) {
        const auto main = windowGeometry();
        if (!main) return false;
        clickInWindow(*main, kAccountTabX, (*main)[3] - kTabStripFromBottom);
        return testsupport::waitFor([&] {
            clickInWindow(*main, kCallQueueRowX, kCallQueueRowY);
            return app.waitForLog("call queues opened", 2);
        }, 20);
    }
    // Opens the toolbar's meeting panel of the main window; its geometry.
    std::optional<std::array<int, 4>> openMeetingPanel() {
        const auto window = windowGeometry();
        if (!window) return std::nullopt;
        std::optional<std::array<int, 4>> panel;
        testsupport::waitFor([&] {
            clickInWindow(*window, kMeetingKeyItemX, kToolbarY);
            return testsupport::waitFor([&] { return (panel = shownWindowOfSize(kPanelWidth, kPanelHeight)).has_value(); }, 2);
        }, 15);
        return panel;
    }

    // The main window of the run on that screen.
    static std::optional<std::array<int, 4>> mainWindowOn(const testsupport::Xvfb& screen) {
        return geometryOf(testsupport::runCommand(screen.env() +
                                                  "xdotool search --onlyvisible --name '^Lumoro Phone$' "
                                                  "getwindowgeometry --shell 2>/dev/null")
                              .output);
    }
    // A shown window of that size on that screen.
    static std::optional<std::array<int, 4>> windowOfSizeOn(const testsupport::Xvfb& screen, int width, int height) {
        const auto found = testsupport::runCommand(screen.env() + "xdotool search --onlyvisible --class '.' 2>/dev/null");
        std::istringstream ids(found.output);
        for (std::string id; ids >> id;) {
            const auto g = geometryOf(
                testsupport::runCommand(screen.env() + "xdotool getwindowgeometry --shell " + id + " 2>/dev/null").output);
            if (g && (*g)[2] == width && (*g)[3] == height) return g;
        }
        return std::nullopt;
    }
    // A click at a point of a window on that screen, from its top left.
    static void clickOn(const testsupport::Xvfb& screen, const std::array<int, 4>& window, int left, int top) {
        testsupport::runCommand(screen.env() + "xdotool mousemove " + std::to_string(window[0] + left) + " " +
                                std::to_string(window[1] + top) + " click 1");
    }

    WalkOrganisation org;
};

// The texts of the stored one-to-one rows with that partner, oldest first
// (each row's message content is the wire JSON, its text in Base64).
inline std::vector<std::string> storedTextsWith(const Home& home, const std::string& partner) {
    const std::string rows = storeQuery(
        home, "select Message_Content from MessagesTab where Partner_Contact = '" + partner + "' order by ID");
    std::vector<std::string> texts;
    std::istringstream lines(rows);
    for (std::string line; std::getline(lines, line);) {
        const auto wire = plat::readJson(line);
        if (!wire || !wire->is_object() || !wire->value("message", plat::Value()).is_object()) continue;
        const plat::Value content = wire->at("message").value("msg_content", plat::Value());
        if (content.is_string()) texts.push_back(lumoro::textFromBase64String(content.get<std::string>()).value_or(""));
    }
    return texts;
}

}  // namespace apptest
