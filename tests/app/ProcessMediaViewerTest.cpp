// The program's own media viewer, signed in as alice: a click on bob's photo
// opens the viewer window on it (not the desktop's program), the Right key
// goes to his document, the viewer's Delete removes the document's message
// from the store, and its Forward opens the forward panel for the photo.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "OpenerRecorder.h"
#include "ProcessFixture.h"
#include "PushedFiles.h"
#include "ScreenPixels.h"
#include "store/lumMessage.h"
#include "testsupport/ChatService.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

// The shown windows whose top left corner is within a few pixels of (x, y).
std::vector<std::array<int, 4>> windowGeometriesAt(const testsupport::Xvfb& x, int left, int top) {
    std::vector<std::array<int, 4>> found;
    for (const std::string& id : shownWindowIds(x, "--class '.'")) {
        const auto g = testsupport::windowGeometryOf(x.display(), id);
        if (g && std::abs((*g)[0] - left) <= 4 && std::abs((*g)[1] - top) <= 4) found.push_back(*g);
    }
    return found;
}

TEST_F(ProcessTest, APhotoOpensTheOwnViewerWhoseNextDeleteAndForwardWork) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3") || !hasTool("convert"))
        GTEST_SKIP() << "kamailio, sqlite3 or ImageMagick is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    Home home;
    const fs::path files = home.dir / ".local/share/Lumoro Phone";
    fs::create_directories(files / "msgimage");
    fs::create_directories(files / "msgfile");
    ASSERT_EQ(std::system(("convert -size 400x300 xc:magenta '" + (files / "msgimage/p.png").string() + "'").c_str()), 0);
    std::ofstream(files / "msgfile/plan.pdf", std::ios::binary) << "%PDF-1.4\n%%EOF\n";
    // Anything handed to the desktop instead would be recorded here.
    const OpenerRecorder opener(home);
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display(), {}, {opener.pathEntry()});
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    auto sql = [&](const std::string& statement) { return storeQuery(home, statement); };

    ASSERT_TRUE(chat.push("7881000001", pushedFromBob(fileMessage(2, "", "p.png"), "bob-photo", 1765000001000)));
    ASSERT_TRUE(waitFor([&] { return sql("select count(*) from MessagesTab where Message_Type = 2") == "1"; }, 30))
        << app.log();
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, app, window));
    ASSERT_TRUE(chat.push("7881000001", pushedFromBob(fileMessage(3, "E-FILE-SIZE:0.02KB E-FILE-PATH:plan.pdf", "plan.pdf"),
                                                      "bob-plan", 1900000000000)));
    ASSERT_TRUE(waitFor([&] { return sql("select count(*) from MessagesTab where Message_Type = 3") == "1"; }, 30))
        << app.log();
    // Its file is in no file store: with no notification service the program's window says so.
    EXPECT_TRUE(closeAlertWithReturn("Document not saved")) << app.log();

    // A click on the photo opens the viewer on it: the older of the two, so
    // the second of the conversation's list, which runs newest first.
    const std::array<int, 4> list{window[0] + 300, window[1] + 100, window[2] - 310, window[3] - 170};
    const size_t shown = occurrences(app.log(), "the media viewer shows item");
    ASSERT_TRUE(waitFor([&] {
        const auto screen = shoot("process-viewer-list.png");
        if (!screen) return false;
        const ColourArea photo = areaOf(*screen, list, nearMagenta);
        if (photo.count < 1000) return false;
        clickAt((photo.minX + photo.maxX) / 2, (photo.minY + photo.maxY) / 2);
        return waitFor([&] { return occurrences(app.log(), "the media viewer shows item") > shown; }, 3);
    }, 30)) << app.log();
    EXPECT_NE(app.log().find("the media viewer shows item 2 of 2"), std::string::npos) << app.log();
    std::optional<std::array<int, 4>> viewer;
    ASSERT_TRUE(waitFor([&] { return (viewer = windowGeometry("^Photo$")).has_value(); }, 20)) << app.log();
    shoot("process-viewer-photo.png");

    // The viewer's context menu, at the middle of its picture: shown once a
    // window stands at the pointer.
    auto openMenu = [&](const std::array<int, 4>& panel) {
        const int px = panel[0] + panel[2] / 2, py = panel[1] + panel[3] / 2;
        return waitFor([&] {
            xdotool("mousemove " + std::to_string(px) + " " + std::to_string(py) + " click 3");
            return waitFor([&] {
                for (const auto& g : windowGeometriesAt(x, px, py))
                    if (g[2] < panel[2] && g[3] > 40) return true;
                return false;
            }, 3);
        }, 20);
    };

    // Right: the next item, wrapping round to bob's document (its window has no title of its own).
    xdotool("key Right");
    ASSERT_TRUE(waitFor([&] { return windowGeometry("^Preview$").has_value(); }, 20)) << app.log();
    shoot("process-viewer-document.png");

    // Delete, the context menu's last entry, takes the document's message.
    const std::string documentRow = sql("select ID from MessagesTab where Message_Type = 3");
    ASSERT_TRUE(openMenu(*viewer));
    xdotool("key Up Return");
    ASSERT_TRUE(app.waitForLog("the viewer's item was deleted", 20)) << app.log();
    EXPECT_TRUE(waitFor([&] { return sql("select count(*) from MessagesTab where ID = " + documentRow) == "0"; }, 20))
        << sql("select ID, Message_Type from MessagesTab") << "\n" << app.log();
    EXPECT_EQ(sql("select count(*) from MessagesTab where Message_Type = 2"), "1");

    // Forward, the entry above it, opens the forward panel for the photo and closes the viewer.
    ASSERT_TRUE(waitFor([&] { return windowGeometry("^Photo$").has_value(); }, 20)) << app.log();
    ASSERT_TRUE(openMenu(*viewer));
    xdotool("key Up Up");
    shoot("process-viewer-menu.png");  // the entry picked
    xdotool("key Return");
    ASSERT_TRUE(app.waitForLog("the viewer's item goes to the forward panel", 20)) << app.log();
    shoot("process-viewer-forward.png");
    EXPECT_EQ(opener.opened(), "") << "nothing went to the desktop's program";
    clickInWindow(window, kFirstConversationRow.first, kFirstConversationRow.second);
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

