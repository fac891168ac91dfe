// Alice's composer and the controls around her conversation with bob, on
// the demo's organisation under the window manager (a machine with no
// sound device): F7, the emoji picker opens on a click of its button and its emoji reaches the
// composer and bob; F29, a pasted text of 10,000 characters stays in the
// composer, she is told the limit and nothing is sent, and a right-to-left
// text goes in its order; F11, the toolbar's search finds carol and a text
// and opens the text's conversation, and a click on it then takes the keys
// from that conversation's composer; F28, View > Show Media opens the
// conversation's media; F6, the voice button tells her that nothing records.

#include <fstream>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "PushedFiles.h"
#include "chat/ui/conversation/EmojiViewController.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

// The emoji picker (a popover of 250 by 240) and, from its top left, its
// second list's tab (the first, the recent ones, is empty) and that list's
// first emoji; the menu bar's "View" from the main window's top left.
constexpr int kPickerWidth = 250, kPickerHeight = 240;
constexpr int kSecondTabX = 33, kSecondTabY = 213, kFirstEmojiX = 25, kFirstEmojiY = 22;

std::vector<std::string> textsTo(testsupport::ChatService& chat, const std::string& phone) {
    std::vector<std::string> texts;
    for (const auto& posted : postedTextsTo(chat, phone)) texts.push_back(posted.text);
    return texts;
}

