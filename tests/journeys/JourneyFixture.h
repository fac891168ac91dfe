#pragma once
// What the journeys share: the demo's organisation (WalkOrganisation), whose
// users each sign in with a client of their own, in a HOME of their own, on
// a screen under a window manager that draws its frames, as a user's desktop.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Organisation.h"
#include "ProcessFixture.h"
#include "TimeBands.h"

namespace apptest {

struct Colleague {
    std::string name, password, phone;
};

inline const Colleague kAlice{"alice", "alice-pw", "7881000001"};
inline const Colleague kBob{"bob", "bob-pw", "7881000002"};
inline const Colleague kCarol{"carol", "carol-pw", "7881000003"};
// The organisation's guest account, handed out for a meeting key; in no directory.
inline const Colleague kGuest{demo::kGuestName, "guest-pw", demo::kGuestPhone};

// The left pane's contacts and messages tabs, from the main window's left
// edge (kTabStripFromBottom above its bottom edge).
inline constexpr int kContactsTabX = 35, kMessagesTabX = 104;
// The account tab's call-queue row, from the main window's top left, and
// the rows 42 points below it: the auto-call phone books, the ring groups.
inline constexpr int kCallQueueRowX = 120, kCallQueueRowY = 459;
inline constexpr int kAccountRowX = kCallQueueRowX;
inline constexpr int kAutoCallRowY = kCallQueueRowY + 42, kRingGroupsRowY = kCallQueueRowY + 2 * 42;
// The phone-book list's first row, from its window's top left.
inline constexpr int kFirstBookX = 60, kFirstBookY = 55;
// From the main window's top left: the toolbar's meeting-key item.
inline constexpr int kToolbarY = 21 + 20;
inline constexpr int kMeetingKeyItemX = 426;
// The meeting panel (320 by 100) the item opens.
inline constexpr int kPanelWidth = 320, kPanelHeight = 100;
// The toolbar's dial-pad item (left of the meeting-key item), the dial pad's
// popover, and from its top left its number field and its "Voice Call" button.
inline constexpr int kDialpadItemX = kMeetingKeyItemX - 48;
inline constexpr int kDialpadWidth = 320, kDialpadHeight = 420;
inline constexpr std::pair<int, int> kDialpadField{160, 34}, kDialpadVoiceCall{40, 396};
// The incoming prompt (a call's or an invitation's) and its red button, from its top left.
inline constexpr int kPromptWidth = 250, kPromptHeight = 150;
inline constexpr int kPromptDeclineX = 65, kPromptDeclineY = 110;
// The contacts list's first user row (below its add-contact row) and the rows' height, from the main window's top.
inline constexpr int kFirstContactRowY = 160, kContactRowHeight = 50;
// The conversations list's rows a user looks through for a conversation.
inline constexpr int kRowsLookedAt = 6;
// The demo's company directory, loaded.
inline constexpr char kDirectoryLoaded[] = "company directory of 6 users loaded";
// The compose menu's "New Group Chat" (below "New Conference"), from the main window's top left.
inline constexpr int kNewGroupChatX = 250, kNewGroupChatY = 175;
// The menu bar's "View", from the main window's top left (its first entry: My Profile).
inline constexpr int kViewMenuX = 159, kViewMenuY = 9;
// The login window's 500 by 300 panel, centred in the window.
inline constexpr int kLoginPanelWidth = 500, kLoginPanelHeight = 300;

// The focus ring's colour, the selection blue.
inline bool isRing(const plat::Color& c) {
    return std::abs(c.red * 255 - 29) < 12 && std::abs(c.green * 255 - 128) < 12 && std::abs(c.blue * 255 - 204) < 12;
}

// Ring pixels down one column of the screen, from `top` to `bottom`.
inline int ringPixelsDown(const ScreenPixels& shot, int x, int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) count += isRing(shot.at(x, y)) ? 1 : 0;
    return count;
}

// A file's SHA-256, in hex: a document compared at both ends.
inline std::string sha256Of(const std::filesystem::path& file) {
    const std::string out = testsupport::runCommand("sha256sum '" + file.string() + "'").output;
    return out.substr(0, out.find(' '));
}

