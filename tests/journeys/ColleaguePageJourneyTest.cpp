// Flow F12, its pages part: in the demo's "Walk Group" alice opens the page
// of carol, who wrote there, from carol's avatar and from her name above
// her words; the chat model gains carol, whom only the directory knew.
// Flow F12, its forward and share part: two of bob's texts and his picture,
// picked in his conversation, forwarded into the group reach carol (the
// picture with the bytes alice's client sent); bob's page, opened from his
// avatar, shares his contact into carol's conversation, where it reaches
// her as his name and number (a conversation of the chat service shows
// texts, voice messages, pictures and documents only).

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "PushedFiles.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

// The message rows' avatar and author name, from the main window's left
// edge; the rows stand on the composer, kBarHeight above the window's bottom.
constexpr int kAvatarX = 327, kNameX = 372, kBarHeight = 58;

TEST_F(JourneyTest, F12ACarolsAvatarAndNameInTheGroupOpenHerPage) {
    const auto home = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    ASSERT_TRUE(alice.waitForLog("getOfflineMessage successful", 30)) << alice.log();
    ASSERT_TRUE(openConversation(alice, window, demo::kWalkGroupId)) << alice.log();

    // Looked for from the composer up: the first click that asks for a page.
    const std::string asked = "is asked for from a message row";
    auto openFrom = [&](int x, const char* what) {
        const size_t before = occurrences(alice.log(), asked);
        bool found = false;
        for (int y = window[3] - kBarHeight - 12; y > 160 && !found; y -= 6) {
            clickInWindow(window, x, y);
            found = waitFor([&] { return occurrences(alice.log(), asked) > before; }, 0.5);
        }
        EXPECT_TRUE(found) << "no page asked for from carol's " << what << "\n" << alice.log();
    };
    openFrom(kAvatarX, "avatar");
    const std::string log = alice.log();
    std::smatch page;
    ASSERT_TRUE(std::regex_search(log, page, std::regex("the page of user ([0-9]+) is asked for from a message row")))
        << log;
    const std::string shown = "the page of user " + page[1].str() + " is shown";
    ASSERT_TRUE(alice.waitForLog(shown, 20)) << alice.log();
    EXPECT_TRUE(shootSettled("journey-f12-carols-page.png"));

    // Back to the group, and her name there.
    ASSERT_TRUE(openConversation(alice, window, demo::kWalkGroupId)) << alice.log();
    const size_t shownBefore = occurrences(alice.log(), shown);
    openFrom(kNameX, "name");
    EXPECT_TRUE(waitFor([&] { return occurrences(alice.log(), shown) > shownBefore; }, 20)) << alice.log();
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

// The pictures a client keeps (its picture folder, searched through).
std::vector<fs::path> keptPictures(const Home& home) {
    std::vector<fs::path> found;
    const fs::path folder = home.dir / ".local/share/Lumoro Phone/msgimage";
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file()) found.push_back(it->path());
    return found;
}

// A screenshot of that screen once two in a row are the same: the list has stopped moving.
bool settledShot(testsupport::Xvfb& screen, const std::string& name) {
    const fs::path shot = screenshotFolder() / name, previous = screenshotFolder() / ("previous-" + name);
    auto bytes = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    return waitFor([&] {
        if (!screen.screenshot(previous) || !screen.screenshot(shot)) return false;
        return bytes(previous) == bytes(shot);
    }, 20);
}

