// Profile pages and the composer's emoji picker in the running program:
// alice, signed in through kamailio and the test service, has user 42
// (bob's number) in her chat store. View › My Profile opens her own page;
// bob's page (Right Arrow in his conversation) shows his picture, whose
// click opens the picture viewer, and its Back returns to his
// conversation. The emoji button opens the picker, a picked emoji goes
// into the composer, and the picker closes once the pointer has left it.
// In a group chat, a click on bob's name over his message opens his page,
// whose Back returns to the group, and so does a click on his avatar there.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "BobsPageFixture.h"
#include "SipMessageRequests.h"
#include "testsupport/RawSipPeer.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The View menu's title, from the window's top left.
constexpr int kViewMenuX = 159, kViewMenuY = 10;
// The emoji button at the composer's right end, from the window's bottom right.
constexpr int kEmojiFromRight = 84, kEmojiFromBottom = 29;

class ProfilePagesTest : public BobsPageTest {
protected:
    // Back, in the bar's left slot above the page's picture (at `pictureX`),
    // until the conversation screen stands in place again.
    void backToTheConversation(AppRun& app, int pictureX, int windowTop) const {
        const std::string placed = "the conversation screen is in place";
        const size_t placedBefore = testsupport::occurrences(app.log(), placed);
        ASSERT_TRUE(waitFor([&] {
            clickAt(pictureX - 38, windowTop + 84);
            return waitFor([&] { return testsupport::occurrences(app.log(), placed) > placedBefore; }, 2);
        }, 20)) << app.log();
    }
    // Bob's picture on his page opens the picture viewer, photographed as `shot`.
    void openTheViewerFromHisPicture(AppRun& app, int pictureX, int pictureY, const std::string& shot) {
        ASSERT_TRUE(waitFor([&] {
            clickAt(pictureX, pictureY);
            return app.waitForLog("the picture of user 42 is asked for", 2);
        }, 20)) << app.log();
        EXPECT_TRUE(waitFor([&] { return windowGeometry("^Photo$").has_value(); }, 20)) << app.log();
        shoot(shot);
    }
};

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
    ASSERT_NO_FATAL_FAILURE(backToTheConversation(app, pictureX, (*window)[1]));
    ASSERT_TRUE(shoot("process-profile-pages-back.png"));

    // The page again, and its picture.
    const size_t pagesBefore = testsupport::occurrences(app.log(), "the page's picture is at");
    ASSERT_TRUE(waitForKeyboardFocus());
    ASSERT_TRUE(waitFor([&] {
        xdotool("key Right");
        return waitFor([&] { return testsupport::occurrences(app.log(), "the page's picture is at") > pagesBefore; }, 2);
    }, 20)) << app.log();
    ASSERT_NO_FATAL_FAILURE(openTheViewerFromHisPicture(app, pictureX, pictureY, "process-profile-pages-viewer.png"));
    // The main window takes the keyboard back on a click in the page's empty corner.
    clickAt((*window)[0] + (*window)[2] - 40, (*window)[1] + (*window)[3] - 40);
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

constexpr const char* kWalkGroup = "3a7e0c1d-5b2f-4c6e-8d9a-0000000a11ce";

