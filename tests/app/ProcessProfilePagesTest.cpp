// Profile pages and the composer's emoji picker in the running program:
// alice, signed in through kamailio and the test service, has user 42
// (bob's number) in her chat store. View › My Profile opens her own page;
// bob's page (Right Arrow in his conversation) shows his picture, whose
// click opens the picture viewer, and its Back returns to his
// conversation. The emoji button opens the picker, a picked emoji goes
// into the composer, and the picker closes once the pointer has left it.

#include <string>

#include <gtest/gtest.h>

#include "BobsPageFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The View menu's title, from the window's top left.
constexpr int kViewMenuX = 159, kViewMenuY = 10;
// The emoji button at the composer's right end, from the window's bottom right.
constexpr int kEmojiFromRight = 84, kEmojiFromBottom = 29;

using ProfilePagesTest = BobsPageTest;

TEST_F(ProfilePagesTest, MyProfileShowsTheOwnPageWhoseUserTheStoreKeeps) {
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(app.waitForLog("main window shown", 30)) << app.log();
    // Made at the first sign-in, when the store held no user: the first id, kept since.
    EXPECT_EQ(chatStoreQuery(t70, "select n_id || ' ' || phone from users where type = 4"), "1 7881000001");
    ASSERT_TRUE(app.waitForLog("stored users", 20)) << app.log();
    EXPECT_EQ(testsupport::occurrences(app.log(), "the account's own chat user"), 0u) << "made once";
    const int32_t own = 1;
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitForKeyboardFocus());

    // The View menu's first entry.
    const std::string page = "the page of user " + std::to_string(own) + " is shown";
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kViewMenuX, kViewMenuY);
        xdotool("key Down Return");
        return app.waitForLog(page, 3);
    }, 30)) << app.log();
    ASSERT_TRUE(app.waitForLog("the page's picture is at", 20)) << app.log();
    ASSERT_TRUE(shoot("process-profile-pages-own.png"));
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

TEST_F(ProfilePagesTest, BobsPictureOpensTheViewerAndBackReturnsToHisConversation) {
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(openBobsPage(app));
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    const auto picture = loggedPoint(app.log(), "the page's picture is");
    ASSERT_TRUE(picture);
    ASSERT_TRUE(shoot("process-profile-pages-bob.png"));

    const int pictureX = (*window)[0] + picture->first, pictureY = (*window)[1] + (*window)[3] - picture->second;

    // Back, in the bar's left slot above the picture.
    const std::string placed = "the conversation screen is in place";
    const size_t placedBefore = testsupport::occurrences(app.log(), placed);
    ASSERT_TRUE(waitFor([&] {
        clickAt(pictureX - 38, (*window)[1] + 84);
        return waitFor([&] { return testsupport::occurrences(app.log(), placed) > placedBefore; }, 2);
    }, 20)) << app.log();
    ASSERT_TRUE(shoot("process-profile-pages-back.png"));

    // The page again, and its picture.
    const size_t pagesBefore = testsupport::occurrences(app.log(), "the page's picture is at");
    ASSERT_TRUE(waitForKeyboardFocus());
    ASSERT_TRUE(waitFor([&] {
        xdotool("key Right");
        return waitFor([&] { return testsupport::occurrences(app.log(), "the page's picture is at") > pagesBefore; }, 2);
    }, 20)) << app.log();
    ASSERT_TRUE(waitFor([&] {
        clickAt(pictureX, pictureY);
        return app.waitForLog("the picture of user 42 is asked for", 2);
    }, 20)) << app.log();
    EXPECT_TRUE(waitFor([&] { return windowGeometry("^Photo$").has_value(); }, 20)) << app.log();
    shoot("process-profile-pages-viewer.png");
    // The main window takes the keyboard back on a click in the page's empty corner.
    clickAt((*window)[0] + (*window)[2] - 40, (*window)[1] + (*window)[3] - 40);
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

TEST_F(ProfilePagesTest, APickedEmojiGoesIntoTheComposerAndThePickerClosesWhenThePointerLeaves) {
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(openConversationByMsgLink(app, home, "7881000002"));
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    const int buttonX = (*window)[0] + (*window)[2] - kEmojiFromRight;
    const int buttonY = (*window)[1] + (*window)[3] - kEmojiFromBottom;
    std::optional<std::array<int, 4>> picker;
    ASSERT_TRUE(waitFor([&] {
        xdotool("mousemove " + std::to_string(buttonX - 40) + " " + std::to_string(buttonY - 60));
        xdotool("mousemove " + std::to_string(buttonX) + " " + std::to_string(buttonY));
        return waitFor([&] { return (picker = shownWindowOfSize(250, 240)).has_value(); }, 2);
    }, 20)) << app.log();

    // Into the picker straight up from the button, then a click on its first row's first emoji.
    const auto [left, top, width, height] = *picker;
    xdotool("mousemove " + std::to_string(buttonX) + " " + std::to_string(top + height - 10));
    ASSERT_TRUE(waitFor([&] {
        clickAt(left + 20, top + 45);
        return app.waitForLog("an emoji of", 2);
    }, 20)) << app.log();
    ASSERT_TRUE(shoot("process-profile-pages-emoji.png"));
    EXPECT_TRUE(shownWindowOfSize(250, 240).has_value()) << "the pointer is still over the picker";

    // Away from both: closed after the delay.
    xdotool("mousemove " + std::to_string((*window)[0] + 400) + " " + std::to_string((*window)[1] + 300));
    EXPECT_TRUE(app.waitForLog("the emoji picker closed: the pointer left it", 10)) << app.log();
    EXPECT_TRUE(waitFor([&] { return !shownWindowOfSize(250, 240).has_value(); }, 10));
    // The main window takes the keyboard back on a click in its message list.
    clickAt((*window)[0] + 400, (*window)[1] + 300);
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