TEST_F(JourneyTest, F7F29F11F28TheComposerItsEmojiItsLimitAndTheSearchAndMediaAroundIt) {
    testsupport::ChatService& chat = org.chat();
    const auto home = homeFor();
    const fs::path files = home->dir / ".local/share/Lumoro Phone";
    fs::create_directories(files / "msgimage");
    ASSERT_EQ(std::system(("convert -size 400x300 xc:magenta '" + (files / "msgimage/p.png").string() + "'").c_str()), 0);
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    // F11, while no conversation holds the keyboard: the toolbar's search
    // lists carol, then bob's text, which opens his conversation at it.
    ASSERT_TRUE(chat.push(kAlice.phone, pushedText(kBob.phone, kAlice.phone, "walking shoes", "bob-shoes")));
    ASSERT_TRUE(waitFor([&] { return storedTextsWith(*home, kBob.phone) == std::vector<std::string>{"walking shoes"}; }, 30))
        << alice.log();
    std::optional<ScreenRect> box;
    ASSERT_TRUE(waitFor([&] {
        const auto shot = shoot("journey-f11-toolbar.png");
        if (!shot) return false;
        for (const ScreenRect& found : shot->boxesOf(244, 244, 244, 150, 18))
            if (found.height <= 32 && found.y < window[1] + 60 && (!box || found.y < box->y)) box = found;
        return box.has_value();
    }, 20)) << "no toolbar search box";
    clickAt(box->midX(), box->midY());
    xdotool("type --delay 60 'Carol'");
    ASSERT_TRUE(alice.waitForLog("search lists 1 rows: user Carol Cook", 20)) << alice.log();
    shoot("journey-f11-carol.png");
    xdotool("key ctrl+a BackSpace");
    xdotool("type --delay 60 'walking shoes'");
    ASSERT_TRUE(alice.waitForLog("search lists 1 rows: message in Bob Builder", 20)) << alice.log();
    shoot("journey-f11-text.png");
    clickInWindow(window, kFirstConversationRow.first, kFirstConversationRow.second);
    ASSERT_TRUE(alice.waitForLog("conversation with 7881000002 opened from the search at a found message", 20))
        << alice.log();
    ASSERT_TRUE(alice.waitForLog("the composer has the keyboard", 20)) << alice.log();
    // F11 again, with the conversation open and its composer holding the
    // keyboard: a click on the toolbar's search takes the keys from it.
    const std::string carolListed = "search lists 1 rows: user Carol Cook";
    const size_t carolListedBefore = occurrences(alice.log(), carolListed);
    clickAt(box->midX(), box->midY());
    xdotool("key ctrl+a BackSpace");
    xdotool("type --delay 60 'Carol'");
    EXPECT_TRUE(waitFor([&] { return occurrences(alice.log(), carolListed) > carolListedBefore; }, 20))
        << "the toolbar's search did not take the keys from the composer\n" << alice.log();
    shoot("journey-f11-over-the-conversation.png");
    xdotool("key ctrl+a BackSpace");

    // F7: a click on the emoji button opens the picker (and leaves it open); its emoji goes in.
    const std::string said = alice.log();
    std::smatch attach;
    ASSERT_TRUE(std::regex_search(said, attach, std::regex("its attach button is at ([0-9]+),([0-9]+)"))) << said;
    const int emojiX = window[0] + window[2] - 85, emojiY = window[1] + window[3] - std::stoi(attach[2].str());
    std::optional<std::array<int, 4>> picker;
    xdotool("mousemove " + std::to_string(emojiX - 20) + " " + std::to_string(emojiY - 60));
    ASSERT_TRUE(waitFor([&] {
        clickAt(emojiX, emojiY);
        return waitFor([&] { return (picker = shownWindowOfSize(kPickerWidth, kPickerHeight)).has_value(); }, 3);
    }, 20)) << "no emoji picker\n" << alice.log();
    EXPECT_TRUE(alice.waitForLog("the emoji picker is shown", 5)) << alice.log();
    shoot("journey-f7-picker.png");
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*picker, kSecondTabX, kSecondTabY);
        clickInWindow(*picker, kFirstEmojiX, kFirstEmojiY);
        return alice.waitForLog("an emoji of", 2);
    }, 20)) << alice.log();
    xdotool("mousemove " + std::to_string(window[0] + window[2] / 2) + " " + std::to_string(window[1] + window[3] - 30) +
            " click 1");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return !textsTo(chat, kBob.phone).empty(); }, 20)) << alice.log();
    const std::string emoji = textsTo(chat, kBob.phone).back();
    EXPECT_FALSE(emoji.empty());
    EXPECT_GE(static_cast<unsigned char>(emoji.front()), 0xE0u) << "an emoji, not a letter: " << emoji;

    // F29: 10,000 pasted characters stay; she is told; nothing goes.
    std::string words;
    while (words.size() < 10000) words += "walk ";
    words.resize(10000);
    words.back() = 'k';
    std::ofstream(home->dir / "long.txt") << words;
    ASSERT_EQ(testsupport::runCommand(x.env() + "xclip -selection clipboard -i '" + (home->dir / "long.txt").string() +
                                       "' > /dev/null 2>&1")
                  .status,
              0);
    const size_t sentBefore = textsTo(chat, kBob.phone).size();
    xdotool("key ctrl+v");
    ASSERT_TRUE(waitFor([&] {
        const auto heights = composerHeights(alice.log());
        return !heights.empty() && heights.back() == 324;
    }, 20)) << alice.log();
    xdotool("key Return");
    ASSERT_TRUE(alice.waitForLog("message length: 10000", 20)) << alice.log();
    EXPECT_TRUE(shootSettled("journey-f29-too-long.png"));
    EXPECT_EQ(composerHeights(alice.log()).back(), 324) << "the text stays in the composer";
    EXPECT_EQ(textsTo(chat, kBob.phone).size(), sentBefore) << "nothing is sent";
    // A right-to-left text in its place goes as typed, in its order.
    xdotool("key ctrl+a BackSpace");
    const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D";  // "shalom olam"
    xdotool("type --delay 80 '" + hebrew + "'");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return textsTo(chat, kBob.phone).size() == sentBefore + 1; }, 20)) << alice.log();
    EXPECT_EQ(textsTo(chat, kBob.phone).back(), hebrew);

    // F6: the voice button on a machine with no sound device tells her so.
    std::stringstream cards;
    cards << std::ifstream("/proc/asound/cards").rdbuf();
    const bool soundCard = !cards.str().empty() && cards.str().find("no soundcards") == std::string::npos;
    if (soundCard) std::printf("a sound card is there: the voice button's notice is not walked\n");
    xdotool("key ctrl+a BackSpace");  // an empty composer shows the voice button
    const int voiceX = window[0] + window[2] - 37, voiceY = window[1] + window[3] - std::stoi(attach[2].str());
    if (!soundCard) {
        ASSERT_TRUE(waitFor([&] {
            xdotool("mousemove " + std::to_string(voiceX) + " " + std::to_string(voiceY) + " click 1");
            return alice.waitForLog("the user is told that no sound device records", 3);
        }, 20)) << alice.log();
        EXPECT_TRUE(shootSettled("journey-f6-no-microphone.png"));
        xdotool("key Return");  // the sheet's OK
    }

    // F28: a photo from bob; View > Show Media shows the conversation's media.
    ASSERT_TRUE(chat.push(kAlice.phone, pushedFromBob(fileMessage(2, "", "p.png"), "bob-photo", 1765000001000)));
    ASSERT_TRUE(waitFor([&] { return storeQuery(*home, "select count(*) from MessagesTab where Message_Type = 2") == "1"; },
                        30))
        << alice.log();
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(window, kViewMenuX, kViewMenuY);
        xdotool("key Down Down Return");
        return alice.waitForLog("the media viewer shows the conversation's", 3);
    }, 20)) << alice.log();
    EXPECT_TRUE(waitFor([&] { return windowGeometry("^Photo$").has_value(); }, 20)) << alice.log();
    shoot("journey-f28-media.png");
    xdotool("key Escape");
    clickInWindow(window, kFirstConversationRow.first, kFirstConversationRow.second);
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

