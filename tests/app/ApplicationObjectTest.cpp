// The application object, the menu-command controller, the About window,
// the frame saver and the face records.

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "Screenshots.h"
#include "ShellFixture.h"
#include "app/AboutViewControllerWindowController.h"
#include "app/MainMenu.h"
#include "app/MenuCommandResponder.h"
#include "app/face/FaceRecognitionModule.h"
#include "app/face/FaceRecords.h"
#include "platform/core/Log.h"
#include "store/SettingsArchiver.h"
#include "uikit/menus/OVPopover.h"

namespace apptest {
namespace {

using lumoro::SorvantaFirstController;
namespace command = lumoro::command;

// The variable is set and unset in a child process of its own: setenv is not
// safe beside the toolkit's threads of the test program, which read the
// environment while it changes.
TEST(ApplicationName, TestServerVariable) {
    // A null value stands for a variable that is not set. " +007" shows that leading space, a plus
    // sign and zeros are skipped before the first digit that counts.
    struct Case {
        const char* value;
        bool testServer;
    };
    // Failures of test macros inside the child would not reach the parent, so the child reports
    // through its exit code and names the bad value on standard error. The empty pattern accepts
    // whatever was printed.
    EXPECT_EXIT(
        {
            for (const Case& c : {Case{"YES", true}, Case{"true", true}, Case{" +007", true}, Case{"1", true},
                                  Case{"0", false}, Case{"no", false}, Case{"", false}, Case{nullptr, false}}) {
                // The 1 asks setenv to overwrite; without it the first value would stay for the
                // cases that follow.
                if (c.value) ::setenv("test_server", c.value, 1);
                else ::unsetenv("test_server");
                const std::string expected = c.testServer ? "sorvanta-test-server" : "Lumoro Phone";
                if (lumoro::isTestServer() != c.testServer || lumoro::appName() != expected) {
                    std::fprintf(stderr, "wrong for %s\n", c.value ? c.value : "(absent)");
                    // _Exit leaves without running static destructors or exit handlers, which
                    // belong to the parent's state copied into the child.
                    std::_Exit(1);
                }
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Without the stay-online setting, setAccountOffline(false) only starts a timer, and true ends the
// wait and clears it. With the setting no timer is started, since the account is meant to remain
// online.
TEST(OnlineFlag, OfflineTimerAndStayOnlineSetting) {
    testsupport::TempDir dir;
    plat::UserDefaults defaults(dir / "d.json");
    lumoro::SettingsArchiver settings(defaults, nullptr);
    // Takes a pointer to the settings, so the settings are declared first and outlive it.
    lumoro::Sorvanta sorvanta(&settings);
    EXPECT_FALSE(sorvanta.canBeOnline());
    sorvanta.setAccountOffline(false);
    EXPECT_TRUE(sorvanta.hasOfflineTimer());
    sorvanta.setAccountOffline(false);  // one pending timer only
    EXPECT_TRUE(sorvanta.hasOfflineTimer());
    sorvanta.setAccountOffline(true);
    EXPECT_FALSE(sorvanta.hasOfflineTimer());

    settings.addSetting(lumoro::Sorvanta::kStayOnlineFlag);
    EXPECT_TRUE(sorvanta.canBeOnline());
    sorvanta.setAccountOffline(false);
    EXPECT_FALSE(sorvanta.hasOfflineTimer());
    // Starts a separate timer that checks the online state; it runs even though the offline timer
    // is absent.
    sorvanta.protocolUpdated();
    EXPECT_TRUE(sorvanta.hasOnlineCheckTimer());
}

// A screen with handlers of its own.
class AnsweringScreen : public lumoro::OVViewController, public lumoro::MenuCommandResponder {
public:
    using OVViewController::OVViewController;
    // The commands received, in order, so a test can tell one call from two.
    std::vector<std::string> performed;
    // Just these two commands are answered. A menu check for another command that comes out
    // enabled therefore owes it to something other than this screen.
    bool respondsToCommand(const std::string& c) const override {
        return c == command::kNewMessage || c == command::kClearChatHistory;
    }
    void performCommand(const std::string& c, std::any) override { performed.push_back(c); }
};

// Works on the application as the delegate launched it; the tests tell the signed-in state from
// the signed-out one by whether the main window was made.
class MenuCommandTest : public ShellTest {
protected:
    // Looked up through the delegate at each call, so the tests use it only after launch().
    SorvantaFirstController& controller() { return delegate->sorvanta().firstController(); }
};

TEST_F(MenuCommandTest, EnablingFollowsTheWindows) {
    launch();
    // Signed out: About, and what the current screen answers itself.
    EXPECT_TRUE(controller().validateMenuItem(command::kAboutAction));
    // The same command is checked before and after the screen is set, which shows that the screen
    // and not the controller enables it while signed out.
    EXPECT_FALSE(controller().validateMenuItem(command::kNewMessage));
    auto screen = lumoro::OVViewController::make<AnsweringScreen>();
    controller().setViewController(screen);
    EXPECT_TRUE(controller().validateMenuItem(command::kNewMessage));
    // The screen does not answer this command, and there is no main window yet to log out from.
    EXPECT_FALSE(controller().validateMenuItem(command::kLogout));

    delegate->initializeMainWindow();
    controller().setViewController(screen);
    struct Case {
        const char* command;
        bool enabled;
    };
    // Showing media is off because no conversation is open yet. A command that nobody knows is
    // disabled rather than passed on.
    for (const Case& c : {Case{command::kNewMessage, true}, Case{command::kLogout, true}, Case{command::kSettings, true},
                          Case{command::kOpenSettings, true}, Case{command::kAboutAction, true},
                          Case{command::kCheckForUpdates, true}, Case{command::kShowMedia, false},
                          Case{command::kClearChatHistory, true}, Case{"unknownCommand:", false}})
        EXPECT_EQ(controller().validateMenuItem(c.command), c.enabled) << c.command;
    // An open conversation is what enables showing its media; the user page pushed below covers it
    // and turns the command off again.
    rightPane().showConversation({5, "1005", "Fay"}, {});
    EXPECT_TRUE(controller().validateMenuItem(command::kShowMedia));
    // The slide in ends before the next screen is pushed.
    ASSERT_TRUE(uitest::pumpUntil([&] { return !rightPane().navigationViewController()->isLocked(); }, 5));
    rightPane().showUserInfoPage({5, "1005", "Fay"});
    EXPECT_FALSE(controller().validateMenuItem(command::kShowMedia));

    // Another application's window in front: nothing, About included.
    plat::Window other(plat::Rect(0, 0, 100, 100));
    // Validation looks at the window in front, so the main window being open is not enough.
    other.makeKeyAndOrderFront();
    EXPECT_FALSE(controller().validateMenuItem(command::kAboutAction));
    EXPECT_FALSE(controller().validateMenuItem(command::kNewMessage));
}

TEST_F(MenuCommandTest, CommandsGoWhereTheyBelong) {
    launch();
    delegate->initializeMainWindow();
    auto screen = lumoro::OVViewController::make<AnsweringScreen>();
    controller().setViewController(screen);
    controller().perform(command::kClearChatHistory, {});
    // Comparing the whole list proves that the screen got the command exactly once.
    EXPECT_EQ(screen->performed, std::vector<std::string>{command::kClearChatHistory});

    // The settings command opens the entry of the current user, so there has to be one first.
    chat->setCurrentUser(lumoro::ChatUserRef{9, "1009", "Me"});
    controller().perform(command::kSettings, {});
    EXPECT_EQ(rightPane().currentConversation()->id, 9);
    // The pane refers to user 9 now, but what it shows is not a dialog.
    EXPECT_FALSE(rightPane().isActiveDialog());

    // User 77 is known to the chat, and the archive that would name a support user is removed.
    // What stops the command is thus the absent id, not an absent user, and the pane stays on 9.
    chat->addUser({77, "1077", "Support"});
    plat::UserDefaults::standard().remove(lumoro::SettingsArchiver::kArchiveKey);
    controller().perform(command::kAskQuestion, {});  // no support user id: nothing
    EXPECT_EQ(rightPane().currentConversation()->id, 9);

    controller().perform(command::kLogout, {});
    EXPECT_NE(delegate->loginWindow(), nullptr);
}

// A user link's id opens that user's page; an id the chat model does not hold opens nothing.
TEST_F(MenuCommandTest, AUserIdOpensThatUsersPageOnlyWhenTheChatKnowsIt) {
    launch();
    delegate->initializeMainWindow();
    chat->addUser({21, "1021", "Ida"});
    // The unknown id goes first: once the page is in front, a call that did nothing could no
    // longer be told from one that opened it.
    delegate->sorvanta().showUserInfoWithUserId(404);
    EXPECT_NE(rightPane().navigationViewController()->currentController(),
              rightPane().screen(lumoro::RightScreen::UserInfo));
    delegate->sorvanta().showUserInfoWithUserId(21);
    EXPECT_EQ(rightPane().navigationViewController()->currentController(),
              rightPane().screen(lumoro::RightScreen::UserInfo));
    // The page is one reused screen, so being in front is not enough; its subject must be the user
    // asked for.
    EXPECT_EQ(rightPane().screen(lumoro::RightScreen::UserInfo)->subject().id, 21);
}

TEST_F(MenuCommandTest, BackOrCloseClosesAPopoverFirstThenAsksTheScreen) {
    launch();
    delegate->initializeMainWindow();
    auto screen = lumoro::OVViewController::make<AnsweringScreen>(plat::Rect(0, 0, 100, 80));
    auto popover = lumoro::OVPopover::make(screen);
    auto anchor = delegate->mainWindow()->contentView();
    // Shown before the user page is pushed, so both are open when the command arrives and the
    // order in which they close can be seen.
    popover->showRelativeToView(*anchor);
    ASSERT_TRUE(popover->isShown());
    auto current = lumoro::OVViewController::make<AnsweringScreen>();
    controller().setViewController(current);
    rightPane().showUserInfoPage({3, "1003", "Gil"});
    // The page's slide in has ended.
    ASSERT_TRUE(uitest::pumpUntil([&] { return !rightPane().navigationViewController()->isLocked(); }, 5));

    // One command does one step. The popover takes the first, and the page behind it has to wait
    // for the second.
    controller().backOrClose({});
    EXPECT_FALSE(popover->isShown());
    EXPECT_FALSE(rightPane().isActiveDialog());  // the user page is still in front

    // No popover: the screen's own step, which goes back in the right pane.
    controller().backOrClose({});
    EXPECT_NE(rightPane().navigationViewController()->currentController(),
              rightPane().screen(lumoro::RightScreen::UserInfo));
}

TEST_F(MenuCommandTest, MainMenuCarriesTheCommands) {
    launch();
    const auto& bar = delegate->mainMenu();
    std::vector<std::string> commands;
    for (const auto& top : bar->items())
        for (const auto& item : top->submenu()->items())
            if (!item->isSeparator()) commands.push_back(lumoro::commandOf(*item));
    // Looks for each expected command anywhere in the menus, so items may be moved or added
    // without touching this test. The loop above goes one level deep and skips separators, which
    // carry no command.
    for (const char* expected : {command::kAboutAction, command::kOpenSettings, command::kLogout, command::kTerminate,
                                 command::kNewMessage, command::kImportContacts, command::kAskQuestion,
                                 command::kBackOrClose})
        EXPECT_NE(std::find(commands.begin(), commands.end(), expected), commands.end()) << expected;

    // Quit from the menu ends the process through the quit rule.
    for (const auto& item : bar->items().front()->submenu()->items())
        if (lumoro::commandOf(*item) == command::kTerminate) item->perform({});
    // The fixture notes the exit status instead of ending the process. One entry of 0 means that
    // quitting was asked for once and went through.
    EXPECT_EQ(terminations, std::vector<int>{0});
}

TEST_F(MenuCommandTest, AboutWindowShowsTheVersionAndIsMadeOnce) {
    launch();
    controller().perform(command::kAboutAction, {});
    // The accessor gives a more general type; the cast also proves that the right kind of
    // controller was made.
    auto* about = dynamic_cast<lumoro::AboutViewControllerWindowController*>(controller().aboutViewController());
    ASSERT_NE(about, nullptr);
    ASSERT_NE(about->version(), nullptr);
    EXPECT_EQ(about->version()->stringValue(), std::string("Version ") + LUMORO_TEST_VERSION);
    controller().perform(command::kAboutAction, {});
    // The same address after the second command: the window is brought back, not built again.
    EXPECT_EQ(controller().aboutViewController(), about);
    EXPECT_TRUE(about->window()->isVisible());
    about->window()->snapshot()->writePNG(screenshotFolder() / "about-window.png");
}

TEST(WindowArchiver, SavesFindsAndReplaces) {
    testsupport::TempDir dir;
    plat::UserDefaults defaults(dir / "d.json");
    EXPECT_EQ(lumoro::SVWindowArchiver::find("MainWindow", defaults), nullptr);
    lumoro::SVWindowArchiver saver("conversation", defaults);
    saver.setSize({300, 700});
    saver.save();
    // Saved twice under one name with other values, so the read below can tell replacing from
    // keeping the first: the width must be 310, not 300.
    saver.setSize({310, 710});
    saver.setOrigin({4, 5});
    saver.save();
    // A new defaults object reads the file, so the values cannot come from the saver's memory.
    plat::UserDefaults reread(dir / "d.json");
    auto found = lumoro::SVWindowArchiver::find("conversation", reread);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->requiredName(), "conversation");
    EXPECT_EQ(found->size().width, 310);
    EXPECT_EQ(found->origin().y, 5);
    // The key is the fixed prefix followed by the name, which lets several windows share one
    // defaults file.
    EXPECT_TRUE(reread.has("window_saver_conversation"));

    lumoro::SVWindowArchiver nameless("", defaults);
    nameless.save();
    EXPECT_FALSE(defaults.has("window_saver_"));
    // Stored text that is no archive gives none; missing keys give zeros.
    const std::string junk = "not an archive";
    defaults.setData("window_saver_junk", std::vector<uint8_t>(junk.begin(), junk.end()));
    EXPECT_EQ(lumoro::SVWindowArchiver::find("junk", defaults), nullptr);
    auto partial = lumoro::SVWindowArchiver::unarchive(R"({"name":"x"})", defaults);
    ASSERT_TRUE(partial);
    // A text that parses but lacks keys still gives an archive, so a caller has to expect a size
    // of zero.
    EXPECT_EQ(partial->size().width, 0);
}

TEST(FaceRecords, RecordLayoutAndItsLimits) {
    const std::string name29(29, 'n');
    // The two bytes of é sit at offsets 28 and 29. A plain cut to 29 bytes would keep the first
    // byte alone and leave invalid UTF-8, so the name ends after 28 bytes.
    std::string longName = std::string(28, 'a') + "\xc3\xa9" + "tail";  // é straddles byte 29
    plat::Value list = plat::Value::array();
    list.push_back({{"name", name29}, {"descriptor", {0.5, -1.25}}});
    list.push_back({{"name", longName}, {"descriptor", std::vector<double>(200, 2.0)}});
    list.push_back({{"descriptor", "wrong"}});
    const auto records = lumoro::faceRecordsFromList(list);
    // The third entry has no name and a descriptor of the wrong type, yet it still yields a
    // record, so the records keep the positions of the list.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(std::string(records[0].name), name29);
    // A name of 29 bytes fits whole and is followed by its terminator, so the field holds at least
    // 30 bytes.
    EXPECT_EQ(records[0].name[29], '\0');
    EXPECT_EQ(records[0].descriptor[0], 0.5);
    EXPECT_EQ(records[0].descriptor[1], -1.25);
    // A short descriptor leaves the rest of the numbers at zero instead of undefined.
    EXPECT_EQ(records[0].descriptor[2], 0.0);
    EXPECT_EQ(std::string(records[1].name), std::string(28, 'a'));  // cut before the split character
    EXPECT_EQ(records[1].descriptor[127], 2.0);
    EXPECT_EQ(records[2].name[0], '\0');
    // A value that is not an array gives no records.
    EXPECT_TRUE(lumoro::faceRecordsFromList(plat::Value::object()).empty());

    testsupport::TempDir dir;
    std::ofstream(dir / "faces.json") << "{ broken";
    // Text that does not parse gives an empty list rather than an exception, the same result as
    // for no path at all.
    EXPECT_TRUE(lumoro::loadFaceRecords(dir / "faces.json").empty());
    EXPECT_TRUE(lumoro::loadFaceRecords({}).empty());
}

TEST(FaceRecognition, WithoutModelsItIsOffAndSaysSoOnce) {
    plat::log::Capture log;
    EXPECT_EQ(lumoro::faceid::draw_faceinfo_init(0, nullptr, "", ""), -1);
    EXPECT_EQ(lumoro::faceid::draw_faceinfo_init(0, nullptr, "/missing/a.dat", "/missing/b.dat"), -1);
    // At most one rather than exactly one: an earlier call in the same process may have logged the
    // line before this capture began.
    EXPECT_LE(log.count("no face model is installed"), 1u);
    EXPECT_FALSE(lumoro::faceid::isReady());
    // While no model is loaded an image is refused with -1, the same value a failed start gives.
    EXPECT_EQ(lumoro::faceid::send_face_imageFile("/tmp/x.jpg", 1, 640, 480, 0, 1), -1);
}

}  // namespace
}  // namespace apptest
