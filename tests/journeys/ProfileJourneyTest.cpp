// F21: a user's own record kept by the organisation: bob edits his first and
// last name in the toolbar's profile form; the form, opened again, shows
// them, and alice's contacts list him under them once her client reads the
// directory again (after a restart here).
// Alice's last name and e-mail, edited the same way, are kept after her
// client restarts, where the account tab's profile editor offers her names;
// an e-mail without "@" is refused on the form and nothing is sent. Her
// last name changed in the form, then in the account tab's editor, is the
// one name of every place of her client within seconds: the account tab's
// name line, the form, View > My Profile and her contacts list; and bob's
// running client, coming back to his contacts tab, shows it within 10 s.

#include <iostream>

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "ScreenPixels.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The toolbar's first item (the own picture), from the main window's top
// left; in the 300 by 350 profile popover, the first- and last-name fields
// and the update button.
constexpr int kOwnProfileItemX = 30, kOwnProfileItemY = 21 + 20;
constexpr int kFirstNameX = 192, kFirstNameY = 28;
constexpr int kLastNameX = 192, kLastNameY = 72;
constexpr int kUpdateX = 150, kUpdateY = 326;
constexpr int kEmailX = 150, kEmailY = 169;
// The account tab's first row, "Edit profile", from the main window's top left.
constexpr int kEditProfileX = 120, kEditProfileY = kCallQueueRowY - 4 * 42;
// The editor's last-name field below the photo, from the main window's top left.
constexpr int kEditorLastNameX = 139, kEditorLastNameY = 280;

// The open conversation's header on the right (its name and number lines),
// from the main window's top left.
constexpr ScreenRect kConversationHeader{290, 62, 420, 44};
// The message list's names over the bubbles and their texts, below the
// connection banner and left of the times (which change as the minutes
// go), from the main window's top left.
constexpr ScreenRect kBubbleNames{350, 135, 250, 455};
// The contacts list's first user row without its avatar and presence icon
// (its top 10 points above kFirstContactRowY), from the main window's top left.
constexpr int kContactNameLeft = 55, kContactNameWidth = 160, kContactRowTop = kFirstContactRowY - 10;

class ProfileJourneyTest : public JourneyTest {
protected:
    // The pixels of an area of the window (from its top left) on that screen; none when no shot was taken.
    static std::optional<std::vector<plat::Color>> pixelsIn(testsupport::Xvfb& screen, const std::array<int, 4>& window,
                                                            const ScreenRect& area, const std::string& shot) {
        const std::string file = screenshotFolder().string() + "/" + shot;
        if (!screen.screenshot(file)) return std::nullopt;
        const auto pixels = ScreenPixels::load(file);
        if (!pixels) return std::nullopt;
        std::vector<plat::Color> drawn;
        for (int y = window[1] + area.y; y < window[1] + area.y + area.height; ++y)
            for (int x = window[0] + area.x; x < window[0] + area.x + area.width; ++x) drawn.push_back(pixels->at(x, y));
        return drawn;
    }
    // The pixels of the first contact row's name line on that screen.
    static std::optional<std::vector<plat::Color>> firstContactName(testsupport::Xvfb& screen,
                                                                    const std::array<int, 4>& window,
                                                                    const std::string& shot) {
        return pixelsIn(screen, window, {kContactNameLeft, kContactRowTop + 4, kContactNameWidth, kContactRowHeight - 8},
                        shot);
    }
    // Bob comes back to his contacts tab (from his messages) until it lists
    // `name` first, drawn in place of `before` and standing still, within
    // `seconds` of `since`: the name line drawn.
    std::optional<std::vector<plat::Color>> bobsContactsShow(UserScreen& screen, AppRun& bob,
                                                             const std::array<int, 4>& window, const std::string& name,
                                                             const std::vector<plat::Color>& before,
                                                             std::chrono::steady_clock::time_point since,
                                                             const std::string& shot, double seconds = 10) {
        const bool logged = showContactsOn(screen, bob, window, "6 users: " + name, seconds);
        EXPECT_TRUE(logged) << "bob's contacts list\n" << bob.log();
        std::optional<std::vector<plat::Color>> drawn, previous;
        const bool redrawn = logged && waitFor([&] {
            previous = std::move(drawn);
            drawn = firstContactName(screen, window, shot);
            return drawn && previous && *drawn == *previous && *drawn != before;
        }, std::max(0.5, seconds - std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count()));
        EXPECT_TRUE(redrawn) << "bob's first contact row is not redrawn with " << name;
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
        EXPECT_LE(took, seconds) << name << " reached bob's contacts tab too late";
        RecordProperty("secondsTo" + std::string(name.substr(name.rfind(' ') + 1)), std::to_string(took));
        std::cerr << name << " shown in bob's contacts tab " << took << " s after the edit was sent\n";
        if (!redrawn) return std::nullopt;
        return drawn;
    }
    // Opens bob's profile popover from the toolbar: its geometry.
    std::optional<std::array<int, 4>> openProfile(const std::array<int, 4>& window) {
        std::optional<std::array<int, 4>> popover;
        waitFor([&] {
            clickInWindow(window, kOwnProfileItemX, kOwnProfileItemY);
            return waitFor([&] { return (popover = shownWindowOfSize(300, 350)).has_value(); }, 2);
        }, 20);
        return popover;
    }
    void replaceField(const std::array<int, 4>& popover, int left, int top, const std::string& text) {
        clickInWindow(popover, left, top);
        xdotool("key ctrl+a");
        xdotool("type --delay 50 '" + text + "'");
    }
};

