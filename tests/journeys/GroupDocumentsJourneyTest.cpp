// Whatever kind of message goes into the demo's "Walk Group", it stays one
// conversation with one history on every side: alice sends a document into
// the group from the composer's attach button, then forwards four messages
// of bob's of mixed kinds (a picture, a text, a PDF, a .txt), picked in his
// conversation, into the group. Her list shows the group once, her store
// keeps every row of it under the group, and bob and carol have them all in
// their group, the forwarded ones in the order of bob's conversation; so
// again after alice's client starts again.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "PushedFiles.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

// How often the conversations list's last logged rows name the conversation.
size_t listedRowsOf(const std::string& log, const std::string& id) {
    const std::string marker = "dialog list shows ";
    const size_t at = log.rfind(marker);
    if (at == std::string::npos) return 0;
    return occurrences(log.substr(at, log.find('\n', at) - at), id);
}

// A document message's text for that file: its size in kilobytes and its name.
std::string documentText(const fs::path& file) {
    char size[32];
    std::snprintf(size, sizeof size, "%.2fKB", double(fs::file_size(file)) / 1e3);
    return "E-FILE-SIZE:" + std::string(size) + " E-FILE-PATH:" + file.filename().string();
}

// The kinds and texts of the group's rows of one sender in a member's
// store, in their order ("<type>:<text>").
std::vector<std::string> groupRowsFrom(const Home& home, const std::string& group, const std::string& sender) {
    std::vector<std::string> rows;
    const std::string where = "Local_UUID = '" + group + "' and Partner_Contact = '" + sender + "'";
    const std::vector<std::string> texts = storedTextsWhere(home, where);
    std::istringstream types(storeQuery(home, "select Message_Type from MessagesTab where " + where + " order by ID"));
    size_t index = 0;
    for (std::string type; std::getline(types, type); ++index)
        rows.push_back(type + ":" + (index < texts.size() ? texts[index] : std::string("?")));
    return rows;
}

