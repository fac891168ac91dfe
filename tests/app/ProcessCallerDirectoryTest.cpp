// Callers as the directory knows them in the running program: alice, signed
// in through kamailio and the test service, is called from baresip by bob (a
// directory user whose picture the service serves), by carol (whose picture
// fails to download) and by a number the directory does not know. The
// prompt shows bob's directory name and picture, and so does the call window
// once answered; carol's prompt keeps the icon, the unknown number stands
// alone; the calls tab's row of bob shows his picture. Bob's call's desktop notification (on the test's notification
// daemon, where it is installed) has his directory name as its title. On
// the calls tab carol's row opens her conversation.

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Baresip.h"
#include "testsupport/NotificationDaemon.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// Whether the picture's colour fills most of a 40-point circle inside `area`
// (the call window's 0.9 alpha over the desktop moves it by up to 25 steps).
bool showsPictureIn(const ScreenPixels& pixels, const std::array<int, 4>& area) {
    const ColourArea found = areaOf(pixels, area, [](double r, double g, double b) {
        return std::abs(r - kPictureRed) < 30 && std::abs(g - kPictureGreen) < 30 && std::abs(b - kPictureBlue) < 30;
    });
    return found.count > 900 && found.width() >= 40 && found.height() >= 40;
}

TEST_F(ProcessTest, ACallersPromptAndCallWindowShowTheDirectoryNameAndPicture) {
    if (!testsupport::Kamailio::available() || !testsupport::Baresip::available())
        GTEST_SKIP() << "kamailio or baresip is not installed";
    std::optional<testsupport::NotificationDaemon> notices;
    if (testsupport::NotificationDaemon::available()) {
        ASSERT_TRUE(notices.emplace().start()) << notices->error();
    }
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    org.organisation->setCompanyDirectory(directoryWithPictures());
    Home home;
    serveBobsPicture(org.service, home);
    useOrganisation(home, *org.organisation);
    std::vector<std::string> bus;
    if (notices) bus.push_back("DBUS_SESSION_BUS_ADDRESS=" + notices->busAddress());
    AppRun app(LUMORO_APP_PATH, {}, home, x.display(), {}, bus);
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_TRUE(app.waitForLog("company directory of 3 users loaded", 20)) << app.log();

    testsupport::Baresip bob(org.colleague());
    ASSERT_TRUE(bob.start()) << bob.error();
    ASSERT_TRUE(bob.command("dial", "sip:7881000001@" + org.kamailio.domain()));
    ASSERT_TRUE(waitFor([&] { return shownWindowOfSize(250, 150).has_value(); }, 30)) << app.log() << bob.log();
    // The prompt is centred once shown and the picture arrives later: the
    // avatar at (10, 25) from the prompt's top left, the name right of it
    // (white on the panel's grey, a contrast of about 2.8).
    std::optional<ScreenPixels> shot;
    std::optional<std::array<int, 4>> prompt;
    EXPECT_TRUE(waitFor([&] {
        prompt = shownWindowOfSize(250, 150);
        shot = shoot("process-caller-prompt-bob.png");
        return prompt && shot && showsPictureIn(*shot, {(*prompt)[0] + 5, (*prompt)[1] + 20, 60, 60}) &&
               shot->inkPixels({(*prompt)[0] + 65, (*prompt)[1] + 25, 175, 25}, 2) > 30;
    }, 15)) << app.log();
    EXPECT_EQ(org.service.requestsTo("GET", "/web/pics/bob.png").size(), 1u);
    if (notices) {
        EXPECT_TRUE(waitFor([&] { return !notices->notifyCalls().empty(); }, 15)) << app.log();
        for (const auto& notice : notices->notifyCalls()) EXPECT_EQ(notice.summary, "Bob Builder") << notice.body;
    }

    ASSERT_TRUE(answerThePromptWithReturn()) << app.log();
    ASSERT_TRUE(waitFor([&] { return shownWindowOfSize(600, 140).has_value(); }, 20)) << app.log();
    EXPECT_TRUE(waitFor([&] {
        const auto window = shownWindowOfSize(600, 140);
        shot = shoot("process-caller-call-window-bob.png");
        return window && shot && showsPictureIn(*shot, *window);
    }, 15)) << app.log();
    ASSERT_TRUE(bob.command("hangup"));
    ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize(600, 140); }, 20)) << app.log();

    // Carol's picture is refused by the service: logged, the prompt keeps its icon.
    testsupport::Baresip carol(org.colleague("7881000003"));
    ASSERT_TRUE(carol.start()) << carol.error();
    ASSERT_TRUE(carol.command("dial", "sip:7881000001@" + org.kamailio.domain()));
    ASSERT_TRUE(waitFor([&] { return shownWindowOfSize(250, 150).has_value(); }, 30)) << app.log() << carol.log();
    EXPECT_TRUE(app.waitForLog("the picture pics/carol.png was answered with HTTP 4", 20)) << app.log();
    shoot("process-caller-prompt-carol.png");
    ASSERT_TRUE(pressOnThePrompt("Escape")) << app.log();
    ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize(250, 150); }, 20)) << app.log();

    // A number the directory does not know (and no service number): the number alone.
    testsupport::Baresip stranger(org.colleague("5550123"));
    ASSERT_TRUE(stranger.start()) << stranger.error();
    ASSERT_TRUE(stranger.command("dial", "sip:7881000001@" + org.kamailio.domain()));
    ASSERT_TRUE(waitFor([&] { return shownWindowOfSize(250, 150).has_value(); }, 30)) << app.log();
    EXPECT_TRUE(app.waitForLog("the directory has no user for a number of 7 characters", 10)) << app.log();
    shoot("process-caller-prompt-unknown.png");
    ASSERT_TRUE(pressOnThePrompt("Escape")) << app.log();
    ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize(250, 150); }, 20)) << app.log();

    // The calls tab lists the three calls, newest first: a row of a directory
    // user opens the conversation with them, the unknown number's the one with the number.
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*window, kCallsTabX, (*window)[3] - kTabStripFromBottom);
        return app.waitForLog("call history: ", 2);
    }, 20)) << app.log();
    // Bob's row, the third, shows his name and picture (rows 66 points high from 110 below the window's top).
    EXPECT_TRUE(waitFor([&] {
        shot = shoot("process-caller-calls-tab.png");
        return shot && showsPictureIn(*shot, {(*window)[0], (*window)[1] + 110 + 2 * kConversationRowHeight, 70,
                                              kConversationRowHeight});
    }, 15)) << app.log();
    const std::string placed = "the conversation screen is in place";
    const size_t placedBefore = testsupport::occurrences(app.log(), placed);
    EXPECT_TRUE(waitFor([&] {
        clickInWindow(*window, kFirstConversationRow.first, kFirstConversationRow.second + kConversationRowHeight);
        return app.waitForLog("the call history row opens the conversation with 7881000003", 2);
    }, 20)) << app.log();
    EXPECT_TRUE(waitFor([&] { return testsupport::occurrences(app.log(), placed) > placedBefore; }, 20)) << app.log();
    shoot("process-caller-calls-tab-row-opened.png");
    const size_t placedForCarol = testsupport::occurrences(app.log(), placed);
    EXPECT_TRUE(waitFor([&] {
        clickInWindow(*window, kFirstConversationRow.first, kFirstConversationRow.second);
        return app.waitForLog("the call history row's party is not in the directory: the conversation with the number opens", 2);
    }, 20)) << app.log();
    EXPECT_TRUE(waitFor([&] { return testsupport::occurrences(app.log(), placed) > placedForCarol; }, 20)) << app.log();
    shoot("process-caller-calls-tab-unknown-opened.png");
    EXPECT_EQ(app.stop(), 0) << app.log();
}

}  // namespace
}  // namespace apptest
