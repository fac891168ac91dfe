// The composer of the running program grows with its text: alice, signed in
// through kamailio and the test service with the default settings (Return
// sends, Ctrl-Return breaks the line), answers bob in two lines; the bar
// grows by a line, the chat service receives one post of both lines, and
// the emptied input shrinks the bar back to 58.

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The heights the conversation screen logged for its composer, in order.
// The lines of typed (dark) text in the input box of a composer of
// `barHeight`: runs of screen rows with dark pixels, from the attach
// button's right to 120 points short of the window's right.
int typedLines(const ScreenPixels& shot, const std::array<int, 4>& window, int attachX, int barHeight) {
    const int bottom = window[1] + window[3];
    int lines = 0;
    bool inLine = false;
    for (int y = bottom - barHeight + 4; y < bottom - 8; ++y) {
        bool dark = false;
        for (int x = window[0] + attachX + 40; x < window[0] + window[2] - 120 && !dark; ++x)
            dark = relativeLuminance(shot.at(x, y)) < 0.2;
        if (dark && !inLine) ++lines;
        inLine = dark;
    }
    return lines;
}

TEST_F(ProcessTest, TwoLinesGrowTheComposerReturnSendsThemAsOnePostAndTheBarIsBackAt58) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));

    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, app, window));
    ASSERT_TRUE(app.waitForLog("the composer has the keyboard", 20)) << app.log();
    std::smatch attach;
    const std::string opened = app.log();
    ASSERT_TRUE(std::regex_search(opened, attach, std::regex("its attach button is at ([0-9]+),([0-9]+)"))) << opened;
    const int attachX = std::stoi(attach[1].str());
    ASSERT_FALSE(composerHeights(opened).empty());
    EXPECT_EQ(composerHeights(opened).back(), 58);

    xdotool("type --delay 40 a");
    xdotool("key ctrl+Return");
    xdotool("type --delay 40 b");
    int grown = 0;
    ASSERT_TRUE(waitFor([&] {
        const auto heights = composerHeights(app.log());
        grown = heights.empty() ? 0 : heights.back();
        return grown > 58;
    }, 20)) << app.log();
    // The input's least height (33) holds one line: the second one grows it a little, the bar's height even.
    EXPECT_LE(grown, 58 + 20);
    EXPECT_EQ(grown % 2, 0);
    std::optional<ScreenPixels> twoLines;
    EXPECT_TRUE(waitFor([&] {
        twoLines = shoot("process-composer-two-lines.png");
        return twoLines && typedLines(*twoLines, window, attachX, grown) == 2;
    }, 20)) << "no two typed lines in the grown composer";

    xdotool("key Return");
    auto postsToBob = [&] { return postedTextsTo(chat, "7881000002"); };
    ASSERT_TRUE(waitFor([&] { return postsToBob().size() == 1; }, 20)) << app.log();
    EXPECT_EQ(postsToBob().front().text, "a\nb") << postsToBob().front().wire;

    // The input is emptied and the bar shrinks back to one line.
    ASSERT_TRUE(waitFor([&] {
        const auto heights = composerHeights(app.log());
        return !heights.empty() && heights.back() == 58;
    }, 20)) << app.log();
    std::optional<ScreenPixels> emptied;
    EXPECT_TRUE(waitFor([&] {
        emptied = shoot("process-composer-sent.png");
        return emptied && typedLines(*emptied, window, attachX, 58) == 0;
    }, 20)) << "the input still shows text after the send";
    // A second post of the same Return would have gone out before the
    // emptied input was drawn.
    EXPECT_EQ(postsToBob().size(), 1u) << "one Return posts once";

    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

// A pasted text of 10,000 characters: the composer grows to its bound and
// keeps the text; Return sends nothing, tells the limit and the length, and
// the text stays to be cut short.
TEST_F(ProcessTest, ATextOverTheLimitStaysInTheBoundedComposerAndNothingIsSent) {
    if (!testsupport::Kamailio::available() || !hasTool("xclip")) GTEST_SKIP() << "kamailio or xclip is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, app, window));
    ASSERT_TRUE(app.waitForLog("the composer has the keyboard", 20)) << app.log();
    const size_t postsBefore = postedTextsTo(chat, "7881000002").size();

    std::string words;
    while (words.size() < 10000) words += "walk ";
    words.resize(10000);
    words.back() = 'k';  // no trailing space to trim
    const testsupport::TempDir dir;
    std::ofstream(dir / "long.txt") << words;
    ASSERT_EQ(testsupport::runCommand(x.env() + "xclip -selection clipboard -i '" + (dir / "long.txt").string() +
                                       "' > /dev/null 2>&1").status,
              0);  // xclip stays, owning the clipboard, until the X server ends
    xdotool("key ctrl+v");
    ASSERT_TRUE(waitFor([&] {
        const auto heights = composerHeights(app.log());
        return !heights.empty() && heights.back() == 324;
    }, 20)) << app.log();
    xdotool("key Return");
    ASSERT_TRUE(app.waitForLog("message length: 10000", 20)) << app.log();
    std::optional<ScreenPixels> kept;
    EXPECT_TRUE(waitFor([&] {
        kept = shoot("process-composer-too-long.png");
        return kept && kept->inkPixels(ScreenRect{window[0] + 300, window[1] + 100, window[2] - 310, 200}) > 30;
    }, 20)) << "no notice in the list";
    EXPECT_EQ(composerHeights(app.log()).back(), 324) << "the text stays in the composer";
    EXPECT_EQ(postedTextsTo(chat, "7881000002").size(), postsBefore) << "nothing is sent";
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
