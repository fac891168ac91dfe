// Photo messages in the built program: a received photo shows the file it
// names in alice's "msgimage" folder at its list size, and a name that
// reaches out of that folder shows the fallback picture, never the file.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "ScreenPixels.h"
#include "store/lumMessage.h"
#include "testsupport/ChatService.h"
#include "testsupport/Kamailio.h"
#include "testsupport/TestEnvironment.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// A photo from bob as the chat service pushes it.
std::string pushedPhoto(const std::string& fileName, const std::string& localId, int64_t createTime) {
    lumoro::lumMessage photo = lumoro::lumMessage::initImageMessageWithContent(fileName, "");
    photo.mCreateTime = createTime;
    plat::Value frame = plat::readJson(photo.encodeToString().value()).value();
    frame["message"]["fromuserid"] = "7881000002";
    frame["message"]["touserid"] = "7881000001";
    frame["message"]["type"] = "friend";
    frame["message"]["local_msg_id"] = localId;
    frame["im_type"] = 0;
    return plat::writeJson(frame);
}

bool nearGreen(double r, double g, double b) { return g > 100 && r < 90 && b < 90 && g > r + 60; }

TEST_F(ProcessTest, AReceivedPhotoShowsItsOwnFolderFileAndANameReachingOutShowsTheFallback) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3") || !hasTool("convert"))
        GTEST_SKIP() << "kamailio, sqlite3 or ImageMagick is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    Home home;
    const fs::path app = home.dir / ".local/share/Lumoro Phone";
    fs::create_directories(app / "msgimage");
    fs::create_directories(app / "msgfile");
    for (const auto& [file, colour] : {std::pair{app / "msgimage/p.jpg", "magenta"}, {app / "msgfile/g.jpg", "lime"}})
        ASSERT_EQ(std::system(("convert -size 1000x500 xc:" + std::string(colour) + " '" + file.string() + "'").c_str()), 0);
    useOrganisation(home, *org.organisation);
    AppRun run(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, run));

    ASSERT_TRUE(chat.push("7881000001", pushedPhoto("p.jpg", "bob-p", 1765000001000)));
    ASSERT_TRUE(chat.push("7881000001", pushedPhoto("../msgfile/g.jpg", "bob-g", 1765000002000)));
    ASSERT_TRUE(waitFor([&] { return storeQuery(home, "select count(*) from MessagesTab where Message_Type = 2") == "2"; }, 30))
        << run.log();
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, run, window));

    // The fallback picture (bg_login.jpg, 800 x 500) stands in for the name
    // that leaves the folder, at its own list size.
    EXPECT_TRUE(run.waitForLog("the fallback picture stands in at 250x157", 20)) << run.log();
    EXPECT_NE(run.log().find("which is not a bare file name"), std::string::npos);
    ColourArea magenta, green;
    ASSERT_TRUE(waitFor([&] {
        auto screen = shoot("process-photo-items.png");
        if (!screen) return false;
        magenta = areaOf(*screen, window, nearMagenta);
        green = areaOf(*screen, window, nearGreen);
        // Rows slide in as they arrive: a shot taken while they move holds
        // the block twice or in part, so the list counts once it settled.
        return std::abs(magenta.width() - 250) <= 1 && std::abs(magenta.height() - 125) <= 1;
    }, 20)) << "magenta " << magenta.width() << "x" << magenta.height() << "\n" << run.log();
    // One block of 250 x 125 points, filled, and nothing of the other folder's file.
    EXPECT_NEAR(magenta.width(), 250, 1);
    EXPECT_NEAR(magenta.height(), 125, 1);
    EXPECT_GE(magenta.count, 248 * 123);
    EXPECT_EQ(green.count, 0);
    // The file the second message named is still where it was, untouched.
    EXPECT_TRUE(fs::exists(app / "msgfile/g.jpg"));
    EXPECT_EQ(quitWithCtrlQ(run), 0) << run.log();
}

}  // namespace
}  // namespace apptest
