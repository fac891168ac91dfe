// Escape closes each window and sheet that has a Cancel, Close or Done, as
// that button would, once the window holds the keyboard: About, the call
// queues, the auto-call phone books and their project, the ring groups and
// their detail, the documents, the remote control, the preferences and
// their "Cache cleared", and the alerts "No
// microphone" and "Send this picture?" over bob's conversation. The main
// window stays, Escape over it closes nothing, and the program ends well.

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// With the account tab's list scrolled to its end, its "Document" and
// "Remote control" rows above the main window's bottom (the last row,
// "Security settings", 87 points above it; rows 42 points apart).
constexpr int kSecurityRowAboveBottom = 87, kDocumentRowAboveBottom = 87 + 4 * 42,
              kRemoteControlRowAboveBottom = 87 + 2 * 42;
// The preferences' "Clear all the cache", from the window's top left, as the security row opens them.
constexpr int kClearCacheX = 360, kClearCacheY = 110;
// The ring-group list's first row, from its window's top left.
constexpr int kFirstRingGroupX = 60, kFirstRingGroupY = 21;

class EscapeJourneyTest : public JourneyTest {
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
    // once it is gone and the main window is still there.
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
    // A row of the account tab, its list scrolled to its end first when `toEnd`.
    void openAccountRow(AppRun& app, const std::array<int, 4>& window, int rowY, const std::string& said,
                        bool toEnd = false) const {
        ASSERT_TRUE(waitFor([&] {
            clickInWindow(window, kAccountTabX, window[3] - kTabStripFromBottom);
            if (toEnd) {
                xdotool("mousemove " + std::to_string(window[0] + kAccountRowX) + " " +
                        std::to_string(window[1] + window[3] / 2));
                for (int i = 0; i < 60; ++i) xdotool("click 5");
            }
            clickInWindow(window, kAccountRowX, rowY);
            return app.waitForLog(said, 2);
        }, 20)) << app.log();
    }
};

TEST_F(EscapeJourneyTest, EscapeClosesEachWindowAndSheetAsItsCancelWouldAndLeavesTheMainWindow) {
    testsupport::ChatService& chat = org.chat();
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    // Escape over the main window with nothing to cancel: it stays.
    ASSERT_TRUE(waitForKeyboardFocus()) << alice.log();
    xdotool("key Escape");

    struct Opened {
        const char* title;
        std::function<void()> open;
    };
    const Opened windows[] = {
        {"About Lumoro Phone", [&] { chooseFromApplicationMenu(4); }},
        {"Call Queue", [&] { ASSERT_TRUE(openCallQueues(alice)) << alice.log(); }},
        {"Auto-call phone books", [&] { openAccountRow(alice, window, kAutoCallRowY, "auto-call phone books opened"); }},
        {"Auto Call Phone Project",
         [&] {
             openAccountRow(alice, window, kAutoCallRowY, "auto-call phone books opened");
             const auto books = windowTitled("Auto-call phone books");
             ASSERT_TRUE(books);
             std::optional<std::array<int, 4>> page;
             ASSERT_TRUE(clickUntilWindowShows(*books, kFirstBookX, kFirstBookY, "^Auto Call Phone Project$", page));
         }},
        // The list the project was opened from.
        {"Auto-call phone books", [] {}},
        {"Ring Groups Detail",
         [&] {
             openAccountRow(alice, window, kRingGroupsRowY, "ring groups opened");
             const auto list = windowTitled("Ring groups");
             ASSERT_TRUE(list);
             std::optional<std::array<int, 4>> detail;
             ASSERT_TRUE(clickUntilWindowShows(*list, kFirstRingGroupX, kFirstRingGroupY, "^Ring Groups Detail$", detail));
         }},
        // The list the detail was opened from.
        {"Ring groups", [] {}},
        {"Documents", [&] { openAccountRow(alice, window, window[3] - kDocumentRowAboveBottom, "documentButton", true); }},
        {"Remote control",
         [&] { openAccountRow(alice, window, window[3] - kRemoteControlRowAboveBottom, "monitoring boxes opened", true); }},
        {"Cache cleared",
         [&] {
             openAccountRow(alice, window, window[3] - kSecurityRowAboveBottom, "settings window asked for with action 1",
                            true);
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

    // Over bob's conversation: the voice button's notice on a machine without
    // a sound device, closed by Escape.
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, alice, window));
    ASSERT_TRUE(alice.waitForLog("the composer has the keyboard", 20)) << alice.log();
    const std::string said = alice.log();
    std::smatch attach;
    ASSERT_TRUE(std::regex_search(said, attach, std::regex("its attach button is at ([0-9]+),([0-9]+)"))) << said;
    const int composerY = window[1] + window[3] - std::stoi(attach[2].str());
    std::stringstream cards;
    cards << std::ifstream("/proc/asound/cards").rdbuf();
    if (cards.str().empty() || cards.str().find("no soundcards") != std::string::npos) {
        ASSERT_TRUE(waitFor([&] {
            clickAt(window[0] + window[2] - 37, composerY);
            return alice.waitForLog("the user is told that no sound device records", 3);
        }, 20)) << alice.log();
        EXPECT_TRUE(escapeCloses("No microphone")) << alice.log();
    }
    // A picture file copied in the file manager, pasted into the composer:
    // Escape answers its question as Cancel does, and nothing goes to bob.
    const fs::path picture = home->dir / "pasted.png";
    ASSERT_EQ(std::system(("convert -size 40x30 xc:orange '" + picture.string() + "'").c_str()), 0);
    std::ofstream(home->dir / "copied.txt") << "file://" << picture.string() << "\n";
    ASSERT_EQ(testsupport::runCommand(x.env() + "xclip -selection clipboard -t text/uri-list -i '" +
                                       (home->dir / "copied.txt").string() + "' > /dev/null 2>&1")
                  .status,
              0);
    ASSERT_TRUE(waitFor([&] {
        clickAt(window[0] + window[2] / 2, composerY);
        xdotool("key ctrl+v");
        return windowTitled("Send this picture?", 2).has_value();
    }, 20)) << alice.log();
    EXPECT_TRUE(escapeCloses("Send this picture?")) << alice.log();
    EXPECT_TRUE(postedTextsTo(chat, kBob.phone).empty());
    EXPECT_EQ(storeQuery(*home, "select count(*) from MessagesTab where Message_Type = 2"), "0");
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
