// The information bar over a conversation in the running program: alice,
// signed in through kamailio and the test service, has user 42 (bob's
// number) in her chat store as a person who is not a contact; a second
// copy hands over a msg link for his number, which opens his conversation.
// The bar slides in at the top of the list with the add-contact notice (a
// grey prompt and a blue button text, on screen); a click on the button
// text asks to import him, which fails at once (nothing carries the
// request), and the notice stays while the store keeps him as he was.

#include <array>
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "ChatStoreFiles.h"
#include "ProcessFixture.h"
#include "ScreenPixels.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The bar's rectangle in the window (y up) as the program logged it.
std::optional<std::array<double, 4>> loggedBarInWindow(const std::string& log) {
    std::smatch m;
    const std::regex line("the information bar is shown at \\(([-\\d.]+), ([-\\d.]+), ([-\\d.]+), ([-\\d.]+)\\) of the window");
    if (!std::regex_search(log, m, line)) return std::nullopt;
    return std::array<double, 4>{std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
}

// The box holding every pixel near the colour inside the area, if any.
std::optional<ScreenRect> boxOf(const ScreenPixels& shot, const ScreenRect& area, int r, int g, int b) {
    int minX = -1, minY = -1, maxX = -1, maxY = -1;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const plat::Color c = shot.at(x, y);
            if (std::abs(c.red * 255 - r) > 12 || std::abs(c.green * 255 - g) > 12 || std::abs(c.blue * 255 - b) > 12)
                continue;
            if (minX < 0 || x < minX) minX = x;
            if (minY < 0) minY = y;
            maxX = std::max(maxX, x);
            maxY = y;
        }
    if (minX < 0) return std::nullopt;
    return ScreenRect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

TEST_F(ProcessTest, AConversationWithSomeoneWhoIsNoContactShowsTheAddContactNoticeWhichStaysWhenTheImportFails) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    fs::path t70;
    ASSERT_NO_FATAL_FAILURE(makeAlicesChatStore(org, home, t70));
    // Kind 5: a person known by number who is not a contact.
    chatStoreQuery(t70, "insert or replace into users (n_id, type, first_name, last_name, phone, access_hash, lastseen, "
                        "lastseen_update) values (42, 5, 'Bob', 'Builder', '7881000002', 0, 0, 0)");
    ASSERT_EQ(chatStoreQuery(t70, "select type from users where n_id = 42"), "5");

    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(openConversationByMsgLink(app, home, "7881000002"));
    ASSERT_TRUE(app.waitForLog("the information bar's notice for peer 42 is 0", 20)) << app.log();
    ASSERT_TRUE(app.waitForLog("the information bar is shown at", 20)) << app.log();
    const auto bar = loggedBarInWindow(app.log());
    ASSERT_TRUE(bar) << app.log();
    EXPECT_EQ((*bar)[3], 40);

    // On screen: the bar's grey prompt followed by its blue button text.
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    const auto [left, top, width, height] = *window;
    // The band of the window the bar takes (its left edge moves while the
    // conversation screen slides in).
    const ScreenRect area{left, top + height - int((*bar)[1] + (*bar)[3]), width, 40};
    std::optional<ScreenRect> prompt, button;
    ASSERT_TRUE(waitFor([&] {
        const auto shot = shoot("process-information-bar-add-contact.png");
        if (!shot) return false;
        prompt = boxOf(*shot, area, 169, 169, 169);
        button = boxOf(*shot, area, 29, 128, 204);
        return prompt && button;
    }, 20)) << "no notice in the bar at (" << area.x << ", " << area.y << ")";
    EXPECT_LT(prompt->x, button->x) << "the button text follows the prompt";
    EXPECT_NEAR(button->midY(), prompt->midY(), 4) << "one line";

    // The import fails at once; the bar unlocks and keeps its notice.
    clickAt(button->midX(), button->midY());
    ASSERT_TRUE(app.waitForLog("a contact cannot be imported: the service has no request for it", 10)) << app.log();
    ASSERT_TRUE(app.waitForLog("the information bar's action 0 failed: the notice stays", 10)) << app.log();
    EXPECT_TRUE(waitFor([&] {
        const auto shot = shoot("process-information-bar-after-import.png");
        return shot && boxOf(*shot, area, 29, 128, 204).has_value();
    }, 10)) << "the notice left the bar";
    EXPECT_EQ(chatStoreQuery(t70, "select count(*) from contacts"), "0");
    EXPECT_EQ(chatStoreQuery(t70, "select type from users where n_id = 42"), "5");

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
