// The account tab's rows in the built program, under its own X server,
// signed in as alice through kamailio and the test service: "Chat settings"
// and "Security settings" open the settings window on their page, and
// "Upload files" sends the files chosen in the open dialog to the personal
// document store, one alert per reply.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The rows, 42 points apart, in points from the main window's top left
// ("Document", the eighth, is at 585); the window is made taller so the
// last row shows above the tab strip.
constexpr int kRowX = 120;
constexpr int kDocumentRowY = 585;
constexpr int kUploadRowY = kDocumentRowY + 42;
constexpr int kChatSettingsRowY = kDocumentRowY + 3 * 42;
constexpr int kSecuritySettingsRowY = kDocumentRowY + 4 * 42;
constexpr int kTallWindowHeight = 860;
// The settings window's height on each page: its view and the 80 of the bar.
constexpr int kChatPageHeight = 580 + 80;
constexpr int kSecurityPageHeight = 250 + 80;

class ProcessAccountRowsTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        if (IsSkipped()) return;
        // Room for a main window tall enough to show every row.
        x.stop();
        ASSERT_TRUE(x.start(1280, 1000)) << x.error();
    }

    // Signs in, makes the main window tall and opens the account tab.
    void openAccountTab(AliceOrganisation& org, AppRun& app) {
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
        const auto first = windowGeometry();
        ASSERT_TRUE(first);
        xdotool("search --name '^Lumoro Phone$' windowsize " + std::to_string((*first)[2]) + " " +
                std::to_string(kTallWindowHeight));
        ASSERT_TRUE(waitFor([&] {
            const auto now = windowGeometry();
            return now && (*now)[3] == kTallWindowHeight;
        }, 15));
        main = *windowGeometry();
        clickAt(main[0] + kAccountTabX, main[1] + main[3] - kTabStripFromBottom);
        ASSERT_TRUE(app.waitForLog("account settings shown")) << app.log();
    }
    void clickRow(int y) {
        xdotool("search --name '^Lumoro Phone$' windowactivate --sync");
        clickAt(main[0] + kRowX, main[1] + y);
    }
    // The open dialog holds the keyboard: the folder is typed, then the files' names.
    void chooseInOpenDialog(AppRun& app, const fs::path& folder, const std::string& names) {
        ASSERT_TRUE(app.waitForLog("open panel shown")) << app.log();
        ASSERT_TRUE(waitFor([&] {
            return testsupport::runCommand(x.env() + "xdotool getwindowfocus getwindowname 2>/dev/null").output ==
                   "Open\n";
        }, 20)) << "the open dialog never took the keyboard";
        xdotool("type --delay 20 '" + folder.string() + "/'");
        xdotool("key Return");
        xdotool("type --delay 20 '" + names + "'");
        xdotool("key Return");
        ASSERT_TRUE(waitFor([&] { return windowGeometries("^Open$").empty(); }, 20)) << app.log();
    }

    static size_t occurrences(const std::string& text, const std::string& fragment) {
        size_t count = 0;
        for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++count;
        return count;
    }
    // Answers the upload alerts with Return, one after the other, until `total` have been answered.
    void answerUploadAlerts(AppRun& app, size_t total) {
        for (size_t answered = occurrences(app.log(), "upload alert answered"); answered < total; ++answered) {
            ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "upload alert: ") > answered; }, 20)) << app.log();
            xdotool("key Return");
            ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "upload alert answered") > answered; }, 20))
                << app.log();
        }
    }

    std::array<int, 4> main{};
};

}  // namespace

