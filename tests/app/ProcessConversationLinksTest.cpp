// The conversation screens joined to the running program: alice, signed in
// through kamailio and the test service with bob and carol in the company
// directory, makes a conference with bob, sees him listed by his directory
// name, and deletes it from the action menu: the service is asked, the
// local record goes and the right pane goes back to its empty screen. In
// bob's conversation Escape goes back to that screen too, and a text
// arriving there while the window is focused is read at once.

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace conversationlinks {
namespace {

using testsupport::waitFor;


// The empty right pane says so each time it is in place.
constexpr const char* kNothingSelected = "no conversation is selected";

size_t emptyPaneShown(const AppRun& app) { return testsupport::occurrences(app.log(), kNothingSelected); }

// Alice signed in through her organisation, with bob and carol in its directory.
class ConversationLinksTest : public ProcessTest {
protected:
    void signIn() {
        ASSERT_TRUE(org.start()) << org.kamailio.error();
        org.organisation->setCompanyDirectory(aliceBobAndCarol());
        useOrganisation(home, *org.organisation);
        app.emplace(LUMORO_APP_PATH, std::vector<std::string>{}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, *app));
    }
    // The open conference's deletion from its action menu's only item,
    // answered OK: the service is asked, the right pane goes back to its
    // empty screen and the stored conference goes (photographed as `shot`).
    void deleteTheOpenConference(const std::array<int, 4>& window, const std::string& group, const std::string& shot) {
        const size_t emptyBefore = emptyPaneShown(*app);
        ASSERT_TRUE(waitFor([&] {
            clickInWindow(window, window[2] - kActionButtonFromTopRight.first, kActionButtonFromTopRight.second);
            return app->waitForLog("the conversation's action menu is open", 2);
        }, 20)) << app->log();
        xdotool("key Down Return");
        ASSERT_TRUE(waitFor([&] {
            xdotool("key Return");
            return waitFor([&] { return !org.service.requestsTo("POST", "/php/DeleteConference/").empty(); }, 2);
        }, 20)) << app->log();
        EXPECT_TRUE(waitFor([&] { return emptyPaneShown(*app) > emptyBefore; }, 20)) << app->log();
        EXPECT_TRUE(waitFor([&] {
            return storeQuery(home, "select count(*) from ConferenceInfoTab where Group_UUID = '" + group + "'") == "0";
        }, 10));
        ASSERT_TRUE(shoot(shot));
        // The question's sheet has gone; the window takes the keyboard again on a click.
        clickInWindow(window, window[2] / 2 + 140, window[3] / 2);
    }
    // Nobody answers at the room's number here: the conference's call is
    // refused at once and the user is told in a sheet, which Return closes.
    void dismissTheRefusedConferenceCall() {
        ASSERT_TRUE(app->waitForLog("did not connect: 404", 30)) << app->log();
        ASSERT_TRUE(shoot("process-conversation-links-refused-call.png"));
        ASSERT_TRUE(closeAlertWithReturn("Conference call")) << app->log();
    }
    AliceOrganisation org{true};
    Home home;
    std::optional<AppRun> app;
};

TEST_F(ConversationLinksTest, AHostedConferenceListsItsMemberAndItsDeletionReachesTheServiceAndGoesBack) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    org.service.reply("POST", "/php/DeleteConference/", testsupport::Reply::json({{"status", "ok"}}));
    ASSERT_NO_FATAL_FAILURE(signIn());
    AppRun& app = *this->app;
    ASSERT_TRUE(app.waitForLog("company directory of 3 users loaded", 20)) << app.log();
    const auto window = windowGeometry();
    ASSERT_TRUE(window);

    // A conference with bob, through the compose menu.
    ASSERT_TRUE(makeConferenceWithTheFirstListedUser(app, *window)) << app.log();
    std::string group;
    ASSERT_TRUE(waitFor([&] {
        return !(group = storeQuery(home, "select Group_UUID from ConferenceInfoTab limit 1")).empty();
    }, 20)) << app.log();
    ASSERT_TRUE(waitFor([&] { return app.log().find("the conference lists 2 participants, 2 from the directory") != std::string::npos; },
                        20))
        << app.log();
    ASSERT_NO_FATAL_FAILURE(dismissTheRefusedConferenceCall());
    ASSERT_TRUE(shoot("process-conversation-links-conference.png"));

    // Its action menu's only item, answered with OK: the deletion.
    ASSERT_NO_FATAL_FAILURE(deleteTheOpenConference(*window, group, "process-conversation-links-conference-deleted.png"));
    const auto deletion = org.service.requestsTo("POST", "/php/DeleteConference/").at(0);
    EXPECT_EQ(deletion.field("group_uuid"), group);
    EXPECT_EQ(deletion.field("lumoro_id"), "7881000001");
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

// From the main window's top left: the conference header's "Add members",
// and the remove button of the member rows under it (56 points apart; the
// owner's row first, then by descending directory id).
constexpr int kAddMembersX = 506, kAddMembersY = 248;
constexpr int kRemoveX = 584, kFirstMemberRowY = 371, kMemberRowHeight = 56;

size_t listings(const AppRun& app, int participants) {
    return testsupport::occurrences(app.log(), "the conference lists " + std::to_string(participants) +
                                                   " participants, " + std::to_string(participants) +
                                                   " from the directory");
}

// Bob's picture fills most of a 44-point avatar square in that member row
// (its avatar lies left of the name, in the right pane's first 180 points).
bool showsBobsPictureInRow(const ScreenPixels& pixels, const std::array<int, 4>& window, int row) {
    const ColourArea found =
        areaOf(pixels, {window[0] + 280, window[1] + kFirstMemberRowY + row * kMemberRowHeight - 28, 180, 56},
               [](double r, double g, double b) {
                   return std::abs(r - kPictureRed) < 30 && std::abs(g - kPictureGreen) < 30 &&
                          std::abs(b - kPictureBlue) < 30;
               });
    return found.count > 600 && found.width() >= 30 && found.height() >= 30;
}

// Alice's conference with carol: "Add members" opens the member picker,
// bob added is saved, invited and listed with his directory name and
// picture; removing him asks and removes him at the service; the
// deletion asks, deletes, goes back and the lists reload.
TEST_F(ConversationLinksTest, AHostedConferenceAddsAndRemovesAMemberThenIsDeleted) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    org.organisation->setCompanyDirectory(directoryWithPictures());
    serveBobsPicture(org.service, home);
    useOrganisation(home, *org.organisation);
    app.emplace(LUMORO_APP_PATH, std::vector<std::string>{}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, *app));
    AppRun& app = *this->app;
    ASSERT_TRUE(app.waitForLog("company directory of 3 users loaded", 20)) << app.log();
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    ASSERT_TRUE(makeConferenceWithListedUser(app, *window, 1)) << app.log();
    std::string group;
    ASSERT_TRUE(waitFor([&] {
        return !(group = storeQuery(home, "select Group_UUID from ConferenceInfoTab limit 1")).empty();
    }, 20)) << app.log();
    ASSERT_TRUE(waitFor([&] { return listings(app, 2) > 0; }, 20)) << app.log();
    ASSERT_NO_FATAL_FAILURE(dismissTheRefusedConferenceCall());

    // Add members: the picker offers bob alone; Done saves him.
    const std::string shown = "the compose picker is shown";
    const size_t shownBefore = testsupport::occurrences(app.log(), shown);
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kAddMembersX, kAddMembersY);
        return waitFor([&] { return testsupport::occurrences(app.log(), shown) > shownBefore; }, 2);
    }, 20)) << app.log();
    ASSERT_TRUE(app.waitForLog("the compose picker lists 1 users, up to 197 to check", 20)) << app.log();
    ASSERT_TRUE(shoot("process-conversation-links-add-members.png"));
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kPickerFirstCheckX, kPickerFirstCheckY);
        return app.waitForLog("the compose picker has 1 chosen", 3);
    }, 20)) << app.log();
    clickInWindow(*window, (*window)[2] - kComposeDoneFromRight, kComposeDoneY);
    ASSERT_TRUE(waitFor([&] {
        const auto held = org.organisation->conference(group);
        return held && held->value("members", plat::Value::array()).size() == 3;
    }, 20)) << app.log();
    EXPECT_FALSE(org.service.requestsTo("POST", "/php/UpdateConference/").empty());
    // The members but alice are invited (a message of type 10 each).
    const auto invited = [&](const std::string& phone) {
        const auto posts = org.chat->posts();
        return std::any_of(posts.begin(), posts.end(), [&](const auto& post) {
            return post.json.is_object() && post.json.value("group_uuid", "") == phone &&
                   post.pushedFrame.find("\"msg_type\":10") != std::string::npos;
        });
    };
    EXPECT_TRUE(waitFor([&] { return invited("7881000002") && invited("7881000003"); }, 20));
    EXPECT_TRUE(waitFor([&] {
        return !org.service.requestsTo("GET", "/php/Conference/" + group + "/0").empty() && listings(app, 3) > 0;
    }, 20)) << app.log();
    // Alice, carol (3), bob (2): bob's row is the third, with his picture.
    std::optional<ScreenPixels> shot;
    EXPECT_TRUE(waitFor([&] {
        shot = shoot("process-conversation-links-member-added.png");
        return shot && showsBobsPictureInRow(*shot, *window, 2);
    }, 15)) << app.log();

    // His remove button, answered OK: the service drops him, the list follows.
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kRemoveX, kFirstMemberRowY + 2 * kMemberRowHeight);
        return waitFor([&] {
            xdotool("key Return");
            return !org.service.requestsTo("POST", "/php/DeleteConferenceMember/").empty();
        }, 2);
    }, 20)) << app.log();
    EXPECT_EQ(org.service.requestsTo("POST", "/php/DeleteConferenceMember/").at(0).field("lumoro_id"), "7881000002");
    EXPECT_TRUE(waitFor([&] {
        const auto held = org.organisation->conference(group);
        return held && held->value("members", plat::Value::array()).size() == 2;
    }, 20));
    ASSERT_TRUE(shoot("process-conversation-links-member-removed.png"));

    // The deletion from the action menu, answered OK: the organisation no longer holds it.
    ASSERT_NO_FATAL_FAILURE(deleteTheOpenConference(*window, group, "process-conversation-links-conference-gone.png"));
    EXPECT_FALSE(org.organisation->conference(group));
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