TEST_F(ProfileJourneyTest, BobsEditedNamesStayInHisFormAndReachAlicesContactsOnHerNextRefresh) {
    UserScreen aliceScreen;
    ASSERT_TRUE(aliceScreen.start()) << aliceScreen.error();
    const auto aliceHome = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, aliceScreen.display());
    std::array<int, 4> aliceWindow{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectoryOn(aliceScreen, alice, kAlice, aliceWindow));
    const std::string before = "6 users: Alice Able, Bob Builder, Carol Cook, Dave Dyer, Erin Eames";
    ASSERT_TRUE(showContactsOn(aliceScreen, alice, aliceWindow, before)) << alice.log();

    const auto bobHome = homeFor();
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(bob, kBob, window));
    auto popover = openProfile(window);
    ASSERT_TRUE(popover) << bob.log();
    ASSERT_TRUE(bob.waitForLog("own profile form shows Bob Builder", 10)) << bob.log();
    replaceField(*popover, kFirstNameX, kFirstNameY, "Robert");
    replaceField(*popover, kLastNameX, kLastNameY, "Bauer");
    const std::string ownRecord = "/php/LumoroUserInfo/" + kBob.phone + "/0";
    const size_t asked = org.service.requestsTo("GET", ownRecord).size();
    clickInWindow(*popover, kUpdateX, kUpdateY);
    const auto sent = org.service.waitForRequest("POST", "/php/UpdateUserInfoBySelf", 20);
    ASSERT_TRUE(sent) << bob.log();
    EXPECT_EQ(sent->field("firstname"), std::optional<std::string>("Robert"));
    EXPECT_EQ(sent->field("lastname"), std::optional<std::string>("Bauer"));
    ASSERT_TRUE(bob.waitForLog("own profile updated", 20)) << bob.log();
    ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize(300, 350); }, 10)) << "the popover stays open";

    // Opened again, after his record came back from the service, the form keeps them.
    ASSERT_TRUE(org.service.waitForRequest("GET", ownRecord, 20, asked + 1)) << bob.log();
    popover = openProfile(window);
    ASSERT_TRUE(popover) << bob.log();
    EXPECT_TRUE(bob.waitForLog("own profile form shows Robert Bauer", 10)) << bob.log();
    ASSERT_TRUE(shoot("journey-profile-bob-again.png"));
    xdotool("key Escape");

    // Alice's client, restarted, reads the directory at sign-in and lists him
    // by his new names (a running client does at the tab's next showing,
    // OneOwnNameShowsEverywhereAfterEachOfTheTwoEdits).
    EXPECT_EQ(alice.stop(SIGTERM), 0) << alice.log();
    AppRun again(LUMORO_APP_PATH, {}, *aliceHome, aliceScreen.display());
    ASSERT_TRUE(again.waitForLog(kDirectoryLoaded, 60)) << again.log();
    const auto againWindow = mainWindowOn(aliceScreen);
    ASSERT_TRUE(againWindow);
    // The log names the first five: Bob Builder has gone from them, Robert Bauer sorts last.
    const std::string after = "6 users: Alice Able, Carol Cook, Dave Dyer, Erin Eames, Frank Fisher";
    EXPECT_TRUE(showContactsOn(aliceScreen, again, *againWindow, after)) << again.log();
    EXPECT_TRUE(aliceScreen.screenshot(shots() + "/journey-profile-alice-contacts.png"));

    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
    EXPECT_EQ(again.stop(SIGTERM), 0) << again.log();
}

