// The login screen and the PBX login window offscreen, driven by keys sent
// through the window as the keyboard sends them, against the HTTPS test
// service: typing and Return start one chain, presses while it runs start
// none, refusals show in the screen, and the automatic login at start.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "AccountTestSupport.h"
#include "LoginTestSupport.h"
#include "account/common/LocalizedText.h"
#include "account/login/NewLoginViewController.h"
#include "account/login/PBXLoginWindowController.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventSynthesis.h"
#include "uikit/screens/PBXAlertWindowController.h"

using namespace lumoro;
using namespace logintest;

namespace {

// Upper and lower case share a key, so "P" and "p" both give index 15 in the letter table; the
// Shift state is added by typeKeys(). Characters outside letters, digits, "-" and "." become
// Space, so texts typed this way should keep to that set.
uint16_t keyCodeOf(char c) {
    using namespace plat::KeyCode;
    static const uint16_t letters[] = {A, B, C, D, E, F, G, H, I, J, K, L, M,
                                       N, O, P, Q, R, S, T, U, V, W, X, Y, Z};
    static const uint16_t digits[] = {Digit0, Digit1, Digit2, Digit3, Digit4,
                                      Digit5, Digit6, Digit7, Digit8, Digit9};
    // The cast matters for bytes above 127: a plain char may be negative, which the character
    // tests do not accept.
    if (std::isalpha(static_cast<unsigned char>(c))) return letters[std::tolower(c) - 'a'];
    if (std::isdigit(static_cast<unsigned char>(c))) return digits[c - '0'];
    if (c == '-') return Minus;
    if (c == '.') return Period;
    return Space;
}

// Types `text` key by key into whatever holds the window's focus.
void typeKeys(plat::Window& window, const std::string& text) {
    for (char c : text) {
        // Only capital letters need Shift here, as keyCodeOf() handles no shifted signs.
        const bool upper = std::isupper(static_cast<unsigned char>(c));
        plat::synth::keyDown(window, keyCodeOf(c), upper ? plat::ModifierFlag::Shift : 0);
    }
}

void press(plat::Window& window, uint16_t keyCode) { plat::synth::keyDown(window, keyCode); }

}  // namespace

class LoginScreenTest : public LoginTest {
protected:
    // Each test begins with a service that answers the whole chain well and then replaces just the
    // replies it is about.
    void SetUp() override { answerEveryStep(); }

    // Builds the screen in a shown window; the first use of its view may
    // already start the automatic login.
    void showScreen(bool afterLogout = false) {
        screen = OVViewController::make<NewLoginViewController>(plat::Rect(0, 0, 600, 400), &context);
        // The logout flag and the handler must be in place before screen->view() is called two
        // lines down. A login started there would otherwise ignore the logout or find no handler
        // to open the main window.
        screen->setMIsLogout(afterLogout);
        screen->setMainWindowHandler([this] { ++mainWindows; });
        window.add(screen->view());
        screen->viewDidAppear(false);
        accounttest::settle();
    }
    // Also returns once a main window was opened, whether or not the screen is still busy. Tests
    // that log in several times must therefore set mainWindows back to 0 first, or this returns at
    // once. False means that 15 seconds went by.
    bool waitUntilIdle() {
        return uitest::pumpUntil([&] { return !screen->isBusy() || mainWindows > 0; }, 15);
    }
    // The current time makes this the latest login. A failing assertion leaves only this helper,
    // so the calling test goes on to its own checks.
    void storeAccount(const std::string& password) {
        lumUserInfo stored;
        stored.phoneNumber = account.identifier;
        stored.userPassword = password;
        stored.userLoginTime = sqlBase::getCurrentTime();
        ASSERT_GT(store->saveUserInfo(stored), 0);
    }

    accounttest::Host window{{600, 400}};
    std::shared_ptr<NewLoginViewController> screen;
    int mainWindows = 0;
};