TEST_F(JourneyTest, F12TwoTextsAndAPictureForwardedIntoTheGroupReachCarolAndBobsContactReachesHer) {
    if (!hasTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    testsupport::ChatService& chat = org.chat();
    const std::string group = demo::kWalkGroupId;
    const auto aliceHome = homeFor(), carolHome = homeFor();
    // Bob's picture, as alice's client keeps a received one.
    const fs::path pictures = aliceHome->dir / ".local/share/Lumoro Phone/msgimage";
    fs::create_directories(pictures);
    const fs::path picture = pictures / "trail.png";
    ASSERT_EQ(testsupport::runCommand("convert -size 320x240 xc:'rgb(200,40,160)' -fill 'rgb(40,160,90)' "
                                      "-draw 'circle 160,120 160,40' '" + picture.string() + "'").status, 0);

    UserScreen carolScreen;
    ASSERT_TRUE(carolScreen.start()) << carolScreen.error();
    AppRun carol(LUMORO_APP_PATH, {}, *carolHome, carolScreen.display());
    ASSERT_NO_FATAL_FAILURE(signInOn(carolScreen, carol, kCarol));
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
    ASSERT_TRUE(alice.waitForLog("getOfflineMessage successful", 30)) << alice.log();

    // Carol writes to alice first, so alice has her conversation.
    const auto carolWindow = mainWindowOn(carolScreen);
    ASSERT_TRUE(carolWindow);
    ASSERT_TRUE(openFromContactsOn(carolScreen, carol, *carolWindow, kAlice.phone)) << carol.log();
    testsupport::runCommand(carolScreen.env() + "xdotool type --delay 30 'carol here'");
    testsupport::runCommand(carolScreen.env() + "xdotool key Return");
    // Carol's words in the walk group reach alice too, perhaps later: look for her text by its words.
    const auto carolsTextStored = [&] {
        const auto texts = storedTextsWith(*aliceHome, kCarol.phone);
        return std::find(texts.begin(), texts.end(), "carol here") != texts.end();
    };
    ASSERT_TRUE(waitFor(carolsTextStored, 30)) << alice.log();
    carolScreen.screenshot(shots() + "/journey-f12-carol-wrote.png");

    // Bob's two texts and his picture, the newest in alice's list.
    const int64_t start = 1765000000000;
    ASSERT_TRUE(chat.push(kAlice.phone, pushedText(kBob.phone, kAlice.phone, "the path is dry", "bob-dry", start)));
    ASSERT_TRUE(chat.push(kAlice.phone, pushedText(kBob.phone, kAlice.phone, "see the trail", "bob-trail", start + 60000)));
    ASSERT_TRUE(chat.push(kAlice.phone, pushedFromBob(fileMessage(2, "", picture.filename().string()), "bob-pic",
                                                      start + 120000)));
    ASSERT_TRUE(waitFor([&] {
        return storeQuery(*aliceHome, "select count(*) from MessagesTab where Partner_Contact = '" + kBob.phone + "'") == "3";
    }, 30)) << alice.log();
    ASSERT_TRUE(openConversation(alice, window, kBob.phone)) << alice.log();

    // The three picked by their time stamps; the composer's Forward button; the group's row.
    ASSERT_NO_FATAL_FAILURE(pickAllAndAskToForward(alice, window, 3, "journey-f12-bobs-three.png"));
    shoot("journey-f12-forward-panel.png");
    const auto groupRow = loggedRowOf(alice.log(), group);
    ASSERT_TRUE(groupRow) << alice.log();
    clickInWindow(window, kFirstConversationRow.first, kFirstConversationRow.second + *groupRow * kConversationRowHeight);
    ASSERT_TRUE(alice.waitForLog("3 picked service messages forwarded", 20)) << alice.log();

    // Carol has the two texts and the picture in the group, the picture's bytes whole.
    EXPECT_TRUE(waitFor([&] {
        return storedTextsWhere(*carolHome, "Message_Type = 0 and Local_UUID = '" + group + "' and Partner_Contact = '" +
                                                kAlice.phone + "'") == std::vector<std::string>{"the path is dry", "see the trail"};
    }, 30)) << storeQuery(*carolHome, "select ID, Local_UUID, Partner_Contact, Message_Type from MessagesTab");
    EXPECT_TRUE(waitFor([&] {
        return storeQuery(*carolHome, "select count(*) from MessagesTab where Message_Type = 2 and Local_UUID = '" +
                                          group + "'") == "1";
    }, 30)) << carol.log();
    // The picture goes as the JPEG alice's client makes of it and keeps under the name it sends.
    EXPECT_TRUE(waitFor([&] {
        for (const fs::path& kept : keptPictures(*carolHome))
            for (const fs::path& own : keptPictures(*aliceHome))
                if (own.filename() == kept.filename() && own.filename().string().rfind("imagemsg_", 0) == 0 &&
                    sha256Of(kept) == sha256Of(own))
                    return true;
        return false;
    }, 30)) << "no picture at carol's side with the bytes alice sent\n" << carol.log();
    ASSERT_TRUE(openConversationOn(carolScreen, carol, *carolWindow, group)) << carol.log();
    EXPECT_TRUE(settledShot(carolScreen, "journey-f12-carol-group.png"));

    // Bob's page from his avatar in his conversation; Share Contact; carol's row.
    ASSERT_TRUE(openConversation(alice, window, kBob.phone)) << alice.log();
    const std::string asked = "is asked for from a message row";
    const size_t askedBefore = occurrences(alice.log(), asked);
    bool found = false;
    for (int y = window[3] - kBarHeight - 12; y > 160 && !found; y -= 6) {
        clickInWindow(window, kAvatarX, y);
        found = waitFor([&] { return occurrences(alice.log(), asked) > askedBefore; }, 0.5);
    }
    ASSERT_TRUE(found) << "no page asked for from bob's avatar\n" << alice.log();
    const std::string log = alice.log();
    const std::regex askedFor("the page of user ([0-9]+) is asked for from a message row");
    std::string user;
    for (std::sregex_iterator it(log.begin(), log.end(), askedFor), end; it != end; ++it) user = (*it)[1].str();
    ASSERT_FALSE(user.empty()) << log;
    ASSERT_TRUE(alice.waitForLog("the page of user " + user + " is shown", 20)) << alice.log();
    constexpr int kShareRowX = 550, kShareRowY = 277;
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(window, kShareRowX, kShareRowY);
        return alice.waitForLog("the share panel is shown for user " + user, 2);
    }, 20)) << alice.log();
    shoot("journey-f12-share-panel.png");
    const auto carolsRow = loggedRowOf(alice.log(), "Carol Cook");
    ASSERT_TRUE(carolsRow) << alice.log();
    clickInWindow(window, kFirstConversationRow.first, kFirstConversationRow.second + *carolsRow * kConversationRowHeight);
    ASSERT_TRUE(alice.waitForLog("the contact card of user " + user + " is sent", 20)) << alice.log();
    EXPECT_TRUE(waitFor([&] {
        const auto texts = storedTextsWith(*carolHome, kAlice.phone);
        return !texts.empty() && texts.back() == "Bob Builder\n7881000002";
    }, 30)) << carol.log();
    ASSERT_TRUE(openConversationOn(carolScreen, carol, *carolWindow, kAlice.phone)) << carol.log();
    EXPECT_TRUE(settledShot(carolScreen, "journey-f12-carol-card.png"));
    EXPECT_EQ(carol.stop(SIGTERM), 0) << carol.log();
    EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