TEST_F(ConversationLinksTest, EscapeInAConversationGoesBackToTheEmptyPane) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    ASSERT_NO_FATAL_FAILURE(signIn());
    AppRun& app = *this->app;
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(*org.chat, app, window));

    const size_t emptyBefore = emptyPaneShown(app);
    ASSERT_TRUE(waitForKeyboardFocus());
    ASSERT_TRUE(waitFor([&] {
        xdotool("key Escape");
        return waitFor([&] { return emptyPaneShown(app) > emptyBefore; }, 2);
    }, 20)) << app.log();
    ASSERT_TRUE(shoot("process-conversation-links-escape.png"));

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

// A text arriving in the conversation open in the focused window is read
// there: its row and the tab keep no unread count.
TEST_F(ConversationLinksTest, ATextArrivingInTheOpenConversationOfTheFocusedWindowIsRead) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    ASSERT_NO_FATAL_FAILURE(signIn());
    AppRun& app = *this->app;
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(*org.chat, app, window));
    ASSERT_TRUE(waitForKeyboardFocus());

    ASSERT_TRUE(org.chat->push("7881000001", pushedText("7881000002", "7881000001", "again", "bob-again")));
    ASSERT_TRUE(waitFor([&] { return storeQuery(home, "select count(*) from MessagesTab") == "2"; }, 20)) << app.log();
    EXPECT_TRUE(app.waitForLog("the arrivals in the conversation in front are read", 20)) << app.log();
    EXPECT_TRUE(waitFor([&] { return storeQuery(home, "select sum(Has_Read) from MessageSummaryTab") == "0"; }, 10))
        << storeQuery(home, "select Has_Read from MessageSummaryTab");
    ASSERT_TRUE(shoot("process-conversation-links-read-in-front.png"));

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

// The composer's emoji button opens the picker's popover when the pointer enters it.
TEST_F(ConversationLinksTest, TheEmojiButtonShowsThePickersPopover) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    ASSERT_NO_FATAL_FAILURE(signIn());
    AppRun& app = *this->app;
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(*org.chat, app, window));
    // The emoji button at the composer's right end, from the window's bottom right.
    const int buttonX = window[0] + window[2] - 84, buttonY = window[1] + window[3] - 29;
    const bool shown = waitFor([&] {
        xdotool("mousemove " + std::to_string(buttonX - 40) + " " + std::to_string(buttonY - 60));
        xdotool("mousemove " + std::to_string(buttonX) + " " + std::to_string(buttonY));
        return waitFor([&] { return shownWindowOfSize(250, 240).has_value(); }, 2);
    }, 20);
    shoot("process-conversation-links-emoji.png");
    EXPECT_TRUE(shown) << app.log();
    // Mapped by the window manager as a window of its own, above the main window.
    const auto mains = shownWindowIds(x, "--name '^Lumoro Phone$'");
    ASSERT_FALSE(mains.empty());
    EXPECT_TRUE(wm.isAbove(shownWindowIdOfSize(x, 250, 240), mains.front()));
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace conversationlinks
}  // namespace apptest