// The kit's own drawing of the picker as it first opens (on its recent
// list, the default one), made in this process.
plat::ImagePtr kitsPicker() {
    auto picker = lumoro::OVViewController::make<lumoro::EmojiViewController>();
    picker->view();
    picker->showPopovers();
    return picker->view()->snapshot();
}

// The share of the popover's pixels (its rounded corners left out) that
// match the kit's drawing of the picker.
double shareLikeTheKit(const ScreenPixels& shot, const std::array<int, 4>& popover, const plat::Image& kit) {
    constexpr int kCorner = 8;
    constexpr double kPopoverGrey = 236.0 / 255;
    int same = 0, compared = 0;
    for (int y = 0; y < kPickerHeight; ++y)
        for (int x = 0; x < kPickerWidth; ++x) {
            if ((x < kCorner || x >= kPickerWidth - kCorner) && (y < kCorner || y >= kPickerHeight - kCorner)) continue;
            const plat::Color a = shot.at(popover[0] + x, popover[1] + y);
            // The kit's drawing is clear where the popover's grey shows through.
            const plat::Color k = kit.pixelAt(x, kit.pixelHeight() - 1 - y);
            const auto over = [&](double c) { return c * k.alpha + kPopoverGrey * (1 - k.alpha); };
            const plat::Color b{over(k.red), over(k.green), over(k.blue), 1};
            const double apart = std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
            same += apart < 0.12 ? 1 : 0;
            ++compared;
        }
    return compared ? double(same) / compared : 0;
}

// Every one of the six tabs and the seven slots of the grid's first row shows ink.
void expectTabsAndGrid(const ScreenPixels& shot, const std::array<int, 4>& popover) {
    for (int tab = 1; tab <= 6; ++tab)
        EXPECT_GT(shot.inkPixels({popover[0] + 38 * tab - 20, popover[1] + kPickerHeight - 32, 30, 24}, 1.5), 20)
            << "tab " << tab << " is not drawn";
    for (int slot = 0; slot < 7; ++slot)
        EXPECT_GT(shot.inkPixels({popover[0] + 6 + 34 * slot + 4, popover[1] + 6, 26, 26}, 1.5), 20)
            << "slot " << slot << " of the first row is not drawn";
}