TEST_F(JourneyTest, DocumentsAndForwardedMessagesOfMixedKindsStayInTheGroupsOneConversationOnEverySide) {
    if (!hasTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    testsupport::ChatService& chat = org.chat();
    const std::string group = demo::kWalkGroupId;
    const auto aliceHome = homeFor(), bobHome = homeFor(), carolHome = homeFor();
    // Bob's picture, as alice's client keeps a received one; the document she sends herself.
    const fs::path pictures = aliceHome->dir / ".local/share/Lumoro Phone/msgimage";
    fs::create_directories(pictures);
    const fs::path picture = pictures / "ridge.png";
    ASSERT_EQ(testsupport::runCommand("convert -size 320x240 xc:'rgb(40,90,200)' '" + picture.string() + "'").status, 0);
    const fs::path own = aliceHome->dir / "group-plan.txt";
    std::ofstream(own) << "Saturday: the ridge walk, nine o'clock at the old gate.\n";

    UserScreen bobScreen, carolScreen;
    ASSERT_TRUE(bobScreen.start()) << bobScreen.error();
    ASSERT_TRUE(carolScreen.start()) << carolScreen.error();
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, bobScreen.display());
    AppRun carol(LUMORO_APP_PATH, {}, *carolHome, carolScreen.display());
    ASSERT_NO_FATAL_FAILURE(signInOn(bobScreen, bob, kBob));
    ASSERT_NO_FATAL_FAILURE(signInOn(carolScreen, carol, kCarol));
    auto alice = std::make_unique<AppRun>(LUMORO_APP_PATH, std::vector<std::string>{}, *aliceHome, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInWithDirectory(*alice, kAlice, window));
    ASSERT_TRUE(alice->waitForLog("getOfflineMessage successful", 30)) << alice->log();

    // Bob's four, oldest first: the picture, a text, a PDF, a .txt.
    const std::string pdf = "%PDF-1.4\n" + std::string(30000, 'p') + "\n%%EOF\n";
    const std::string notes = "Bring water and the blue map.\n";
    ASSERT_TRUE(storeSealedDocument(*org.organisation, "file_ridge.pdf", kBob.phone, pdf));
    ASSERT_TRUE(storeSealedDocument(*org.organisation, "file_kit.txt", kBob.phone, notes));
    const int64_t start = 1765000000000;
    ASSERT_TRUE(chat.push(kAlice.phone, pushedFromBob(fileMessage(2, "", picture.filename().string()), "bob-ridge",
                                                      start)));
    ASSERT_TRUE(chat.push(kAlice.phone, pushedText(kBob.phone, kAlice.phone, "the ridge is dry", "bob-dry",
                                                   start + 60000)));
    ASSERT_TRUE(chat.push(kAlice.phone, pushedFromBob(fileMessage(3, "E-FILE-SIZE:30.02KB E-FILE-PATH:ridge.pdf",
                                                                  "file_ridge.pdf"), "bob-pdf", start + 120000)));
    ASSERT_TRUE(chat.push(kAlice.phone, pushedFromBob(fileMessage(3, "E-FILE-SIZE:0.03KB E-FILE-PATH:kit.txt",
                                                                  "file_kit.txt"), "bob-txt", start + 180000)));
    ASSERT_TRUE(waitFor([&] { return occurrences(alice->log(), "is saved as ") >= 2; }, 30)) << alice->log();
    ASSERT_TRUE(waitFor([&] {
        return storeQuery(*aliceHome, "select count(*) from MessagesTab where Partner_Contact = '" + kBob.phone + "'") == "4";
    }, 30)) << alice->log();

    // Her own document into the group, from the composer's attach button.
    ASSERT_TRUE(openConversation(*alice, window, group)) << alice->log();
    ASSERT_NO_FATAL_FAILURE(attachThroughTheChooser(*alice, window, own));
    const std::string ownText = documentText(own);
    ASSERT_TRUE(waitFor([&] { return groupRowsFrom(*carolHome, group, kAlice.phone) == std::vector<std::string>{"3:" + ownText}; },
                        60)) << storeQuery(*carolHome, "select ID, Local_UUID, Partner_Contact, Message_Type from MessagesTab")
                             << alice->log();
    EXPECT_TRUE(waitFor([&] { return listedRowsOf(alice->log(), group) == 1; }, 20)) << alice->log();
    shoot("journey-group-document.png");

    // Bob's four picked by their time stamps in his conversation, forwarded to the group's row.
    ASSERT_TRUE(openConversation(*alice, window, kBob.phone)) << alice->log();
    ASSERT_NO_FATAL_FAILURE(pickAllAndAskToForward(*alice, window, 4, "journey-group-bobs-four.png"));
    const auto groupRow = loggedRowOf(alice->log(), group);
    ASSERT_TRUE(groupRow) << alice->log();
    clickInWindow(window, kFirstConversationRow.first, kFirstConversationRow.second + *groupRow * kConversationRowHeight);
    ASSERT_TRUE(alice->waitForLog("4 picked service messages forwarded", 20)) << alice->log();

    // Every side: the group's one history, the forwarded ones in bob's order.
    auto rowsAt = [&](const Home& home) { return groupRowsFrom(home, group, kAlice.phone); };
    auto kinds = [](const std::vector<std::string>& rows) {
        std::vector<std::string> made;
        for (const std::string& row : rows) made.push_back(row.substr(0, row.find(':')));
        return made;
    };
    const std::vector<std::string> expectedKinds{"3", "2", "0", "3", "3"};
    for (const Home* member : {carolHome.get(), bobHome.get()}) {
        EXPECT_TRUE(waitFor([&] { return kinds(rowsAt(*member)) == expectedKinds; }, 60))
            << storeQuery(*member, "select ID, Local_UUID, Partner_Contact, Message_Type from MessagesTab");
        const std::vector<std::string> rows = rowsAt(*member);
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[0], "3:" + ownText);
        EXPECT_EQ(rows[2], "0:the ridge is dry");
        EXPECT_EQ(rows[3], "3:" + documentText(aliceHome->dir / "Downloads/ridge.pdf"));
        EXPECT_EQ(rows[4], "3:" + documentText(aliceHome->dir / "Downloads/kit.txt"));
    }
    // Alice keeps no row with the group's id outside the group's own conversation.
    auto strays = [&] {
        return storeQuery(*aliceHome, "select count(*) from MessagesTab where Remote_UUID = '" + group +
                                          "' and Local_UUID != '" + group + "'");
    };
    EXPECT_EQ(strays(), "0") << storeQuery(*aliceHome, "select ID, Local_UUID, Remote_UUID, Message_Type from MessagesTab");
    EXPECT_TRUE(waitFor([&] { return listedRowsOf(alice->log(), group) == 1; }, 20)) << alice->log();
    ASSERT_TRUE(openConversation(*alice, window, group)) << alice->log();
    EXPECT_TRUE(shootSettled("journey-group-forwarded.png"));
    EXPECT_TRUE(carolScreen.screenshot(shots() + "/journey-group-forwarded-carol.png"));

    // Her client again: still one row for the group, its history whole.
    EXPECT_EQ(quitWithCtrlQ(*alice), 0) << alice->log();
    alice = std::make_unique<AppRun>(LUMORO_APP_PATH, std::vector<std::string>{}, *aliceHome, x.display());
    ASSERT_TRUE(alice->waitForLog("the dialog row of group " + group + " is named \"Walk Group\"", 60)) << alice->log();
    EXPECT_TRUE(waitFor([&] { return listedRowsOf(alice->log(), group) == 1; }, 20)) << alice->log();
    EXPECT_EQ(strays(), "0");
    ASSERT_TRUE(openConversation(*alice, window, group)) << alice->log();
    EXPECT_TRUE(shootSettled("journey-group-forwarded-again.png"));
    EXPECT_EQ(quitWithCtrlQ(*alice), 0) << alice->log();
    EXPECT_EQ(carol.stop(SIGTERM), 0) << carol.log();
    EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
}

}  // namespace
}  // namespace apptest