TEST_F(ProfileJourneyTest, AlicesLastNameAndEmailAreKeptAcrossARestartAndABadAddressIsRefused) {
    const auto home = homeFor();
    auto alice = std::make_unique<AppRun>(LUMORO_APP_PATH, std::vector<std::string>{}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(*alice, kAlice, window));
    const std::string ownRecord = "/php/LumoroUserInfo/" + kAlice.phone + "/0";

    // An address without "@": the form says so and sends nothing.
    auto popover = openProfile(window);
    ASSERT_TRUE(popover) << alice->log();
    ASSERT_TRUE(alice->waitForLog("own profile form shows Alice Able", 10)) << alice->log();
    replaceField(*popover, kEmailX, kEmailY, "alice.walkers.test");
    clickInWindow(*popover, kUpdateX, kUpdateY);
    ASSERT_TRUE(alice->waitForLog("own profile not sent: the e-mail address does not pass", 10)) << alice->log();
    ASSERT_TRUE(shoot("journey-profile-bad-email.png"));
    EXPECT_TRUE(org.service.requestsTo("POST", "/php/UpdateUserInfoBySelf").empty());
    xdotool("key Return");  // the alert's button

    // Walker and a good address: sent, kept, and shown when the form opens again.
    replaceField(*popover, kLastNameX, kLastNameY, "Walker");
    replaceField(*popover, kEmailX, kEmailY, "alice.walker@walkers.test");
    const size_t asked = org.service.requestsTo("GET", ownRecord).size();
    clickInWindow(*popover, kUpdateX, kUpdateY);
    const auto sent = org.service.waitForRequest("POST", "/php/UpdateUserInfoBySelf", 20);
    ASSERT_TRUE(sent) << alice->log();
    EXPECT_EQ(sent->field("email"), std::optional<std::string>("alice.walker@walkers.test"));
    ASSERT_TRUE(alice->waitForLog("own profile updated", 20)) << alice->log();
    ASSERT_TRUE(org.service.waitForRequest("GET", ownRecord, 20, asked + 1)) << alice->log();
    ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize(300, 350); }, 10));
    popover = openProfile(window);
    ASSERT_TRUE(popover) << alice->log();
    EXPECT_TRUE(alice->waitForLog("own profile form shows Alice Walker", 10)) << alice->log();
    ASSERT_TRUE(shootSettled("journey-profile-alice-again.png"));
    xdotool("key Escape");

    // Restarted, her client signs in from the stored account: the organisation
    // hands back the e-mail where clients read it, the form shows her record,
    // and the account tab's editor her names.
    EXPECT_EQ(alice->stop(SIGTERM), 0) << alice->log();
    alice = std::make_unique<AppRun>(LUMORO_APP_PATH, std::vector<std::string>{}, *home, x.display());
    ASSERT_TRUE(alice->waitForLog(kDirectoryLoaded, 60)) << alice->log();
    const auto again = windowGeometry();
    ASSERT_TRUE(again);
    const auto entry = org.organisation->companyDirectory()["response"]["users"][0];
    EXPECT_EQ(entry["contactinfo"]["Email"][0].value("emailAddress", ""), "alice.walker@walkers.test");
    popover = openProfile(*again);
    ASSERT_TRUE(popover) << alice->log();
    EXPECT_TRUE(alice->waitForLog("own profile form shows Alice Walker", 10)) << alice->log();
    ASSERT_TRUE(shootSettled("journey-profile-alice-restarted.png"));
    xdotool("key Escape");
    ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize(300, 350); }, 10));
    clickInWindow(*again, kAccountTabX, (*again)[3] - kTabStripFromBottom);
    ASSERT_TRUE(alice->waitForLog("account settings shown", 10)) << alice->log();
    clickInWindow(*again, kEditProfileX, kEditProfileY);
    ASSERT_TRUE(shootSettled("journey-profile-editor.png"));
    EXPECT_EQ(alice->stop(SIGTERM), 0) << alice->log();
}