TEST_F(LoginScreenTest, TypingAndReturnStartOneChainAndPressesWhileItRunsStartNone) {
    // The token reply is held back for 800 milliseconds, which keeps the chain running while the
    // test presses Return and the button again. The lambda is called on the spot, just to set the
    // delay on the reply.
    service.reply("POST", paths::kToken,
                  [&] {
                      Reply slow = Reply::json({{"access_token", account.accessToken}, {"token_type", "Bearer"}});
                      slow.delay = std::chrono::milliseconds(800);
                      return slow;
                  }());
    showScreen();
    EXPECT_EQ(service.requests().size(), 0u) << "no stored account: nothing starts";
    EXPECT_EQ(screen->usernameTextField()->stringValue(), "");
    ASSERT_NE(screen->usernameTextField()->currentEditor(), nullptr) << "the identifier has the focus";

    typeKeys(window.window, account.identifier);
    press(window.window, plat::KeyCode::Tab);
    ASSERT_NE(screen->passwordTextField()->currentEditor(), nullptr) << "Tab moves to the password";
    typeKeys(window.window, account.password);
    EXPECT_EQ(screen->usernameTextField()->stringValue(), account.identifier);
    EXPECT_EQ(screen->passwordTextField()->stringValue(), account.password);
    press(window.window, plat::KeyCode::Return);
    // Checked without pumping events in between: the screen must be busy as soon as the key is
    // handled, or a quick second Return could start another chain.
    ASSERT_TRUE(screen->isBusy());
    EXPECT_FALSE(screen->loginButton()->isEnabled());
    EXPECT_TRUE(screen->loginIndicator()->isAnimating());

    // While the token request is held back: Return, the button and a click
    // on the button's place start nothing more.
    ASSERT_TRUE(waitForRequests("POST", paths::kToken, 1));
    press(window.window, plat::KeyCode::Return);
    screen->loginButton()->performClick();
    // Calls the action directly, past the disabled button, so the refusal to start a second chain
    // must lie in doLogin() itself and not just in the button's state.
    screen->doLogin();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(mainWindows, 1);
    // The count covers the whole test. A second chain would begin with its own lookup, so exactly
    // one lookup means exactly one chain.
    EXPECT_EQ(countOf("POST", paths::kLookup), 1u);
    EXPECT_EQ(countOf("POST", paths::kToken), 1u);
    EXPECT_EQ(service.requestsTo("POST", paths::kToken).at(0).field("password"), account.password);
}

// Shift+Tab walks back through the fields, where typing goes, from a field
// and from a button; Tab still reaches the buttons.
TEST_F(LoginScreenTest, ShiftTabWalksBackThroughTheFields) {
    showScreen();
    const auto backTab = [&] { plat::synth::keyDown(window.window, plat::KeyCode::Tab, plat::ModifierFlag::Shift); };
    ASSERT_NE(screen->usernameTextField()->currentEditor(), nullptr);
    // There is no earlier field, so the walk wraps round to the password, the last field, and
    // skips the buttons.
    backTab();
    ASSERT_NE(screen->passwordTextField()->currentEditor(), nullptr) << "from the first field, back to the last";
    backTab();
    ASSERT_NE(screen->usernameTextField()->currentEditor(), nullptr);
    typeKeys(window.window, "alice");
    EXPECT_EQ(screen->usernameTextField()->stringValue(), "alice");
    press(window.window, plat::KeyCode::Tab);
    press(window.window, plat::KeyCode::Tab);
    // A field in use is recognised by its editor, but a button has none and is compared with the
    // window's first responder. The two Tabs went from the name to the password and from there to
    // the button.
    EXPECT_EQ(window.window.firstResponder(), screen->loginButton().get()) << "Tab goes on to the button";
    backTab();
    EXPECT_NE(screen->passwordTextField()->currentEditor(), nullptr) << "from the button, back to a field";
}