// The picker is drawn whole at each opening, from one conversation's
// composer and another's: its tabs and its grid as the kit draws them. Its
// emoji then reaches bob.
TEST_F(JourneyTest, TheEmojiPickerIsDrawnWholeAtEachOpeningAndItsEmojiReachesBob) {
    testsupport::ChatService& chat = org.chat();
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, alice, window));
    ASSERT_TRUE(alice.waitForLog("the composer has the keyboard", 20)) << alice.log();
    const std::string said = alice.log();
    std::smatch attach;
    ASSERT_TRUE(std::regex_search(said, attach, std::regex("its attach button is at ([0-9]+),([0-9]+)"))) << said;
    const int emojiX = window[0] + window[2] - 85, emojiY = window[1] + window[3] - std::stoi(attach[2].str());
    const plat::ImagePtr kit = kitsPicker();
    ASSERT_TRUE(kit && kit->pixelWidth() == kPickerWidth) << "the kit drew no picker";
    std::ofstream(screenshotFolder() / "journey-picker-kit.png", std::ios::binary) << kit->pngData();

    std::optional<std::array<int, 4>> picker;
    const auto openAndCompare = [&](const std::string& shotName) {
        const size_t shown = testsupport::occurrences(alice.log(), "the emoji picker is shown");
        // The pointer on the button opens the picker; the click follows, and
        // raises the window under it.
        xdotool("mousemove " + std::to_string(emojiX) + " " + std::to_string(emojiY));
        waitFor([&] { return testsupport::occurrences(alice.log(), "the emoji picker is shown") > shown; }, 3);
        ASSERT_TRUE(waitFor([&] {
            clickAt(emojiX, emojiY);
            return waitFor([&] { return (picker = shownWindowOfSize(kPickerWidth, kPickerHeight)).has_value(); }, 3);
        }, 20)) << "no emoji picker\n" << alice.log();
        ASSERT_TRUE(waitFor([&] { return testsupport::occurrences(alice.log(), "the emoji picker is shown") > shown; }, 10));
        const auto shot = shootSettled(shotName);
        ASSERT_TRUE(shot);
        expectTabsAndGrid(*shot, *picker);
        EXPECT_GT(shareLikeTheKit(*shot, *picker, *kit), 0.9) << shotName;
    };
    const auto closePicker = [&] {
        xdotool("key Escape");
        ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize(kPickerWidth, kPickerHeight); }, 10));
    };
    ASSERT_NO_FATAL_FAILURE(openAndCompare("journey-picker-first.png"));
    ASSERT_NO_FATAL_FAILURE(closePicker());
    ASSERT_NO_FATAL_FAILURE(openAndCompare("journey-picker-again.png"));
    ASSERT_NO_FATAL_FAILURE(closePicker());
    // From the walking group's composer, then bob's again.
    ASSERT_TRUE(openConversation(alice, window, demo::kWalkGroupId)) << alice.log();
    ASSERT_NO_FATAL_FAILURE(openAndCompare("journey-picker-group.png"));
    ASSERT_NO_FATAL_FAILURE(closePicker());
    ASSERT_TRUE(openConversation(alice, window, kBob.phone)) << alice.log();
    ASSERT_NO_FATAL_FAILURE(openAndCompare("journey-picker-bob-again.png"));

    // The grid's first emoji, into the composer, to bob.
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(*picker, kFirstEmojiX, kFirstEmojiY);
        return alice.waitForLog("an emoji of", 2);
    }, 20)) << alice.log();
    clickAt(window[0] + window[2] / 2, emojiY);
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return !textsTo(chat, kBob.phone).empty(); }, 20)) << alice.log();
    const std::string emoji = textsTo(chat, kBob.phone).back();
    EXPECT_EQ(emoji, "\xF0\x9F\x98\x82") << "the recent list's first, \"tears of joy\"";
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