TEST_F(ProfileJourneyTest, OneOwnNameShowsEverywhereAfterEachOfTheTwoEdits) {
    // Bob, on a screen of his own, has his contacts tab open: alice is "Alice Able".
    UserScreen bobScreen;
    ASSERT_TRUE(bobScreen.start()) << bobScreen.error();
    const auto bobHome = homeFor();
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, bobScreen.display());
    std::array<int, 4> bobWindow{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectoryOn(bobScreen, bob, kBob, bobWindow));
    ASSERT_TRUE(showContactsOn(bobScreen, bob, bobWindow, "6 users: Alice Able")) << bob.log();
    std::optional<std::vector<plat::Color>> able, previous;
    ASSERT_TRUE(waitFor([&] {
        previous = std::move(able);
        able = firstContactName(bobScreen, bobWindow, "journey-one-name-bob-able.png");
        return able && previous && *able == *previous;
    }, 10));

    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    // Her contacts list (built once), then the account tab in front.
    ASSERT_TRUE(showContactsOn(x, alice, window, "6 users: Alice Able")) << alice.log();
    clickInWindow(window, kAccountTabX, window[3] - kTabStripFromBottom);
    ASSERT_TRUE(alice.waitForLog("account settings shown", 10)) << alice.log();
    const auto everywhere = [&](const std::string& name) {
        EXPECT_TRUE(alice.waitForLog("the account tab names " + name, 10)) << alice.log();
        EXPECT_TRUE(alice.waitForLog("6 users: " + name, 10)) << "the contacts list\n" << alice.log();
        // View > My Profile, unless the page is open already and has taken the name.
        const std::string page = "the user page names \"" + name + "\"";
        ASSERT_TRUE(waitFor([&] {
            if (alice.log().find(page) != std::string::npos) return true;
            clickInWindow(window, kViewMenuX, kViewMenuY);
            xdotool("key Down Return");
            return alice.waitForLog(page, 3);
        }, 20)) << "View > My Profile\n" << alice.log();
        auto popover = openProfile(window);
        ASSERT_TRUE(popover) << alice.log();
        EXPECT_TRUE(alice.waitForLog("own profile form shows " + name, 10)) << alice.log();
        xdotool("key Escape");
        ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize(300, 350); }, 10));
    };

    // The form: Walker.
    auto popover = openProfile(window);
    ASSERT_TRUE(popover) << alice.log();
    replaceField(*popover, kLastNameX, kLastNameY, "Walker");
    clickInWindow(*popover, kUpdateX, kUpdateY);
    ASSERT_TRUE(org.service.waitForRequest("POST", "/php/UpdateUserInfoBySelf", 20)) << alice.log();
    const auto walkerSent = std::chrono::steady_clock::now();
    ASSERT_TRUE(alice.waitForLog("own profile updated", 20)) << alice.log();
    const auto walker =
        bobsContactsShow(bobScreen, bob, bobWindow, "Alice Walker", *able, walkerSent, "journey-one-name-bob-walker.png");
    ASSERT_TRUE(walker);
    ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize(300, 350); }, 10));
    ASSERT_NO_FATAL_FAILURE(everywhere("Alice Walker"));
    ASSERT_TRUE(shootSettled("journey-one-name-walker.png"));

    // The account tab's editor: Edited, sent to the service as the form sends.
    clickInWindow(window, kAccountTabX, window[3] - kTabStripFromBottom);
    const size_t posted = org.service.requestsTo("POST", "/php/UpdateUserInfoBySelf").size();
    clickInWindow(window, kEditProfileX, kEditProfileY);
    ASSERT_TRUE(shootSettled("journey-one-name-editor.png"));
    ASSERT_TRUE(waitForKeyboardFocus()) << alice.log();
    clickInWindow(window, kEditorLastNameX, kEditorLastNameY);
    xdotool("key ctrl+a");
    xdotool("type --delay 50 'Edited'");
    xdotool("key Return");  // as Done does
    const auto sent = org.service.waitForRequest("POST", "/php/UpdateUserInfoBySelf", 20, posted + 1);
    ASSERT_TRUE(sent) << alice.log();
    const auto editedSent = std::chrono::steady_clock::now();
    EXPECT_EQ(sent->field("lastname"), std::optional<std::string>("Edited"));
    EXPECT_EQ(sent->field("firstname"), std::optional<std::string>("Alice"));
    const auto edited =
        bobsContactsShow(bobScreen, bob, bobWindow, "Alice Edited", *walker, editedSent, "journey-one-name-bob-edited.png");
    EXPECT_TRUE(edited && *edited != *able);
    ASSERT_NO_FATAL_FAILURE(everywhere("Alice Edited"));
    ASSERT_TRUE(shootSettled("journey-one-name-edited.png"));
    EXPECT_EQ(alice.stop(SIGTERM), 0) << alice.log();
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
}

