// The conversation's search and the deletion of picked messages in the
// running program: alice, signed in through kamailio and the test service,
// opens bob's five texts; Ctrl+F shows the search bar over the list, the
// typed "hello" marks his "Hello there", Cancel closes the bar; two of his
// texts picked by their time zones leave the store and the list through
// the delete button.

#include <array>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "ScreenPixels.h"
#include "TimeBands.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The search bar as the program logged it: its origin in the conversation
// view and that view's height, and its rectangle in the window (y up).
struct LoggedBar {
    double x = 0, y = 0, viewHeight = 0;
    std::array<double, 4> inWindow{};
};

std::optional<LoggedBar> loggedBar(const std::string& log) {
    std::smatch m;
    const std::regex line(
        "the search bar is open at \\(([-\\d.]+), ([-\\d.]+)\\) of a view ([-\\d.]+) high, "
        "\\(([-\\d.]+), ([-\\d.]+), ([-\\d.]+), ([-\\d.]+)\\) of the window");
    if (!std::regex_search(log, m, line)) return std::nullopt;
    LoggedBar bar{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), {}};
    for (int i = 0; i < 4; ++i) bar.inWindow[size_t(i)] = std::stod(m[size_t(4 + i)]);
    return bar;
}

// Pixels of the search marks' yellow over the white cells.
int markPixels(const ScreenPixels& shot, const ScreenRect& area) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const plat::Color c = shot.at(x, y);
            const int r = int(c.red * 255 + 0.5), g = int(c.green * 255 + 0.5), b = int(c.blue * 255 + 0.5);
            if (std::abs(r - 247) <= 4 && std::abs(g - 236) <= 4 && std::abs(b - 191) <= 6) ++count;
        }
    return count;
}

TEST_F(ProcessTest, CtrlFMarksBobsHelloAndTwoPickedTextsLeaveTheStoreAndTheList) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    auto sql = [&](const std::string& statement) { return storeQuery(home, statement); };
    auto bobsRows = [&] {
        const std::string count = sql("select count(*) from MessagesTab where Partner_Contact = '7881000002'");
        return count.empty() ? -1 : std::stoi(count);
    };
    const int64_t start = 1765000000000;
    const std::vector<std::string> words{"first of five", "Hello there", "third", "fourth", "fifth"};
    for (size_t n = 0; n < words.size(); ++n)
        ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", words[n], "bob-" + std::to_string(n),
                                                       start + int64_t(n) * 120000)));
    ASSERT_TRUE(waitFor([&] { return bobsRows() == 5; }, 30)) << app.log();

    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    const auto [left, top, width, height] = *window;
    ASSERT_TRUE(openFirstConversation(app, *window, "7881000002")) << app.log();
    ASSERT_TRUE(app.waitForLog("all 5 stored messages of the conversation are read", 20)) << app.log();
    ASSERT_TRUE(app.waitForLog("the composer has the keyboard", 20)) << app.log();

    // Ctrl+F: the bar at (0, H - 40) of the conversation view.
    xdotool("key ctrl+f");
    ASSERT_TRUE(app.waitForLog("the search bar is open at", 20)) << app.log();
    const auto bar = loggedBar(app.log());
    ASSERT_TRUE(bar) << app.log();
    EXPECT_EQ(bar->x, 0);
    EXPECT_EQ(bar->y, bar->viewHeight - 40);
    EXPECT_EQ(bar->inWindow[3], 40);
    // The list under the bar, on the screen: from the bar's bottom to the composer's top.
    const int barTop = top + height - int(bar->inWindow[1] + bar->inWindow[3]);
    const int listTop = barTop + 40, listBottom = top + height - 58;
    const int viewLeft = left + int(bar->inWindow[0]), viewRight = viewLeft + int(bar->inWindow[2]);
    const ScreenRect list{viewLeft, listTop, viewRight - viewLeft, listBottom - listTop};

    xdotool("type --delay 40 hello");
    std::optional<ScreenPixels> marked;
    EXPECT_TRUE(waitFor([&] {
        marked = shoot("process-conversation-search-hello.png");
        return marked && markPixels(*marked, list) > 100;
    }, 20)) << "no marks on bob's Hello there\n" << app.log();

    // Cancel, in the strip right of the field: the bar goes and so do the marks.
    clickAt(viewRight - 40, barTop + 20);
    ASSERT_TRUE(app.waitForLog("the search bar is closed", 20)) << app.log();
    const ScreenRect fullList{viewLeft, barTop, viewRight - viewLeft, listBottom - barTop};
    std::optional<ScreenPixels> closed;
    EXPECT_TRUE(waitFor([&] {
        closed = shoot("process-conversation-search-closed.png");
        return closed && markPixels(*closed, fullList) == 0;
    }, 20)) << "marks stayed after Cancel";
    ASSERT_TRUE(closed);

    // Bob's five time stamps, one a row; the second and third from the bottom are picked.
    const ScreenRect timeColumn{viewRight - 70, barTop, 50, listBottom - barTop};
    std::vector<int> bands;
    ASSERT_TRUE(waitFor([&] {
        closed = shoot("process-conversation-before-delete.png");
        return closed && (bands = timeBands(*closed, timeColumn)).size() == 5;
    }, 20)) << bands.size() << " time stamps in the list";
    clickAt(viewRight - 45, bands[3]);
    ASSERT_TRUE(app.waitForLog("1 messages picked", 10)) << app.log();
    clickAt(viewRight - 45, bands[2]);
    ASSERT_TRUE(app.waitForLog("2 messages picked", 10)) << app.log();
    shoot("process-conversation-two-picked.png");
    // The composer's delete button, 30 from the conversation's left, centred in the bar.
    clickAt(viewLeft + 45, top + height - 29);
    ASSERT_TRUE(app.waitForLog("2 picked service messages deleted", 10)) << app.log();
    EXPECT_EQ(bobsRows(), 3);
    EXPECT_TRUE(waitFor([&] {
        closed = shoot("process-conversation-after-delete.png");
        return closed && timeBands(*closed, timeColumn).size() == 3;
    }, 20)) << "the list still shows the deleted texts";

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
