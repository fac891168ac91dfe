// Windows closed by the window manager, as a user closes them with the title
// bar's button or Alt+F4: carol's conference invitation prompt, the
// call-queue sheet and the file chooser, each closed while it waits for an
// answer. The program
// goes on: each window goes, a text to bob still goes out, and Log Out, the
// next sign-in and Quit work, the program ending with 0.

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

class WindowManagerCloseJourneyTest : public JourneyTest {
protected:
    // The id of a shown window of the program whose geometry `matches`.
    template <class Matches>
    std::string shownWindowWhere(const std::string& search, Matches matches) const {
        for (const std::string& id : shownWindowIds(x, search))
            if (const auto g = testsupport::windowGeometryOf(x.display(), id); g && matches(*g)) return id;
        return {};
    }
    // Closes the window by the manager; true once it is no longer shown.
    bool closeByTheManager(const std::string& id) const {
        if (id.empty() || !wm.close(id)) return false;
        return waitFor([&] { return !testsupport::windowGeometryOf(x.display(), id).has_value(); }, 20);
    }
};

TEST_F(WindowManagerCloseJourneyTest, APromptASheetAndTheFileChooserClosedByTheManagerLeaveTheProgramWorking) {
    testsupport::ChatService& chat = org.chat();
    leaveTheInvitationTo(kAlice);
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));

    // Carol's invitation prompt, closed unanswered: nothing stored.
    ASSERT_TRUE(alice.waitForLog(std::string("the invitation to conference ") + demo::kPlanningId + " is shown", 30))
        << alice.log();
    std::string prompt;
    ASSERT_TRUE(waitFor([&] {
        return !(prompt = shownWindowIdOfSize(x, kPromptWidth, kPromptHeight)).empty();
    }, 20)) << alice.log();
    ASSERT_TRUE(shoot("journey-wm-close-prompt.png"));
    ASSERT_TRUE(closeByTheManager(prompt)) << alice.log();
    EXPECT_EQ(storeQuery(*home, std::string("select count(*) from ConferenceInfoTab where Group_UUID = '") +
                                    demo::kPlanningId + "'"),
              "0");

    // The call-queue sheet, closed while it lists the queues.
    ASSERT_TRUE(openCallQueues(alice)) << alice.log();
    std::string sheet;
    ASSERT_TRUE(waitFor([&] { return !(sheet = shownWindowWhere("--name '^Call Queue$'", [](const auto&) { return true; })).empty(); },
                        15)) << alice.log();
    // This one with Alt+F4, the manager's key for closing the window that has the keyboard.
    ASSERT_TRUE(waitFor([&] {
        wm.activate(sheet);
        return testsupport::focusedWindowOn(x.display()) == sheet;
    }, 15)) << "the sheet never took the keyboard";
    xdotool("key alt+F4");
    ASSERT_TRUE(waitFor([&] { return !testsupport::windowGeometryOf(x.display(), sheet).has_value(); }, 20))
        << alice.log();

    // The file chooser, closed with nothing chosen.
    const size_t composing = occurrences(alice.log(), "the composer has the keyboard");
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, alice, window));
    ASSERT_TRUE(waitFor([&] { return occurrences(alice.log(), "the composer has the keyboard") > composing; }, 20))
        << alice.log();
    ASSERT_NO_FATAL_FAILURE(openTheFileChooser(alice, window));
    std::string chooser;
    ASSERT_TRUE(waitFor([&] { return !(chooser = shownWindowWhere("--name '^Open$'", [](const auto&) { return true; })).empty(); },
                        15)) << alice.log();
    ASSERT_TRUE(shoot("journey-wm-close-chooser.png"));
    ASSERT_TRUE(closeByTheManager(chooser)) << alice.log();
    EXPECT_EQ(alice.log().find("chosen files go to the conversation"), std::string::npos) << alice.log();

    // A text still goes: a click into the composer gives it the keys back.
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(window, window[2] * 65 / 100, window[3] - 29);
        return waitForKeyboardFocus(2);
    }, 20)) << alice.log();
    xdotool("type --delay 40 'still here'");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] {
        const auto texts = postedTextsTo(chat, kBob.phone);
        return !texts.empty() && texts.back().text == "still here";
    }, 20)) << alice.log();

    // Log Out, the next sign-in and Quit.
    ASSERT_NO_FATAL_FAILURE(logOut(alice));
    ASSERT_NO_FATAL_FAILURE(signInAgain(alice, kAlice));
    ASSERT_TRUE(waitFor([&] { return org.kamailio.bindings(kAlice.phone).size() == 1; }, 30)) << org.kamailio.log();
    ASSERT_TRUE(shootSettled("journey-wm-close-signed-in-again.png"));
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