// The box round the pixels of the message list in the author's name colour
// (29, 128, 204): the name over a header message. None when none shows.
std::optional<ScreenRect> authorNameIn(const ScreenPixels& shot, const ScreenRect& list) {
    int minX = list.x + list.width, minY = list.y + list.height, maxX = -1, maxY = -1;
    for (int y = list.y; y < list.y + list.height; ++y)
        for (int x = list.x; x < list.x + list.width; ++x) {
            const plat::Color c = shot.at(x, y);
            if (std::abs(c.red * 255 - 29) + std::abs(c.green * 255 - 128) + std::abs(c.blue * 255 - 204) > 40) continue;
            minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
        }
    if (maxX < 0) return std::nullopt;
    return ScreenRect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

TEST_F(ProfilePagesTest, BobsNameInAGroupMessageOpensHisPageWhoseBackReturnsAndSoDoesHisAvatar) {
    org.service.reply("GET", std::string("/php/Conference/") + kWalkGroup + "/0",
                      testsupport::Reply::json({{"conference", {{"conf_name", "Walk Group"}, {"group_uuid", kWalkGroup}}}}));
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_TRUE(app.waitForLog("main window shown", 30)) << app.log();
    ASSERT_TRUE(app.waitForLog("stored users", 20)) << app.log();
    ASSERT_TRUE(app.waitForLog("company directory of 3 users loaded", 20)) << app.log();
    // Bob writes to the group through kamailio, once alice is registered there.
    ASSERT_TRUE(waitFor([&] { return !org.kamailio.bindings("7881000001").empty(); }, 30)) << app.log();
    testsupport::RawSipPeer raw;
    const plat::Value message = {{"msg_type", 0},        {"msg_content", "walk at noon"}, {"togroupuuid", kWalkGroup},
                                 {"is_group_chat", 1},   {"fromuserid", "7881000002"},    {"displayname", "Bob"},
                                 {"local_msg_id", "walk-1"}};
    ASSERT_TRUE(sendSipMessageToAlice(raw, org.kamailio, "7881000002", "walk-1",
                                      plat::writeJson(plat::Value{{"message", message}})));
    ASSERT_TRUE(waitFor([&] { return storeQuery(home, "select count(*) from GroupMessageTab") == "1"; }, 30))
        << app.log();

    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    const auto [left, top, width, height] = *window;
    const std::string placed = "the conversation screen is in place";
    const size_t placedBefore = testsupport::occurrences(app.log(), placed);
    ASSERT_TRUE(openFirstConversation(app, *window, kWalkGroup)) << app.log();
    ASSERT_TRUE(waitFor([&] { return testsupport::occurrences(app.log(), placed) > placedBefore; }, 20)) << app.log();

    // Bob's name over his message, then a click on it.
    const ScreenRect list{left + 300, top + 110, width - 420, height - 170};
    std::optional<ScreenRect> name;
    ASSERT_TRUE(waitFor([&] {
        const auto shot = shootSettled("process-profile-pages-group.png");
        return shot && (name = authorNameIn(*shot, list)).has_value();
    }, 20)) << "no author's name shows in the group's list";
    const std::string page = "the page of user 42 is shown";
    ASSERT_TRUE(waitFor([&] {
        clickAt(name->midX(), name->midY());
        return app.waitForLog(page, 2);
    }, 20)) << app.log();
    ASSERT_TRUE(app.waitForLog("the page's picture is at", 20)) << app.log();
    ASSERT_TRUE(shootSettled("process-profile-pages-group-bob.png"));
    const auto picture = loggedPoint(app.log(), "the page's picture is");
    ASSERT_TRUE(picture);
    const int pictureX = left + picture->first, pictureY = top + height - picture->second;

    // Back: the group again.
    ASSERT_NO_FATAL_FAILURE(backToTheConversation(app, pictureX, top));
    ASSERT_TRUE(shootSettled("process-profile-pages-group-back.png"));
    EXPECT_TRUE(app.log().rfind("conversation with " + std::string(kWalkGroup)) != std::string::npos);

    // His avatar beside the name opens the page as well, and there his picture the viewer.
    const size_t pagesBefore = testsupport::occurrences(app.log(), page);
    ASSERT_TRUE(waitFor([&] {
        clickAt(name->x - 30, name->y + 12);
        return waitFor([&] { return testsupport::occurrences(app.log(), page) > pagesBefore; }, 2);
    }, 20)) << app.log();
    ASSERT_NO_FATAL_FAILURE(
        openTheViewerFromHisPicture(app, pictureX, pictureY, "process-profile-pages-group-viewer.png"));
    clickAt(left + width - 40, top + height - 40);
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