TEST_F(ProcessAccountRowsTest, ChatAndSecuritySettingsRowsOpenTheSettingsWindowOnTheirPage) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(openAccountTab(org, app));
    shoot("process-account-rows-tab.png");

    clickRow(kChatSettingsRowY);
    ASSERT_TRUE(app.waitForLog("settings window asked for with action 0")) << app.log();
    ASSERT_TRUE(waitFor([&] {
        const auto shown = windowGeometries("^Preferences$");
        return !shown.empty() && shown.front()[3] == kChatPageHeight;
    }, 20)) << app.log();
    shoot("process-account-rows-chat-settings.png");
    // Out of the way of the rows.
    xdotool("search --name '^Preferences$' windowmove 700 0");

    clickRow(kSecuritySettingsRowY);
    ASSERT_TRUE(app.waitForLog("settings window asked for with action 1")) << app.log();
    ASSERT_TRUE(waitFor([&] {
        const auto shown = windowGeometries("^Preferences$");
        return shown.size() == 1 && shown.front()[3] == kSecurityPageHeight;
    }, 20)) << app.log();
    shoot("process-account-rows-security-settings.png");
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(ProcessAccountRowsTest, UploadFilesSendsEachChosenFileToThePersonalStoreAndSaysHowItWent) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    const fs::path files = home.dir / "upload";
    fs::create_directories(files);
    std::ofstream(files / "notes.txt") << "the minutes of the meeting\n";
    std::ofstream(files / "table.csv") << "a,b\n1,2\n";
    std::ofstream(files / "empty.txt");
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(openAccountTab(org, app));

    clickRow(kUploadRowY);
    ASSERT_TRUE(app.waitForLog("uploadFileButton")) << app.log();
    ASSERT_NO_FATAL_FAILURE(chooseInOpenDialog(app, files, "\"notes.txt\" \"table.csv\""));
    ASSERT_TRUE(waitFor([&] {
        return org.organisation->personalFile("7881000001", "notes.txt") &&
               org.organisation->personalFile("7881000001", "table.csv");
    }, 20)) << app.log();
    EXPECT_EQ(org.organisation->personalFile("7881000001", "notes.txt")->content, "the minutes of the meeting\n");
    EXPECT_EQ(org.organisation->personalFile("7881000001", "table.csv")->content, "a,b\n1,2\n");
    for (const auto& request : org.service.requestsTo("POST", "/new/rest/app/token/user/uploadFiles")) {
        EXPECT_EQ(request.field("folder").value_or(""), "user");
        EXPECT_EQ(request.field("desc").value_or(""), "personal");
    }
    // One alert per reply, the second once the first is answered.
    ASSERT_TRUE(app.waitForLog("upload alert: The file was uploaded.")) << app.log();
    shoot("process-account-rows-upload-successful.png");
    ASSERT_NO_FATAL_FAILURE(answerUploadAlerts(app, 2));
    EXPECT_EQ(occurrences(app.log(), "upload alert: The file was uploaded."), 2u) << app.log();

    // The store refuses, and an empty file is not sent at all.
    org.organisation->refusePersonalUploads(true);
    const size_t sentBefore = org.service.requestsTo("POST", "/new/rest/app/token/user/uploadFiles").size();
    clickRow(kUploadRowY);
    ASSERT_NO_FATAL_FAILURE(chooseInOpenDialog(app, files, "\"notes.txt\" \"empty.txt\""));
    ASSERT_TRUE(app.waitForLog("not uploading " + (files / "empty.txt").string())) << app.log();
    ASSERT_TRUE(app.waitForLog("the document store refuses the file")) << app.log();
    ASSERT_TRUE(app.waitForLog("upload alert: ")) << app.log();
    shoot("process-account-rows-upload-empty.png");
    ASSERT_NO_FATAL_FAILURE(answerUploadAlerts(app, 3));
    ASSERT_TRUE(app.waitForLog("upload alert: The file could not be uploaded.")) << app.log();
    shoot("process-account-rows-upload-fail.png");
    ASSERT_NO_FATAL_FAILURE(answerUploadAlerts(app, 4));
    EXPECT_EQ(org.service.requestsTo("POST", "/new/rest/app/token/user/uploadFiles").size(), sentBefore + 1)
        << "the empty file stays here";
    EXPECT_EQ(app.stop(), 0);
}

}  // namespace apptest