TEST_F(LoginScreenTest, FailuresShowTheirMessageInTheScreen) {
    struct Case {
        const char* name;
        std::string password;
        Reply token;
        std::string message;
    };
    // The first two cases get the same errcode 2 but expect different texts, so the message for an
    // empty password depends on the field and not on the reply.
    const Case cases[] = {
        {"refused password", "wrong-password", Reply::json({{"errcode", 2}}),
         localizedText("Enter correct username and password...")},
        {"empty password", "", Reply::json({{"errcode", 2}}), localizedText("Enter your username and password...")},
        {"unreachable token service", "Pa55-Login-4711", Reply::closedConnection(), localizedText("Login.NoConnection")},
    };
    showScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        service.reply("POST", paths::kToken, c.token);
        screen->usernameTextField()->setStringValue(account.identifier);
        screen->passwordTextField()->setStringValue(c.password);
        // The values were set without typing, so the focus is put into the password field for the
        // Return that follows to act as it does for a user.
        KeyViewLoop::focus(screen->passwordTextField().get());
        press(window.window, plat::KeyCode::Return);
        ASSERT_TRUE(waitUntilIdle());
        ASSERT_TRUE(screen->errorText()) << "the screen shows the failure";
        EXPECT_EQ(*screen->errorText(), c.message);
        EXPECT_TRUE(screen->loginButton()->isEnabled());
        EXPECT_FALSE(screen->loginIndicator()->isAnimating());
        EXPECT_EQ(mainWindows, 0);
        // No case may leave an account behind, and as the store is shared by the cases, a row from
        // an earlier one would also be caught here.
        EXPECT_EQ(store->getUserInfoCount(), 0);
    }
    window.window.snapshot()->writePNG(accounttest::screenshotFolder() / "login-refused.png");
    // Typing again takes the message away.
    KeyViewLoop::focus(screen->passwordTextField().get());
    // One key is enough: the message goes with the first change to a field and does not wait for
    // the next login.
    typeKeys(window.window, "x");
    EXPECT_FALSE(screen->errorText());
}

