// Escape closes each window and sheet that has a Cancel, Close or Done, as
// that button would, once the window holds the keyboard; each is opened by
// keys as a user without a mouse does: the account tab's rows (the call
// queues, the auto-call phone books and their project, the ring groups and
// their detail, the documents, the remote control, the preferences), the
// toolbar's camera preview, a pasted picture's "Send this picture?" over
// bob's conversation and the voice button's "No microphone" there, About
// from the menu bar that F10 opens. The preferences' "Cache cleared" is
// opened by a click. The main window stays and answers, Escape over it
// closes nothing, and the program ends well.

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "CameraPreviewSteps.h"
#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

// The preferences' "Clear all the cache", from the window's top left.
constexpr int kClearCacheX = 360, kClearCacheY = 110;

class EscapeJourneyTest : public WithCameraPreview<JourneyTest> {
protected:
    // The pattern that names exactly that title ("?" and the like taken as themselves).
    static std::string exactly(const std::string& title) {
        return "^" + std::regex_replace(title, std::regex(R"([.?*+()\[\]])"), R"(\$&)") + "$";
    }
    std::optional<std::array<int, 4>> windowTitled(const std::string& title, double seconds = 15) const {
        std::optional<std::array<int, 4>> found;
        waitFor([&] { return firstShownWindow(exactly(title), found); }, seconds);
        return found;
    }
    bool focusedIs(const std::string& title) const {
        const auto focused = testsupport::runCommand(x.env() + "xdotool getwindowfocus getwindowname 2>/dev/null");
        return focused.status == 0 && focused.output == title + "\n";
    }
    // The window of that title takes the keyboard (the manager gives it to
    // a new window; else as a click on its title bar does), Escape: true
    // once it is gone and the main window has the keyboard again.
    bool escapeCloses(const std::string& title) {
        if (!windowTitled(title)) return false;
        if (!waitFor([&] { return focusedIs(title); }, 5)) {
            for (const std::string& id : shownWindowIds(x, "--name '" + exactly(title) + "'")) wm.activate(id);
            if (!waitFor([&] { return focusedIs(title); }, 10)) return false;
        }
        shoot("journey-escape-" + std::regex_replace(title, std::regex("[^A-Za-z]+"), "-") + ".png");
        xdotool("key Escape");
        return waitFor([&] { return !windowTitled(title, 0.2); }, 10) && windowGeometry().has_value();
    }
    // Return on the account tab's row of that key (Tab brings the keyboard
    // to it), up to the log's `said`.
    void pressRow(AppRun& app, const std::string& key, const std::string& said) const {
        ASSERT_TRUE(waitForKeyboardFocus()) << app.log();
        ASSERT_TRUE(tabTo(app, key)) << app.log();
        const size_t before = occurrences(app.log(), said);
        xdotool("key Return");
        ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), said) > before; }, 10)) << app.log();
    }
    // The tab strip's mark moved by `arrows`, then Return: that tab in front.
    void chooseTab(AppRun& app, const std::string& arrows, const std::string& tab) const {
        ASSERT_TRUE(waitForKeyboardFocus()) << app.log();
        ASSERT_TRUE(tabTo(app, "the tab strip")) << app.log();
        xdotool("key " + arrows);
        ASSERT_TRUE(app.waitForLog("the tab strip's mark is at " + tab, 10)) << app.log();
        const size_t before = occurrences(app.log(), "the tab strip selects " + tab + " from the keyboard");
        xdotool("key Return");
        ASSERT_TRUE(waitFor([&] {
            return occurrences(app.log(), "the tab strip selects " + tab + " from the keyboard") > before;
        }, 10)) << app.log();
    }
    // In the focused window of that title, a key that opens the window titled `opens`.
    void keyOpens(const std::string& in, const std::string& keys, const std::string& opens) const {
        ASSERT_TRUE(windowTitled(in));
        ASSERT_TRUE(waitFor([&] { return focusedIs(in); }, 10)) << in << " never took the keyboard";
        ASSERT_TRUE(waitFor([&] {
            xdotool("key " + keys);
            return windowTitled(opens, 2).has_value();
        }, 20)) << keys << " in " << in << " never opened " << opens;
    }
};

