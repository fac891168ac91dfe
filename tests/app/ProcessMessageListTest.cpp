// Text selection across messages in the running program: bob's two texts
// shown in alice's conversation, a drag with the pointer from "beta" in the
// older one into "gamma" in the newer one and Ctrl+C put both parts on the
// desktop's clipboard, oldest first, one per line; a right click empties
// the selection, so Ctrl+C then copies nothing.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "ScreenPixels.h"
#include "testsupport/ChatService.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// A line of text on the screen: its band of rows and its words' columns.
struct TextLine {
    int top = 0;
    int bottom = 0;
    std::vector<std::pair<int, int>> words;  // first and last column with ink
};

bool inkAt(const ScreenPixels& shot, int x, int y) {
    return contrastRatio(shot.at(x, y), plat::Color::rgb255(255, 255, 255)) > 2.5;
}

// The lines of dark text in an area of white ground, top down; words are
// runs of ink columns parted by at least three empty columns.
std::vector<TextLine> textLines(const ScreenPixels& shot, const ScreenRect& area) {
    std::vector<TextLine> lines;
    std::optional<TextLine> open;
    for (int y = area.y; y < area.y + area.height; ++y) {
        bool ink = false;
        for (int x = area.x; x < area.x + area.width && !ink; ++x) ink = inkAt(shot, x, y);
        if (ink && !open) open = TextLine{y, y, {}};
        if (ink) open->bottom = y;
        if (!ink && open) {
            lines.push_back(*open);
            open.reset();
        }
    }
    for (auto& line : lines) {
        int gap = 99;
        for (int x = area.x; x < area.x + area.width; ++x) {
            bool ink = false;
            for (int y = line.top; y <= line.bottom && !ink; ++y) ink = inkAt(shot, x, y);
            if (!ink) {
                ++gap;
                continue;
            }
            if (gap >= 3) line.words.push_back({x, x});
            line.words.back().second = x;
            gap = 0;
        }
    }
    return lines;
}

TEST_F(ProcessTest, ADragFromBetaIntoGammaAndCtrlCCopyBothPartsAndARightClickEmptiesTheSelection) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3") || !hasTool("xclip"))
        GTEST_SKIP() << "kamailio, sqlite3 or xclip is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    auto sql = [&](const std::string& statement) { return storeQuery(home, statement); };
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, app, window));
    ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", "alpha beta", "bob-1", 1765000001000)));
    ASSERT_TRUE(chat.push("7881000001", pushedText("7881000002", "7881000001", "gamma delta", "bob-2", 1765000002000)));
    ASSERT_TRUE(waitFor([&] { return sql("select count(*) from MessagesTab") == "3"; }, 30)) << app.log();

    // The list's text column, right of the avatars (29 to 63 in the right
    // pane, which starts 280 from the window's left; the texts at 79) and
    // above the composer; its two lowest lines of two words are the two
    // texts. An avatar drawn beside a text's line would read as a word.
    const int textsLeft = 280 + 70;
    const ScreenRect column{window[0] + textsLeft, window[1] + 80, window[2] * 75 / 100 - textsLeft, window[3] - 80 - 70};
    // Two shots in a row that agree: the pane has settled.
    std::vector<TextLine> texts;
    std::vector<std::pair<int, int>> lastStarts;
    ASSERT_TRUE(waitFor([&] {
        const auto shot = shoot("process-message-list.png");
        if (!shot) return false;
        texts.clear();
        for (const auto& line : textLines(*shot, column))
            if (line.words.size() == 2 && line.bottom - line.top >= 6) texts.push_back(line);
        std::vector<std::pair<int, int>> starts;
        for (const auto& line : texts) starts.push_back({line.top, line.words[1].first});
        const bool settled = texts.size() >= 2 && starts == lastStarts;
        lastStarts = starts;
        return settled;
    }, 20)) << "the two texts are not drawn";
    const TextLine alpha = texts[texts.size() - 2];
    const TextLine gamma = texts.back();
    const int alphaY = (alpha.top + alpha.bottom) / 2;
    const int gammaY = (gamma.top + gamma.bottom) / 2;
    // From just before the "b" of "beta" to just after the last "a" of "gamma".
    const int fromX = alpha.words[1].first - 1;
    const int toX = gamma.words[0].second + 1;
    auto move = [&](int screenX, int screenY) {
        xdotool("mousemove " + std::to_string(screenX) + " " + std::to_string(screenY) + " sleep 0.05");
    };
    move(fromX, alphaY);
    xdotool("mousedown 1 sleep 0.05");
    for (int step = 1; step <= 4; ++step) move(fromX + (toX - fromX) * step / 4, alphaY + (gammaY - alphaY) * step / 4);
    xdotool("mouseup 1 sleep 0.05");
    ASSERT_TRUE(shoot("process-message-list-selected.png"));
    xdotool("key ctrl+c");
    auto clipboard = [&] { return testsupport::runCommand(x.env() + "xclip -o -selection clipboard").output; };
    EXPECT_TRUE(waitFor([&] { return clipboard() == "beta\ngamma"; }, 10)) << clipboard() << "\n" << app.log();

    // A right click beside the texts empties the selection: Ctrl+C leaves
    // what the clipboard holds.
    testsupport::runCommand("printf other | " + x.env() + "xclip -i -selection clipboard >/dev/null 2>&1");
    ASSERT_TRUE(waitFor([&] { return clipboard() == "other"; }, 10));
    xdotool("mousemove " + std::to_string(column.x - 60 < window[0] ? column.x : alpha.words[0].first - 40) + " " +
            std::to_string(alphaY) + " click 3");
    xdotool("key ctrl+c");
    ASSERT_TRUE(app.waitForLog("the message list's selection is empty", 10)) << app.log();
    EXPECT_EQ(clipboard(), "other");

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