TEST_F(LoginScreenTest, StartSignsInWithTheNewestAccountUnlessAfterALogout) {
    struct Case {
        const char* name;
        bool afterLogout;
        std::string storedPassword;
        bool signsIn;
    };
    // The sign-in needs both a stored password and a start that does not follow a logout; each of
    // the last two cases takes away one of these.
    const Case cases[] = {
        {"after a login", false, account.password, true},
        {"after a logout", true, account.password, false},
        {"the password cleared", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        mainWindows = 0;
        // Removes the row of the previous case, so that the account the screen picks is the one
        // stored on the next line.
        store->connection().execSql("DELETE FROM UserInfoTab");
        storeAccount(c.storedPassword);
        showScreen(c.afterLogout);
        // The fields are filled in from the stored account in each case, even where no sign-in
        // follows.
        EXPECT_EQ(screen->usernameTextField()->stringValue(), account.identifier);
        EXPECT_EQ(screen->passwordTextField()->stringValue(), c.storedPassword);
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(mainWindows, c.signsIn ? 1 : 0);
        EXPECT_EQ(countOf("POST", paths::kLookup), c.signsIn ? 1u : 0u);
        // The window is shared by the cases and showScreen() adds a new view each time, so the old
        // one has to go first.
        screen->view()->removeFromSuperview();
    }
}

// A guest join the service refuses, or cannot answer, says why on the
// screen and leaves no guest behind: back in login mode the line has gone
// and the user's own sign-in opens the main window.
TEST_F(LoginScreenTest, SignInAfterAGuestJoinTheServiceRefusedOpensTheMainWindow) {
    struct Case {
        const char* name;
        Reply temporaryUser;
        const char* says;
    };
    // Codes "2" and "512" have texts of their own, any other refusal such as "9" gets the general
    // one, and a closed connection gets the same text as a failed login.
    const Case cases[] = {
        {"meeting not available", Reply::json({{"status", "fail"}, {"code", "2"}}), "Login.MeetingNotRunning"},
        {"meeting key needed", Reply::json({{"status", "fail"}, {"code", "512"}}), "Login.MeetingKeyNeeded"},
        {"another refusal", Reply::json({{"status", "fail"}, {"code", "9"}}), "Login.MeetingRefused"},
        {"service unreachable", Reply::closedConnection(), "Login.NoConnection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        mainWindows = 0;
        // The previous case ended with a real sign-in that stored a row. Without this the count at
        // the end could be above 0 before this case signs in.
        store->connection().execSql("DELETE FROM UserInfoTab");
        // Shown as after a logout, so that no automatic login mixes its requests with the guest's.
        showScreen(true);
        service.reply("POST", "/pbx/rest/app/basic/user/getTemporaryUser", c.temporaryUser);
        screen->touristLoginButton()->performClick();
        screen->meetingKeyTextField()->setStringValue(std::string("812345678"));
        screen->joinMeetingKeyButton()->performClick();
        ASSERT_TRUE(waitForRequests("POST", "/pbx/rest/app/basic/user/getTemporaryUser", 1));
        // The guest flag must be gone before the user signs in: with it set, the chain would treat
        // that sign-in as temporary, store no account and open no main window.
        ASSERT_TRUE(uitest::pumpUntil([&] { return !store->IsTemporaryLogin(); }, 10));
        ASSERT_TRUE(uitest::pumpUntil([&] { return screen->errorText().has_value(); }, 10)) << "the refusal is not told";
        EXPECT_EQ(*screen->errorText(), localizedText(c.says));
        // The same button switches both ways: the first click opened the meeting mode, this one
        // returns to the login fields.
        screen->touristLoginButton()->performClick();
        EXPECT_FALSE(screen->errorText()) << "the refusal stays in login mode";
        screen->usernameTextField()->setStringValue(account.identifier);
        screen->passwordTextField()->setStringValue(account.password);
        screen->loginButton()->performClick();
        ASSERT_TRUE(uitest::pumpUntil([&] { return mainWindows > 0; }, 15));
        EXPECT_EQ(mainWindows, 1);
        EXPECT_GT(store->getUserInfoCount(), 0) << "the user's own account row is kept";
        // The refused guest join must not have started a login chain of its own, so the only
        // lookup is the user's.
        EXPECT_EQ(countOf("POST", paths::kLookup), 1u);
        screen->view()->removeFromSuperview();
    }
}

TEST_F(LoginScreenTest, PbxWindowLogsInFromReturnAndAlertsOnEmptyFields) {
    auto controller = PBXLoginWindowController::make(&context);
    int mainWindowsOfPbx = 0;
    controller->setMainWindowHandler([&] { ++mainWindowsOfPbx; });
    controller->showWindow();
    plat::Window& pbxWindow = *controller->window();
    accounttest::settle();
    ASSERT_NE(controller->mUserName()->currentEditor(), nullptr) << "the user name has the focus";

    // Return with an empty password: the alert, no request.
    typeKeys(pbxWindow, "5551234");
    press(pbxWindow, plat::KeyCode::Return);
    // The alert is a shared controller, so it is closed below; left open, it would stay in front
    // of the second attempt.
    PBXAlertWindowController& alert = PBXAlertWindowController::defaultControler();
    ASSERT_TRUE(alert.isShow());
    EXPECT_EQ(alert.tfInfo()->stringValue(), localizedText("Enter your username and password..."));
    alert.closeAlertWindow();
    EXPECT_EQ(service.requests().size(), 0u);

    KeyViewLoop::focus(controller->mPassword().get());
    typeKeys(pbxWindow, account.password);
    press(pbxWindow, plat::KeyCode::Return);
    EXPECT_TRUE(controller->isBusy());
    EXPECT_TRUE(controller->loginButton()->isHidden()) << "the indicator stands in for the button";
    // A second Return while the first login runs. The counts of one lookup and one token request
    // below show that it started nothing.
    press(pbxWindow, plat::KeyCode::Return);
    ASSERT_TRUE(uitest::pumpUntil([&] { return mainWindowsOfPbx > 0; }, 15));
    EXPECT_EQ(countOf("POST", paths::kLookup), 1u);
    ASSERT_EQ(countOf("POST", paths::kToken), 1u);
    // The seven digits typed above reach the service with "+1" in front, so this window runs the
    // PBX kind of the chain.
    EXPECT_EQ(service.requestsTo("POST", paths::kToken).at(0).field("username"), "+15551234");
    EXPECT_FALSE(pbxWindow.isVisible()) << "the window closes on success";
}

namespace {

double luminance(const plat::Color& c) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

// The contrast between the area's most frequent colour (the ground) and the
// pixel that differs from it most (the core of the text's strokes).
double textContrast(const plat::Image& image, const plat::Rect& area) {
    // The area is given in points but the image is read in pixels. At a scale of 2, an area of 58
    // by 32 points covers 116 by 64 pixels.
    const double scale = image.scale();
    std::map<std::tuple<int, int, int>, int> counts;
    std::vector<plat::Color> pixels;
    for (int y = int(area.minY() * scale); y < int(area.maxY() * scale); ++y)
        for (int x = int(area.minX() * scale); x < int(area.maxX() * scale); ++x) {
            const plat::Color c = image.pixelAt(x, y);
            pixels.push_back(c);
            // Colours are counted after rounding to 0 to 255, so tiny differences between
            // floating-point values do not split one ground colour into many entries.
            ++counts[{int(std::lround(c.red * 255)), int(std::lround(c.green * 255)), int(std::lround(c.blue * 255))}];
        }
    auto most = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
    // An area without pixels has no ground colour. The result 1 is the lowest possible contrast,
    // so the check fails instead of passing on nothing.
    if (most == counts.end()) return 1;
    const auto [r, g, b] = most->first;
    const double ground = luminance(plat::Color::rgb255(r, g, b));
    double best = 1;
    for (const plat::Color& c : pixels) {
        const double l = luminance(c);
        // The lighter value goes on top, so dark text on a light ground works as well and the
        // ratio is never below 1. White on black gives 1.05 / 0.05 = 21; white on a ground of
        // luminance 0.3 gives 1.05 / 0.35 = 3, just the limit the test asks for.
        best = std::max(best, (std::max(l, ground) + 0.05) / (std::min(l, ground) + 0.05));
    }
    return best;
}

}  // namespace

// The round buttons' white titles ("Register", "Meeting", and "Back" in the
// meeting-key mode) read on the panel's background picture.
TEST_F(LoginScreenTest, TheLightTitlesReadOnTheBackgroundPicture) {
    showScreen(true);
    ASSERT_TRUE(screen->backgroundImageView()->image()) << "the bundle's background picture";
    EXPECT_EQ(screen->backgroundImageView()->image()->size(), plat::Size(500, 300));
    // Areas in the panel's own points: the first spans x 386 to 444 and y 29 to 61, the second the
    // same x and y 99 to 131. If the buttons move, these numbers must follow, or the contrast is
    // measured on bare background.
    const plat::Rect registerButton(380 + 6, 25 + 4, 58, 32), modeButton(380 + 6, 95 + 4, 58, 32);
    // The login mode comes first because the loop only ever switches into the meeting mode and not
    // back.
    for (bool meetingMode : {false, true}) {
        if (meetingMode) screen->doShowMeetingKeyView();
        accounttest::settle();
        const plat::ImagePtr panel = screen->containerView()->snapshot();
        ASSERT_TRUE(panel);
        panel->writePNG(accounttest::screenshotFolder() /
                        (meetingMode ? "login-panel-meeting.png" : "login-panel.png"));
        // "Register" is measured in login mode only. The second area is measured in both, as its
        // button changes its title from "Meeting" to "Back".
        if (!meetingMode) EXPECT_GE(textContrast(*panel, registerButton), 3.0) << "Register";
        EXPECT_GE(textContrast(*panel, modeButton), 3.0) << (meetingMode ? "Back" : "Meeting");
    }
}