// View > Show Media with a conversation open and no viewer opened yet:
// the viewer shows the conversation's media.
TEST_F(ProcessTest, ShowMediaOfTheViewMenuOpensTheOpenConversationsMedia) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3") || !hasTool("convert"))
        GTEST_SKIP() << "kamailio, sqlite3 or ImageMagick is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    Home home;
    const fs::path files = home.dir / ".local/share/Lumoro Phone";
    fs::create_directories(files / "msgimage");
    ASSERT_EQ(std::system(("convert -size 400x300 xc:magenta '" + (files / "msgimage/p.png").string() + "'").c_str()), 0);
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_TRUE(chat.push("7881000001", pushedFromBob(fileMessage(2, "", "p.png"), "bob-photo", 1765000001000)));
    ASSERT_TRUE(waitFor([&] { return storeQuery(home, "select count(*) from MessagesTab where Message_Type = 2") == "1"; },
                        30))
        << app.log();
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, app, window));

    // The menu bar's "View", then its second entry.
    constexpr int kViewMenuX = 159, kViewMenuY = 9;
    ASSERT_TRUE(waitFor([&] {
        clickInWindow(window, kViewMenuX, kViewMenuY);
        xdotool("key Down Down Return");
        return app.waitForLog("the media viewer shows the conversation's 1 media", 3);
    }, 20)) << app.log();
    shoot("process-show-media.png");
    ASSERT_TRUE(waitFor([&] { return windowGeometry("^Photo$").has_value(); }, 20))
        << testsupport::runCommand(x.env() + "xdotool search --onlyvisible --name . getwindowname %@ 2>&1").output;
    xdotool("key Escape");
    clickInWindow(window, kFirstConversationRow.first, kFirstConversationRow.second);
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
