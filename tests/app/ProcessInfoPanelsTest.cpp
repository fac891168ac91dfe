// The user page's editing panel in the running program: alice, signed in
// through kamailio and the test service, has user 42 (bob's number) in her
// chat store; a second copy hands over a msg link for his number, which
// opens his conversation; Right Arrow shows his page, Edit its panel with
// the three rows 42 points apart; a click on the block row locks it, the
// block fails at once (no carrier), the failure shows, the row unlocks and
// the store holds no blocked user.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChatStoreFiles.h"
#include "ProcessFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The rows of the screen (from its top) holding pixels near that colour
// inside the area, merged into bands of consecutive rows.
std::vector<ScreenRect> bandsOf(const ScreenPixels& shot, const ScreenRect& area, int r, int g, int b) {
    std::vector<ScreenRect> bands;
    auto near = [&](const plat::Color& c) {
        return std::abs(c.red * 255 - r) < 30 && std::abs(c.green * 255 - g) < 30 && std::abs(c.blue * 255 - b) < 30;
    };
    for (int y = area.y; y < area.y + area.height; ++y) {
        int minX = -1, maxX = -1;
        for (int x = area.x; x < area.x + area.width; ++x)
            if (near(shot.at(x, y))) {
                if (minX < 0) minX = x;
                maxX = x;
            }
        if (minX < 0) continue;
        // Rows a few pixels apart (a letter's dot, a descender) are one band.
        if (!bands.empty() && y - (bands.back().y + bands.back().height) < 6) {
            ScreenRect& band = bands.back();
            const int right = std::max(band.x + band.width, maxX + 1);
            band.x = std::min(band.x, minX);
            band.width = right - band.x;
            band.height = y - band.y + 1;
        } else {
            bands.push_back({minX, y, maxX - minX + 1, 1});
        }
    }
    return bands;
}

TEST_F(ProcessTest, ARightArrowOpensBobsPageWhoseBlockRowFailsVisiblyAndUnlocks) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
        GTEST_SKIP() << "kamailio or sqlite3 is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    fs::path t70;
    ASSERT_NO_FATAL_FAILURE(makeAlicesChatStore(org, home, t70));
    chatStoreQuery(t70, "insert or replace into users (n_id, type, first_name, last_name, phone, access_hash, lastseen, "
                        "lastseen_update) values (42, 0, 'Bob', 'Builder', '7881000002', 0, 0, 0)");
    ASSERT_EQ(chatStoreQuery(t70, "select phone from users where n_id = 42"), "7881000002");

    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    // Right Arrow: his page, then Edit (the blue title at the bar's right end) shows the panel.
    ASSERT_NO_FATAL_FAILURE(openBobsPageByMsgLink(app, home));
    const auto window = windowGeometry();
    ASSERT_TRUE(window);
    const auto [left, top, width, height] = *window;
    std::optional<ScreenRect> edit;
    ASSERT_TRUE(waitFor([&] {
        const auto shot = shoot("process-user-page.png");
        if (!shot) return false;
        const auto bands = bandsOf(*shot, {left + width - 240, top, 230, 140}, 29, 128, 204);
        if (bands.empty()) return false;
        edit = bands.front();
        return true;
    }, 10)) << "no blue navigation button at the bar's right end";
    clickAt(edit->midX(), edit->midY());
    ASSERT_TRUE(app.waitForLog("the editing panel of user 42: block row at H - 264, clear and delete shown", 10))
        << app.log();

    // The three rows' red titles, 42 points apart, the block row lowest.
    std::vector<ScreenRect> rows;
    ASSERT_TRUE(waitFor([&] {
        const auto shot = shoot("process-user-page-panel.png");
        if (!shot) return false;
        rows = bandsOf(*shot, {left + width / 2 - 100, top, width / 2 + 100, height}, 224, 118, 118);
        return rows.size() == 3;
    }, 10)) << rows.size() << " red rows";
    EXPECT_NEAR(rows[1].midY() - rows[0].midY(), 42, 3);
    EXPECT_NEAR(rows[2].midY() - rows[1].midY(), 42, 3);

    // The block row: locked, failed at once, unlocked, and the failure shows.
    clickAt(rows[2].midX(), rows[2].midY());
    ASSERT_TRUE(app.waitForLog("unset link: BlockedUsersManager.setCarrier: blocking user 42", 10)) << app.log();
    EXPECT_TRUE(app.waitForLog("the block row of user 42 is unlocked: the change failed", 10)) << app.log();
    ASSERT_TRUE(waitFor([&] {
        const auto shot = shoot("process-user-page-block-failed.png");
        return shot && !bandsOf(*shot, {left + width / 2 - 100, rows[2].y + 10, width / 2 + 100, 80}, 0xD0, 0x3B, 0x3B)
                            .empty();
    }, 10)) << "the failure does not show under the rows";
    EXPECT_EQ(chatStoreQuery(t70, "select count(*) from blocked_users"), "0");

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
