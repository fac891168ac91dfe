// Received documents and photos in the built program, signed in as alice
// through kamailio and the test service, on a session bus of its own that
// dbus-monitor records: the document cell's "show in folder" link asks the
// file manager once with the file's URI in "msgfile", and a photo dragged
// out of the list and dropped back onto the conversation brings up no drop
// overlay (the application's own photo pasteboard, named in the log with
// the kinds the drag carried).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "LinkLines.h"
#include "ProcessFixture.h"
#include "PushedFiles.h"
#include "ScreenPixels.h"
#include "store/lumMessage.h"
#include "testsupport/ChatService.h"
#include "testsupport/Kamailio.h"
#include "testsupport/SessionBusMonitor.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The message list's part of the window: right of the left pane, between
// the conversation's title and the composer.
std::array<int, 4> listPart(const std::array<int, 4>& window) {
    return {window[0] + 300, window[1] + 100, window[2] - 310, window[3] - 170};
}

TEST_F(ProcessTest, AReceivedDocumentShowsInTheFileManagerAndADraggedPhotoDroppedBackBringsNoOverlay) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3") || !hasTool("convert") ||
        !testsupport::SessionBusMonitor::available())
        GTEST_SKIP() << "kamailio, sqlite3, ImageMagick, dbus-run-session or dbus-monitor is not installed";
    testsupport::SessionBusMonitor bus;
    ASSERT_TRUE(bus.start()) << bus.error();
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    Home home;
    const fs::path app = home.dir / ".local/share/Lumoro Phone";
    fs::create_directories(app / "msgimage");
    fs::create_directories(app / "msgfile");
    ASSERT_EQ(std::system(("convert -size 400x300 xc:magenta '" + (app / "msgimage/p.png").string() + "'").c_str()), 0);
    std::ofstream(app / "msgfile/plan.pdf", std::ios::binary) << "%PDF-1.4\n%%EOF\n";
    useOrganisation(home, *org.organisation);
    AppRun run(LUMORO_APP_PATH, {}, home, x.display(), {}, {"DBUS_SESSION_BUS_ADDRESS=" + bus.address()});
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, run));

    ASSERT_TRUE(chat.push("7881000001", pushedFromBob(fileMessage(2, "", "p.png"), "bob-photo", 1765000001000)));
    ASSERT_TRUE(waitFor([&] { return storeQuery(home, "select count(*) from MessagesTab where Message_Type = 2") == "1"; }, 30))
        << run.log();
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, run, window));
    // The document arrives last, at the bottom of the open list.
    ASSERT_TRUE(chat.push("7881000001", pushedFromBob(fileMessage(3, "E-FILE-SIZE:0.02KB E-FILE-PATH:plan.pdf", "plan.pdf"),
                                                      "bob-plan", 1900000000000)));

    // The same place on two shots in a row: the row has stopped sliding in.
    LinkLine links, previous;
    ASSERT_TRUE(waitFor([&] {
        auto screen = shoot("process-document-cell.png");
        if (!screen) return false;
        previous = links;
        links = lowestLinkLine(*screen, window);
        return links.lastGroupLeft > 0 && links.right - links.lastGroupLeft > 20 && links.y == previous.y &&
               links.lastGroupLeft == previous.lastGroupLeft;
    }, 20)) << run.log();
    clickAt((links.lastGroupLeft + links.right) / 2, links.y);
    ASSERT_TRUE(waitFor([&] { return !bus.methodCalls("ShowItems").empty(); }, 15))
        << "clicked at " << (links.lastGroupLeft + links.right) / 2 << "," << links.y << "\n" << run.log();
    const auto calls = bus.methodCalls("ShowItems");
    ASSERT_EQ(calls.size(), 1u);
    const auto strings = testsupport::SessionBusMonitor::strings(calls[0]);
    ASSERT_FALSE(strings.empty());
    EXPECT_NE(strings[0].find("file://"), std::string::npos) << strings[0];
    EXPECT_NE(strings[0].find("/Lumoro%20Phone/msgfile/plan.pdf"), std::string::npos) << strings[0];

    // The photo, dragged out of its cell and dropped back onto the list.
    ColourArea photo;
    ASSERT_TRUE(waitFor([&] {
        auto screen = shoot("process-photo-cell.png");
        if (!screen) return false;
        photo = areaOf(*screen, listPart(window), nearMagenta);
        return photo.count > 1000;
    }, 20)) << run.log();
    const int fromX = (photo.minX + photo.maxX) / 2, fromY = (photo.minY + photo.maxY) / 2;
    xdotool("mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) + " mousedown 1");
    for (int step = 1; step <= 6; ++step)
        xdotool("mousemove " + std::to_string(fromX + 8 * step) + " " + std::to_string(fromY + 6 * step) + " sleep 0.05");
    ASSERT_TRUE(run.waitForLog("a photo dragged out of the list", 15)) << run.log();
    shoot("process-photo-drag.png");
    xdotool("mouseup 1");
    EXPECT_NE(run.log().find("NSFilenamesPboardType, NSTIFFPboardType, NSStringPboardType"), std::string::npos)
        << run.log();
    // Nothing of the overlay's white panels with their grey borders over the list.
    auto after = shoot("process-photo-dropped-back.png");
    ASSERT_TRUE(after);
    EXPECT_GT(areaOf(*after, listPart(window), nearMagenta).count, 1000);
    EXPECT_EQ(run.log().find("sendDraggedFiles"), std::string::npos);
    EXPECT_EQ(quitWithCtrlQ(run), 0) << run.log();
}

}  // namespace
}  // namespace apptest
