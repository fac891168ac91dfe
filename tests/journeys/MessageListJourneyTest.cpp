// Bob's sixty texts in alice's conversation with him: ten notches of the
// wheel take the list back at least ten rows; a right click on his newest
// bubble, nothing of it selected, then Copy puts the whole text on the
// clipboard, and Quote quotes the whole message into the composer, which
// sends it to bob.

#include <regex>

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

constexpr int kTexts = 60;
constexpr char kNewest[] = "please bring the map";
// From the main window's left and bottom edges: a point on the text of the
// newest incoming text (the row just above the composer bar; a run of one
// sender's texts shows no author line), and a point higher up the list.
constexpr int kNewestTextX = 280 + 120, kNewestTextFromBottom = 101;
constexpr int kListPointFromBottom = 300;

// The row the message list logged for the last press.
std::optional<int> lastPressedRow(const std::string& log) {
    static const std::regex press("the message list took a press at [-0-9]+,[-0-9]+ on row (-?[0-9]+) of [0-9]+");
    std::optional<int> row;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), press); it != std::sregex_iterator(); ++it)
        row = std::stoi((*it)[1].str());
    return row;
}

class MessageListJourneyTest : public JourneyTest {
protected:
    // A left click on the list at that height: the row under it.
    std::optional<int> rowAt(AppRun& app, const std::array<int, 4>& window, int fromBottom) {
        const size_t pressed = occurrences(app.log(), "the message list took a press");
        clickInWindow(window, (280 + window[2]) / 2, window[3] - fromBottom);
        if (!waitFor([&] { return occurrences(app.log(), "the message list took a press") > pressed; }, 10))
            return std::nullopt;
        return lastPressedRow(app.log());
    }
    // A right click on the newest text and the menu's entry `downs` keys down.
    void chooseFromTheTextMenu(AppRun& app, const std::array<int, 4>& window, int downs) {
        const size_t shown = occurrences(app.log(), "the message menu is shown");
        xdotool("mousemove " + std::to_string(window[0] + kNewestTextX) + " " +
                std::to_string(window[1] + window[3] - kNewestTextFromBottom) + " click 3");
        ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "the message menu is shown") > shown; }, 10))
            << app.log();
        for (int i = 0; i < downs; ++i) xdotool("key Down");
        xdotool("key Return");
    }
};

TEST_F(MessageListJourneyTest, TenWheelNotchesGoBackTenRowsAndARightClickCopiesAndQuotesTheWholeText) {
    testsupport::ChatService& chat = org.chat();
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    for (int i = 1; i <= kTexts; ++i) {
        const std::string words = i == kTexts ? std::string(kNewest) : "text number " + std::to_string(i);
        ASSERT_TRUE(chat.push(kAlice.phone, pushedText(kBob.phone, kAlice.phone, words, "bob-" + std::to_string(i),
                                                       1765000000000 + i * 1000)));
    }
    ASSERT_TRUE(waitFor([&] { return storedTextsWith(*home, kBob.phone).size() == size_t(kTexts); }, 60)) << alice.log();
    ASSERT_TRUE(openConversation(alice, window, kBob.phone)) << alice.log();
    ASSERT_TRUE(shootSettled("journey-list-newest.png"));

    // F5: a right click on bob's newest text, nothing selected, then Copy (below Quote and the line).
    ASSERT_NO_FATAL_FAILURE(chooseFromTheTextMenu(alice, window, 2));
    std::string copied;
    ASSERT_TRUE(waitFor([&] {
        copied = testsupport::runCommand(x.env() + "xclip -o -selection clipboard 2>/dev/null").output;
        return copied == kNewest;
    }, 10)) << "the clipboard holds \"" << copied << "\"\n" << alice.log();
    // Quote, the first entry: the whole message in the composer, which sends it.
    ASSERT_NO_FATAL_FAILURE(chooseFromTheTextMenu(alice, window, 1));
    ASSERT_TRUE(alice.waitForLog("the composer has the keyboard", 10)) << alice.log();
    ASSERT_TRUE(shootSettled("journey-list-quoted.png"));
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return !postedTextsTo(chat, kBob.phone).empty(); }, 20)) << alice.log();
    EXPECT_EQ(postedTextsTo(chat, kBob.phone).back().text, std::string(">Bob Builder\n") + kNewest);

    // F6: ten notches of the wheel over the list take it back ten rows or more.
    const auto before = rowAt(alice, window, kListPointFromBottom);
    ASSERT_TRUE(before) << alice.log();
    xdotool("click --repeat 10 --delay 80 4");
    ASSERT_TRUE(shootSettled("journey-list-wheeled.png"));
    const auto after = rowAt(alice, window, kListPointFromBottom);
    ASSERT_TRUE(after) << alice.log();
    EXPECT_GE(*after - *before, 10) << "rows " << *before << " then " << *after;
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