// Bob has alice's conversation open, her text in it, when she renames
// herself in her toolbar's form: her own open conversation names her text's
// bubble anew at once; once bob's client reads the directory again (his
// contacts tab shown, the only word of a colleague's new names), the header
// and the bubble of his conversation, open still, name her "Alice Walker".
TEST_F(ProfileJourneyTest, ARenameReachesTheOpenConversationsHeaderAndBubblesOnBothSides) {
    OwnScreenRun bobs;
    ASSERT_NO_FATAL_FAILURE(signInOnAScreenOfTheirOwn(bobs, kBob));
    UserScreen& bobScreen = bobs.screen;
    AppRun& bob = *bobs.app;
    const std::array<int, 4>& bobWindow = bobs.window;
    ASSERT_TRUE(openFromContactsOn(bobScreen, bob, bobWindow, kAlice.phone)) << bob.log();
    ASSERT_TRUE(bob.waitForLog("the conversation header names \"Alice Able\"", 10)) << bob.log();

    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    ASSERT_TRUE(openFromContactsOn(x, alice, window, kBob.phone)) << alice.log();
    xdotool("type --delay 40 'Walk at nine?'");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return storedTextsWith(*bobs.home, kAlice.phone).size() == 1; }, 20)) << bob.log();
    const auto settled = [](testsupport::Xvfb& screen, const std::array<int, 4>& at, const ScreenRect& area,
                            const std::string& shot, const std::optional<std::vector<plat::Color>>& unlike) {
        std::optional<std::vector<plat::Color>> drawn, previous;
        const bool done = waitFor([&] {
            previous = std::move(drawn);
            drawn = pixelsIn(screen, at, area, shot);
            return drawn && previous && *drawn == *previous && (!unlike || *drawn != *unlike);
        }, 10);
        return done ? drawn : std::nullopt;
    };
    const auto bobsHeader = settled(bobScreen, bobWindow, kConversationHeader, "journey-rename-bob-able.png", {});
    const auto bobsBubbles = settled(bobScreen, bobWindow, kBubbleNames, "journey-rename-bob-able.png", {});
    const auto hersBubbles = settled(x, window, kBubbleNames, "journey-rename-alice-able.png", {});
    ASSERT_TRUE(bobsHeader && bobsBubbles && hersBubbles);

    auto popover = openProfile(window);
    ASSERT_TRUE(popover) << alice.log();
    ASSERT_TRUE(alice.waitForLog("own profile form shows Alice Able", 10)) << alice.log();
    replaceField(*popover, kLastNameX, kLastNameY, "Walker");
    clickInWindow(*popover, kUpdateX, kUpdateY);
    ASSERT_TRUE(alice.waitForLog("own profile updated", 20)) << alice.log();
    ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize(300, 350); }, 10)) << "the popover stays open";
    EXPECT_TRUE(settled(x, window, kBubbleNames, "journey-rename-alice-walker.png", hersBubbles))
        << "her own bubble is not drawn again";

    // Bob glances at his contacts, then comes back to his messages: the
    // conversation is still open, under her new name.
    ASSERT_TRUE(showContactsOn(bobScreen, bob, bobWindow, "6 users: Alice Walker")) << bob.log();
    clickOn(bobScreen, bobWindow, kMessagesTabX, bobWindow[3] - kTabStripFromBottom);
    EXPECT_TRUE(bob.waitForLog("the conversation header names \"Alice Walker\"", 10)) << bob.log();
    EXPECT_TRUE(settled(bobScreen, bobWindow, kConversationHeader, "journey-rename-bob-walker.png", bobsHeader))
        << "bob's header is not drawn again";
    EXPECT_TRUE(settled(bobScreen, bobWindow, kBubbleNames, "journey-rename-bob-walker.png", bobsBubbles))
        << "bob's bubble of her text is not drawn again";
    EXPECT_EQ(alice.stop(SIGTERM), 0) << alice.log();
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
}