// The demo's organisation (demo::Organisation, as `scripts/run --demo`
// starts it), with known passwords: six colleagues, their walking group with
// carol's greeting, carol's conference whose invitation waits for alice and
// bob, the meeting key, rooms and guest account, the camera.
struct WalkOrganisation : demo::Organisation {
    // `firstRun` false: the organisation as the demo starts it again, nothing waiting for its addressees.
    explicit WalkOrganisation(bool firstRun = true) : demo::Organisation(options(firstRun)) {}
    // False without a registrar.
    bool start() {
        demo::Organisation::start();
        return hasRegistrar();
    }
    testsupport::ChatService& chat() { return organisation->chat(); }

private:
    static Options options(bool firstRun) {
        Options made;
        made.firstRun = firstRun;
        for (const demo::Colleague& colleague : demo::kColleagues)
            made.passwords[colleague.name] = std::string(colleague.name) + "-pw";
        made.passwords[kGuest.name] = kGuest.password;
#ifdef LUMORO_VIDEOENGINE_PEER
        made.meetingEngine = LUMORO_VIDEOENGINE_PEER;
#endif
        return made;
    }
};

// A second user's screen: an X server of its own under the same framed
// window manager as the first user's.
class UserScreen : public testsupport::Xvfb {
public:
    bool start() {
        if (!Xvfb::start()) return false;
        if (wm.start(display())) return true;
        error_ = wm.error();
        return false;
    }
    testsupport::WindowManager wm;
};

// A journey's X server under a window manager with its frames drawn, as a
// user's desktop has, with the registrar and sqlite3 the journeys need.
class JourneyScreenTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
            GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    }
    testsupport::WindowManager::Frames frames() const override { return testsupport::WindowManager::Frames::Drawn; }
};