TEST_F(EscapeJourneyTest, EscapeClosesEachWindowAndSheetOpenedByKeysAsItsCancelWouldAndLeavesTheMainWindow) {
    testsupport::ChatService& chat = org.chat();
    // The demo's settings, with its camera to preview.
    const auto home = std::make_unique<Home>();
    plat::Value settings = org.settings();
    settings["control.port"] = 0;
    home->setting(plat::writeJson(settings));
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    // Escape over the main window with nothing to cancel: it stays.
    ASSERT_TRUE(waitForKeyboardFocus()) << alice.log();
    xdotool("key Escape");

    // About: F10 opens the application menu, the arrows and Return choose it.
    const size_t shown = shownWindows();
    ASSERT_TRUE(waitFor([&] {
        xdotool("key F10");
        return waitFor([&] { return shownWindows() > shown; }, 2);
    }, 15)) << "F10 opened no menu";
    xdotool("key Up Up Up Up Return");
    EXPECT_TRUE(escapeCloses("About Lumoro Phone")) << alice.log();

    // The account tab's rows, reached by Tab and pressed by Return.
    ASSERT_NO_FATAL_FAILURE(chooseTab(alice, "Right Right", "Settings"));
    struct Opened {
        const char* title;
        std::function<void()> open;
    };
    const Opened windows[] = {
        {"Call Queue", [&] { pressRow(alice, "Account.CallQueue", "call queues opened"); }},
        {"Auto Call Phone Project",
         [&] {
             pressRow(alice, "Account.AutoCallPhone", "auto-call phone books opened");
             keyOpens("Auto-call phone books", "Down", "Auto Call Phone Project");
         }},
        // The list the project was opened from.
        {"Auto-call phone books", [] {}},
        {"Ring Groups Detail",
         [&] {
             pressRow(alice, "Account.RingGroups", "ring groups opened");
             keyOpens("Ring groups", "Down", "Ring Groups Detail");
         }},
        // The list the detail was opened from.
        {"Ring groups", [] {}},
        {"Documents", [&] { pressRow(alice, "Document", "documentButton"); }},
        {"Remote control", [&] { pressRow(alice, "Account.Control", "monitoring boxes opened"); }},
        // Its "Clear all the cache" by a click.
        {"Cache cleared",
         [&] {
             pressRow(alice, "Account.SecuritySettings", "settings window asked for with action 1");
             const auto preferences = windowTitled("Preferences");
             ASSERT_TRUE(preferences);
             std::optional<std::array<int, 4>> told;
             ASSERT_TRUE(clickUntilWindowShows(*preferences, kClearCacheX, kClearCacheY, "^Cache cleared$", told));
         }},
        // The preferences the cache was cleared from.
        {"Preferences", [] {}},
    };
    for (const Opened& shown : windows) {
        SCOPED_TRACE(shown.title);
        ASSERT_NO_FATAL_FAILURE(shown.open());
        EXPECT_TRUE(escapeCloses(shown.title)) << alice.log();
    }

    // The toolbar's camera item (left of the dial pad) by Return; the
    // preview's window, handed the keyboard as a click on it does, closes on
    // Escape as by its manager's close.
    if (org.camera() && org.cameraError().empty()) {
        ASSERT_TRUE(waitForKeyboardFocus()) << alice.log();
        ASSERT_TRUE(tabTo(alice, "Dailpad")) << alice.log();
        ASSERT_TRUE(tabTo(alice, "Camera", true)) << alice.log();
        xdotool("key Return");
        ASSERT_TRUE(waitFor([&] { return previewWindow().has_value(); }, 30)) << alice.log();
        const std::string id = previewWindowId();
        ASSERT_TRUE(waitFor([&] {
            wm.activate(id);
            const auto focused = testsupport::runCommand(x.env() + "xdotool getwindowfocus 2>/dev/null");
            return focused.status == 0 && std::stoul("0" + focused.output) == std::stoul("0" + id);
        }, 15)) << "the preview never took the keyboard";
        shoot("journey-escape-camera-preview.png");
        const size_t closed = occurrences(alice.log(), "the preview window was closed");
        xdotool("key Escape");
        EXPECT_TRUE(waitFor([&] { return occurrences(alice.log(), "the preview window was closed") > closed; }, 10))
            << alice.log();
        EXPECT_TRUE(waitFor([&] { return !previewWindow(); }, 15)) << "the preview stayed after Escape";
        for (const std::string& main : shownWindowIds(x, "--name '^Lumoro Phone$'")) raiseWindow(main);
    }

    // Bob's conversation by keys: the Messages tab, its list, the arrows, Return.
    ASSERT_TRUE(chat.push(kAlice.phone, pushedText(kBob.phone, kAlice.phone, "hi", "bob-hi")));
    ASSERT_TRUE(waitFor([&] { return storedTextsWith(*home, kBob.phone) == std::vector<std::string>{"hi"}; }, 30));
    ASSERT_NO_FATAL_FAILURE(chooseTab(alice, "Left Left", "Messages"));
    ASSERT_NO_FATAL_FAILURE(openWithKeysFromTheList(alice, kBob.phone));
    // A picture file copied in the file manager, pasted into the composer by
    // Ctrl+V: Escape answers its question as Cancel does, and nothing goes to bob.
    const fs::path picture = home->dir / "pasted.png";
    ASSERT_EQ(std::system(("convert -size 40x30 xc:orange '" + picture.string() + "'").c_str()), 0);
    std::ofstream(home->dir / "copied.txt") << "file://" << picture.string() << "\n";
    ASSERT_EQ(testsupport::runCommand(x.env() + "xclip -selection clipboard -t text/uri-list -i '" +
                                       (home->dir / "copied.txt").string() + "' > /dev/null 2>&1")
                  .status,
              0);
    ASSERT_TRUE(waitFor([&] {
        xdotool("key ctrl+v");
        return windowTitled("Send this picture?", 2).has_value();
    }, 20)) << alice.log();
    EXPECT_TRUE(escapeCloses("Send this picture?")) << alice.log();
    EXPECT_TRUE(postedTextsTo(chat, kBob.phone).empty());
    EXPECT_EQ(storeQuery(*home, "select count(*) from MessagesTab where Message_Type = 2"), "0");

    // The voice button, by Tab and Return, on a machine without a sound
    // device: its notice, closed by Escape.
    std::stringstream cards;
    cards << std::ifstream("/proc/asound/cards").rdbuf();
    if (cards.str().empty() || cards.str().find("no soundcards") != std::string::npos) {
        ASSERT_TRUE(waitForKeyboardFocus()) << alice.log();
        ASSERT_TRUE(tabTo(alice, "the voice button")) << alice.log();
        xdotool("key Return");
        ASSERT_TRUE(alice.waitForLog("the user is told that no sound device records", 10)) << alice.log();
        EXPECT_TRUE(escapeCloses("No microphone")) << alice.log();
    }

    // The main window still answers the keyboard: a text typed into its composer reaches bob.
    ASSERT_TRUE(waitForKeyboardFocus()) << alice.log();
    ASSERT_TRUE(tabTo(alice, "the composer")) << alice.log();
    xdotool("type --delay 40 'after Escape'");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return postedTextsTo(chat, kBob.phone).size() == 1; }, 20)) << alice.log();
    EXPECT_EQ(postedTextsTo(chat, kBob.phone).back().text, "after Escape");
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