// The service refuses the account tab's edit: an alert says so, and every
// place keeps "Alice Able" (her client's and the organisation's).
TEST_F(ProfileJourneyTest, AnEditTheServiceRefusesSaysSoAndChangesNothing) {
    org.service.reply("POST", "/php/UpdateUserInfoBySelf",
                      testsupport::Reply::json({{"status", "failed"}, {"code", "3"}, {"message", "lastname is not taken"}}));
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    clickInWindow(window, kAccountTabX, window[3] - kTabStripFromBottom);
    ASSERT_TRUE(alice.waitForLog("account settings shown", 10)) << alice.log();
    clickInWindow(window, kEditProfileX, kEditProfileY);
    ASSERT_TRUE(waitForKeyboardFocus()) << alice.log();
    ASSERT_TRUE(shootSettled("journey-profile-refused-editor.png"));
    clickInWindow(window, kEditorLastNameX, kEditorLastNameY);
    xdotool("key ctrl+a");
    xdotool("type --delay 50 'Refused'");
    xdotool("key Return");
    const auto sent = org.service.waitForRequest("POST", "/php/UpdateUserInfoBySelf", 20);
    ASSERT_TRUE(sent) << alice.log();
    EXPECT_EQ(sent->field("lastname"), std::optional<std::string>("Refused"));
    ASSERT_TRUE(alice.waitForLog("the own names were refused (code \"3\")", 10)) << alice.log();
    EXPECT_TRUE(alice.waitForLog("the alert says: A value is not accepted by the service.", 10)) << alice.log();
    ASSERT_TRUE(shootSettled("journey-profile-refused-alert.png"));
    ASSERT_TRUE(closeAlertWithReturn("Error")) << alice.log();

    EXPECT_EQ(alice.log().find("the own names are now"), std::string::npos) << alice.log();
    EXPECT_EQ(alice.log().find("the account tab names Alice Refused"), std::string::npos) << alice.log();
    ASSERT_TRUE(shootSettled("journey-profile-refused-kept.png"));
    const auto entry = org.organisation->companyDirectory()["response"]["users"][0];
    EXPECT_EQ(entry.value("firstname", ""), "Alice");
    EXPECT_EQ(entry.value("lastname", ""), "Able");
    // The form, opened from the toolbar, shows her names as they were.
    std::optional<std::array<int, 4>> popover;
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(window, kOwnProfileItemX, kOwnProfileItemY);
        return waitFor([&] { return (popover = shownWindowOfSize(300, 350)).has_value(); }, 2);
    }, 20)) << alice.log();
    EXPECT_TRUE(alice.waitForLog("own profile form shows Alice Able", 10)) << alice.log();
    xdotool("key Escape");
    EXPECT_EQ(alice.stop(SIGTERM), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