class JourneyTest : public JourneyScreenTest {
protected:
    void SetUp() override {
        JourneyScreenTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(org.start()) << org.kamailio.error();
    }
    int pickerUsers() const override { return int(std::size(demo::kColleagues)) - 1; }
    // A video window the engine asked at `width` by `height` opens centred
    // on the journey's 1280 by 800 screen, shrunk to fit it with its frame,
    // its shape kept. The screen is too small to leave the main window free,
    // so it lies over it, in front of it.
    void opensCentredOnTheScreenOver(const AppRun& app, const std::string& id, int width, int height) const {
        constexpr int kScreenWidth = 1280, kScreenHeight = 800;
        const auto g = testsupport::windowGeometryOf(x.display(), id);
        const auto frame = testsupport::frameExtentsOf(x.display(), id);
        ASSERT_TRUE(g && frame) << "the video window is not shown in a frame";
        const int left = (*g)[0] - (*frame)[0], top = (*g)[1] - (*frame)[2];
        const int right = (*g)[0] + (*g)[2] + (*frame)[1], bottom = (*g)[1] + (*g)[3] + (*frame)[3];
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_LE(right, kScreenWidth);
        EXPECT_LE(bottom, kScreenHeight);
        EXPECT_LE(std::abs((left + right) - kScreenWidth), 2) << "not centred across: " << left << " to " << right;
        EXPECT_LE(std::abs((top + bottom) - kScreenHeight), 2) << "not centred down: " << top << " to " << bottom;
        EXPECT_LE(std::abs((*g)[2] * height - (*g)[3] * width), width) << (*g)[2] << "x" << (*g)[3] << " lost its shape";
        EXPECT_GT((*g)[2], 1200) << "shrunk more than the screen asks";
        const auto main = shownWindowIds(x, "--all --pid " + std::to_string(app.pid()) + " --name '^Lumoro Phone$'");
        ASSERT_FALSE(main.empty());
        EXPECT_TRUE(wm.isAbove(id, main.front())) << "the video window opened behind the main window";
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
        ASSERT_TRUE(app.waitForLog(kDirectoryLoaded, 20)) << app.log();
        const auto geometry = windowGeometry();
        ASSERT_TRUE(geometry);
        window = *geometry;
    }
    // The same for a run on a screen of its own (a second user's). At a
    // user's first sign-in carol's conference invitation waits for alice and
    // bob: its prompt shows, and is declined with its red button.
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
        if (invited_.erase(user.phone)) {
            ASSERT_NO_FATAL_FAILURE(declineThePlanningInvitation(screen, app));
        }
    }
    // Signs the user in on that screen and waits for the company directory: the main window's geometry there.
    void signInWithDirectoryOn(const testsupport::Xvfb& screen, AppRun& app, const Colleague& user,
                               std::array<int, 4>& window) {
        ASSERT_NO_FATAL_FAILURE(signInOn(screen, app, user));
        ASSERT_TRUE(app.waitForLog(kDirectoryLoaded, 20)) << app.log();
        const auto geometry = mainWindowOn(screen);
        ASSERT_TRUE(geometry);
        window = *geometry;
    }
    // A colleague's client on a screen of their own: the screen, HOME, run
    // and main window's geometry, made by signInOnAScreenOfTheirOwn.
    struct OwnScreenRun {
        UserScreen screen;
        std::unique_ptr<Home> home;
        std::unique_ptr<AppRun> app;
        std::array<int, 4> window{};
    };
    // Starts that screen and a client in a HOME of its own there, and signs
    // the colleague in, up to the company directory.
    void signInOnAScreenOfTheirOwn(OwnScreenRun& run, const Colleague& user) {
        ASSERT_TRUE(run.screen.start()) << run.screen.error();
        run.home = homeFor();
        run.app = std::make_unique<AppRun>(LUMORO_APP_PATH, std::vector<std::string>{}, *run.home, run.screen.display());
        ASSERT_NO_FATAL_FAILURE(signInWithDirectoryOn(run.screen, *run.app, user, run.window));
    }
    // Log Out from the application menu, up to the login window's next showing.
    void logOut(AppRun& app) const {
        const size_t loginShown = testsupport::occurrences(app.log(), "login window shown");
        ASSERT_NO_FATAL_FAILURE(chooseFromApplicationMenu(2));
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return testsupport::occurrences(app.log(), "login window shown") > loginShown; }, 20))
            << app.log();
    }
    // At the login window a log-out left, the user's number kept: the password
    // (the next field) and Return, up to the main window's next showing.
    void signInAgain(AppRun& app, const Colleague& user) const {
        const size_t mainShown = testsupport::occurrences(app.log(), "main window shown");
        ASSERT_TRUE(waitForKeyboardFocus()) << "the login window never took the keyboard\n" << app.log();
        xdotool("key Tab");
        xdotool("type --delay 40 '" + user.password + "'");
        xdotool("key Return");
        ASSERT_TRUE(testsupport::waitFor(
            [&] { return testsupport::occurrences(app.log(), "main window shown") > mainShown; }, 30))
            << app.log();
    }
    // The user's first sign-in leaves carol's invitation prompt to the test.
    void leaveTheInvitationTo(const Colleague& user) { invited_.erase(user.phone); }
    // Carol's invitation to "Monday Planning", shown at the first sign-in:
    // its prompt's red button (left) declines it.
    void declineThePlanningInvitation(const testsupport::Xvfb& screen, AppRun& app) {
        ASSERT_TRUE(app.waitForLog(std::string("the invitation to conference ") + demo::kPlanningId + " is shown", 30))
            << app.log();
        ASSERT_TRUE(testsupport::waitFor([&] {
            const auto prompt = shownWindowOfSizeOn(screen, kPromptWidth, kPromptHeight);
            if (!prompt) return true;
            clickOn(screen, *prompt, kPromptDeclineX, kPromptDeclineY);
            return testsupport::waitFor([&] { return !shownWindowOfSizeOn(screen, kPromptWidth, kPromptHeight); }, 3);
        }, 30)) << app.log();
    }
    // The same by the keyboard: the prompt takes it as it shows, and Escape declines.
    void declineThePlanningInvitationByEscape(AppRun& app) const {
        ASSERT_TRUE(app.waitForLog(std::string("the invitation to conference ") + demo::kPlanningId + " is shown", 30))
            << app.log();
        ASSERT_TRUE(testsupport::waitFor([&] {
            const auto focused = testsupport::focusedGeometryOn(x.display());
            return focused && (*focused)[2] == kPromptWidth && (*focused)[3] == kPromptHeight;
        }, 15)) << "the invitation's prompt never took the keyboard";
        xdotool("key Escape");
        ASSERT_TRUE(testsupport::waitFor([&] { return !shownWindowOfSize(kPromptWidth, kPromptHeight); }, 10))
            << "Escape left the invitation's prompt\n" << app.log();
    }
    // Opens `number`'s conversation (a phone or a group's id) as a user looks
    // for it: the list's rows from the top, each clicked until the wanted one
    // opens, then waits for its screen to stand still.
    bool openConversationOn(const testsupport::Xvfb& screen, AppRun& app, const std::array<int, 4>& window,
                            const std::string& number) const {
        const std::string wanted = "conversation with " + number + " opened from the list";
        const std::string placed = "the conversation screen is in place";
        const size_t before = testsupport::occurrences(app.log(), wanted);
        size_t placedBefore = 0;
        const bool opened = testsupport::waitFor([&] {
            clickOn(screen, window, kMessagesTabX, window[3] - kTabStripFromBottom);
            for (int row = 0; row < kRowsLookedAt; ++row) {
                const size_t any = testsupport::occurrences(app.log(), "opened from the list");
                placedBefore = testsupport::occurrences(app.log(), placed);
                clickOn(screen, window, kFirstConversationRow.first,
                        kFirstConversationRow.second + row * kConversationRowHeight);
                testsupport::waitFor([&] { return testsupport::occurrences(app.log(), "opened from the list") > any; }, 2);
                if (testsupport::occurrences(app.log(), wanted) > before) return true;
            }
            return false;
        }, 40);
        return opened &&
               testsupport::waitFor([&] { return testsupport::occurrences(app.log(), placed) > placedBefore; }, 20);
    }
    bool openConversation(AppRun& app, const std::array<int, 4>& window, const std::string& number) const {
        return openConversationOn(x, app, window, number);
    }
    // Opens `phone`'s conversation from the contacts tab, as a user who has
    // none with them yet: the user rows from the top, each clicked until the
    // wanted one opens; true once its composer has the keyboard.
    bool openFromContactsOn(const testsupport::Xvfb& screen, AppRun& app, const std::array<int, 4>& window,
                            const std::string& phone) const {
        const std::string wanted = "contacts list opens the conversation with " + phone;
        const std::string composing = "the composer has the keyboard";
        const size_t before = testsupport::occurrences(app.log(), wanted);
        const size_t composingBefore = testsupport::occurrences(app.log(), composing);
        const bool opened = testsupport::waitFor([&] {
            clickOn(screen, window, kContactsTabX, window[3] - kTabStripFromBottom);
            for (int row = 0; row < kRowsLookedAt; ++row) {
                clickOn(screen, window, kFirstConversationRow.first, kFirstContactRowY + row * kContactRowHeight);
                if (testsupport::waitFor([&] { return testsupport::occurrences(app.log(), wanted) > before; }, 1))
                    return true;
            }
            return false;
        }, 40);
        return opened &&
               testsupport::waitFor([&] { return testsupport::occurrences(app.log(), composing) > composingBefore; }, 20);
    }
    // Comes back to the contacts tab (from the messages tab: a click on the
    // tab in front does nothing) until the list logs `listed` ("6 users:
    // Alice Able"), for at most `seconds`.
    bool showContactsOn(const testsupport::Xvfb& screen, AppRun& app, const std::array<int, 4>& window,
                        const std::string& listed, double seconds = 20) const {
        return testsupport::waitFor([&] {
            clickOn(screen, window, kMessagesTabX, window[3] - kTabStripFromBottom);
            clickOn(screen, window, kContactsTabX, window[3] - kTabStripFromBottom);
            return app.waitForLog(listed, 2);
        }, seconds);
    }
    // Bob writes "hi" first, so alice has his conversation, which she looks
    // for in her list (the demo's walking group is there too).
    // Tab (Shift+Tab `backwards`) until the log says the main window's
    // keyboard is at `stop`; false after a round of presses that never reached it.
    bool tabTo(const AppRun& app, const std::string& stop, bool backwards = false) const {
        const std::string said = "the keyboard is at " + stop;
        const size_t before = testsupport::occurrences(app.log(), said);
        for (int press = 0; press < 32; ++press) {
            const size_t moves = testsupport::occurrences(app.log(), "the keyboard is at ");
            xdotool(backwards ? "key shift+Tab" : "key Tab");
            testsupport::waitFor([&] { return testsupport::occurrences(app.log(), "the keyboard is at ") > moves; }, 3);
            if (testsupport::occurrences(app.log(), said) > before) return true;
        }
        return false;
    }
    // From the list's stop (Tab brings the keyboard there) the arrows open the
    // conversation with `number`; Return hands the keyboard to its composer.
    void openWithKeysFromTheList(AppRun& app, const std::string& number) const {
        ASSERT_TRUE(tabTo(app, "the list")) << app.log();
        const std::string opened = "conversation with " + number + " opened from the list";
        ASSERT_TRUE(testsupport::waitFor([&] {
            xdotool("key Down");
            if (app.waitForLog(opened, 2)) return true;
            xdotool("key Up");
            return app.waitForLog(opened, 2);
        }, 20)) << app.log();
        ASSERT_TRUE(app.waitForLog("the conversation screen is in place", 20)) << app.log();
        const std::string composing = "the keyboard is at the composer";
        const size_t before = testsupport::occurrences(app.log(), composing);
        xdotool("key Return");
        ASSERT_TRUE(testsupport::waitFor([&] { return testsupport::occurrences(app.log(), composing) > before; }, 10))
            << app.log();
    }
    void openBobsConversation(testsupport::ChatService& chat, AppRun& app, std::array<int, 4>& window) const {
        ASSERT_TRUE(chat.push(kAlice.phone, pushedText(kBob.phone, kAlice.phone, "hi", "bob-hi")));
        const auto geometry = windowGeometry();
        ASSERT_TRUE(geometry);
        window = *geometry;
        ASSERT_TRUE(openConversation(app, window, kBob.phone)) << app.log();
    }

    // Picks the `count` messages of the open conversation by their time
    // stamps (its list settled, shot as `shotName`), then the composer's
    // Forward button: up to the forward panel asked for them.
    void pickAllAndAskToForward(AppRun& app, const std::array<int, 4>& window, size_t count,
                                const std::string& shotName) {
        const auto [left, top, width, height] = window;
        const int viewRight = left + width, listTop = top + 110, listBottom = top + height - 58;
        const ScreenRect timeColumn{viewRight - 70, listTop, 50, listBottom - listTop};
        std::vector<int> bands;
        ASSERT_TRUE(testsupport::waitFor([&] {
            const auto shot = shootSettled(shotName);
            return shot && (bands = timeBands(*shot, timeColumn)).size() == count;
        }, 20)) << bands.size() << " time stamps in the list";
        for (size_t n = 0; n < bands.size(); ++n) {
            const std::string picked = std::to_string(n + 1) + " messages picked";
            ASSERT_TRUE(testsupport::waitFor([&] {
                clickAt(viewRight - 45, bands[n]);
                return app.waitForLog(picked, 2);
            }, 10)) << app.log();
        }
        ASSERT_TRUE(testsupport::waitFor([&] {
            clickAt(viewRight - 50, top + height - 29);
            return app.waitForLog("the forward panel is asked for " + std::to_string(count) + " picked messages", 2);
        }, 10)) << app.log();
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

    // Opens the toolbar's dial pad of the main window; its geometry.
    std::optional<std::array<int, 4>> openDialpad() const {
        std::optional<std::array<int, 4>> pad;
        testsupport::waitFor([&] {
            if (const auto window = windowGeometry()) clickInWindow(*window, kDialpadItemX, kToolbarY);
            return testsupport::waitFor([&] { return (pad = shownWindowOfSize(kDialpadWidth, kDialpadHeight)).has_value(); }, 2);
        }, 15);
        return pad;
    }
    // Types `number` into the open pad and presses its "Voice Call".
    void dialFromThePad(const std::array<int, 4>& pad, const std::string& number) const {
        clickAt(pad[0] + kDialpadField.first, pad[1] + kDialpadField.second);
        xdotool("type --delay 60 '" + number + "'");
        clickAt(pad[0] + kDialpadVoiceCall.first, pad[1] + kDialpadVoiceCall.second);
    }

    // The main window of the run on that screen.
    static std::optional<std::array<int, 4>> mainWindowOn(const testsupport::Xvfb& screen) {
        const auto ids = shownWindowIds(screen, "--name '^Lumoro Phone$'");
        return ids.empty() ? std::nullopt : testsupport::windowGeometryOf(screen.display(), ids.front());
    }
    // A click at a point of a window on that screen, from its top left.
    static void clickOn(const testsupport::Xvfb& screen, const std::array<int, 4>& window, int left, int top) {
        testsupport::runCommand(screen.env() + "xdotool mousemove " + std::to_string(window[0] + left) + " " +
                                std::to_string(window[1] + top) + " click 1");
    }

    WalkOrganisation org;

private:
    // Those whose first sign-in shows carol's waiting invitation.
    std::set<std::string> invited_{kAlice.phone, kBob.phone};
};

// The texts of the stored rows of `sql`'s match, oldest first (each row's
// message content is the wire JSON, its text in Base64).
inline std::vector<std::string> storedTextsWhere(const Home& home, const std::string& where) {
    const std::string rows = storeQuery(home, "select Message_Content from MessagesTab where " + where + " order by ID");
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
// Those of the stored rows with that partner, of any conversation.
inline std::vector<std::string> storedTextsWith(const Home& home, const std::string& partner) {
    return storedTextsWhere(home, "Partner_Contact = '" + partner + "'");
}
// Those of the partner's rows in that group's conversation.
inline std::vector<std::string> storedTextsIn(const Home& home, const std::string& group, const std::string& partner) {
    return storedTextsWhere(home, "Local_UUID = '" + group + "' and Partner_Contact = '" + partner + "'");
}

}  // namespace apptest
