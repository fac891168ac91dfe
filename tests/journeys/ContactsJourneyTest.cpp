// The contacts tab's "Add to Contacts" row: a click opens the add-contact
// form in its popover beside the list, clear of the colleagues' rows, which
// stay readable and clickable; Escape closes it.

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "ScreenPixels.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The add-contact row above the first user row, from the main window's top
// left; the left column's width; the form's popover.
constexpr int kAddContactRowY = kFirstContactRowY - 10 - 20;
constexpr int kLeftColumnWidth = 278;
constexpr int kFormWidth = 300, kFormHeight = 200;

TEST_F(JourneyTest, TheAddContactFormOpensBesideTheContactsListAndLeavesItsRowsClear) {
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    ASSERT_TRUE(showContactsOn(x, alice, window, "6 users: Alice Able")) << alice.log();

    std::optional<std::array<int, 4>> form;
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(window, kFirstConversationRow.first, kAddContactRowY);
        return waitFor([&] { return (form = shownWindowOfSize(kFormWidth, kFormHeight)).has_value(); }, 2);
    }, 20)) << alice.log();
    EXPECT_TRUE(alice.waitForLog("add-contact form shown", 5)) << alice.log();
    ASSERT_TRUE(shootSettled("journey-add-contact-form.png"));
    // Clear of the list's rows: the left column below the add-contact row.
    const int listLeft = window[0], listRight = window[0] + kLeftColumnWidth;
    const int rowsTop = window[1] + kFirstContactRowY - 10, rowsBottom = window[1] + window[3] - 58;
    const bool overlaps = (*form)[0] < listRight && (*form)[0] + (*form)[2] > listLeft && (*form)[1] < rowsBottom &&
                          (*form)[1] + (*form)[3] > rowsTop;
    EXPECT_FALSE(overlaps) << "the form at " << (*form)[0] << "," << (*form)[1] << " covers the contact rows";
    xdotool("key Escape");
    EXPECT_TRUE(waitFor([&] { return !shownWindowOfSize(kFormWidth, kFormHeight); }, 10)) << alice.log();
    EXPECT_EQ(alice.stop(SIGTERM), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
