// The account tab's rows in the built program, under its own X server,
// signed in as alice through kamailio and the test service: "Chat settings"
// and "Security settings" open the settings window on their page (whose
// "Clear all the cache" empties the picture cache folder), and
// "Upload files" sends the files chosen in the open dialog to the personal
// document store, one alert per reply; "Second SIP accounts" lists, adds,
// changes and deletes the secondary accounts, which register at the next
// sign-in at the server they name, and one whose server does not answer says
// so in its row; and the photo picker takes a still from the test's virtual
// camera, which goes to the file store as the head image.

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Baresip.h"
#include "testsupport/FreePorts.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The rows, 42 points apart, in points from the main window's top left
// ("Document", the eighth, is at 585); the window is made taller so the
// last row shows above the tab strip.
constexpr int kRowX = 120;
constexpr int kDocumentRowY = 585;
constexpr int kUploadRowY = kDocumentRowY + 42;
constexpr int kDoubleAccountsRowY = kDocumentRowY - 42;
constexpr int kPhotoRowY = kDocumentRowY - 6 * 42;
// In the picture picker, from its top left: the camera source (the fifth
// entry) and the Done button in the bottom right corner.
constexpr int kPickerEntryX = 48, kCameraEntryY = 18 + 28 * 4;
constexpr int kDoneFromRight = 46, kDoneFromBottom = 22;
constexpr int kChatSettingsRowY = kDocumentRowY + 3 * 42;
constexpr int kSecuritySettingsRowY = kDocumentRowY + 4 * 42;
constexpr int kTallWindowHeight = 860;
// The settings window's height on each page: its view and the 80 of the bar.
constexpr int kChatPageHeight = 580 + 80;
constexpr int kSecurityPageHeight = 250 + 80;
// The security page's "Clear all the cache" button, from the settings window's top left.
constexpr int kClearCacheX = 360, kClearCacheY = 110;
// The second-accounts sheet (480 x 360): its add button, its close button,
// and each 44-point row's edit and delete buttons.
constexpr int kAddX = 310, kCloseX = 420, kSheetButtonsY = 334;
constexpr int kSheetWidth = 480, kSheetHeight = 360;
constexpr int kEditX = 275, kDeleteX = 335, kRowButtonY = 20;
constexpr int kSheetRowHeight = 44;
// The form's fields, 34 points apart from y 20, typed into from x 200.
constexpr int kFieldX = 200;
constexpr int fieldY(int field) { return 20 + 34 * field + 13; }
enum Field { kPhone, kAuthId, kPassword, kRealm, kHost, kTransport, kPort };
constexpr const char* kSheetTitle = "^Second SIP accounts$";
// The form's window (its title is "双账号添加" or "双账号修改").
constexpr int kFormWidth = 420, kFormHeight = 8 * 34 + 70;
constexpr int kConfirmX = 350, kConfirmY = 302;
constexpr const char* kSecondary = "7881000009";

class ProcessAccountRowsTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        if (IsSkipped()) return;
        if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
        // Room for a main window tall enough to show every row.
        x.stop();
        ASSERT_TRUE(x.start(1280, 1000)) << x.error();
        ASSERT_TRUE(org.start()) << org.kamailio.error();
        useOrganisation(home, *org.organisation);
    }

    // Signs in, makes the main window tall and opens the account tab.
    void openAccountTab(AppRun& app) {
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
    // Answers the upload alerts with Return, one after the other, until
    // `total` have been answered. An alert's sheet takes the keyboard a
    // moment after the log names it, and a Return before then is lost: it is
    // pressed again while the alert stays unanswered.
    void answerUploadAlerts(AppRun& app, size_t total) {
        for (size_t answered = occurrences(app.log(), "upload alert answered"); answered < total; ++answered) {
            ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "upload alert: ") > answered; }, 20)) << app.log();
            bool taken = false;
            for (int press = 0; press < 5 && !taken; ++press) {
                xdotool("key Return");
                taken = waitFor([&] { return occurrences(app.log(), "upload alert answered") > answered; }, 4);
            }
            ASSERT_TRUE(taken) << app.log();
        }
    }

    std::optional<std::array<int, 4>> shownWindow(const std::string& title) const {
        std::optional<std::array<int, 4>> found;
        waitFor([&] { return firstShownWindow(title, found); }, 20);
        return found;
    }
    // Replaces the text of a field of the form with `text`, typed.
    void retype(const std::array<int, 4>& form, Field field, const std::string& text, int delay = 10) {
        clickAt(form[0] + kFieldX, form[1] + fieldY(field));
        xdotool("key ctrl+a BackSpace");
        if (!text.empty()) xdotool("type --delay " + std::to_string(delay) + " '" + text + "'");
    }
    // Opens the second-accounts sheet, once it has the service's list.
    std::array<int, 4> openSecondAccounts(AppRun& app, size_t lists) {
        clickRow(kDoubleAccountsRowY);
        EXPECT_TRUE(app.waitForLog("sheet shown: Second SIP accounts")) << app.log();
        const auto sheet = shownWindow(kSheetTitle);
        EXPECT_TRUE(sheet) << app.log();
        EXPECT_TRUE(waitFor([&] { return occurrences(app.log(), "secondary accounts listed") >= lists; }, 20))
            << app.log();
        return sheet.value_or(std::array<int, 4>{});
    }

    // Clicks the sheet's button and waits for the form it opens.
    std::optional<std::array<int, 4>> openForm(AppRun& app, const std::array<int, 4>& sheet, int x, int y,
                                               const std::string& shown) {
        const size_t before = occurrences(app.log(), shown);
        clickAt(sheet[0] + x, sheet[1] + y);
        std::optional<std::array<int, 4>> form;
        waitFor([&] { return occurrences(app.log(), shown) > before && (form = shownWindowOfSize(kFormWidth, kFormHeight)); },
                20);
        return form;
    }

    void confirm(const std::array<int, 4>& form) { clickAt(form[0] + kConfirmX, form[1] + kConfirmY); }

    // Escape in the window titled `title` (pressed once it holds the
    // keyboard; a click at `spot` of `window` first, where one is given)
    // until no window is so titled: true once it has gone.
    bool escapeCloses(const std::string& title, const std::array<int, 4>& window,
                      std::optional<std::pair<int, int>> spot = std::nullopt) const {
        return waitFor([&] {
            if (spot) clickAt(window[0] + spot->first, window[1] + spot->second);
            const auto focused = testsupport::runCommand(x.env() + "xdotool getwindowfocus getwindowname 2>/dev/null");
            if (focused.output == title + "\n") xdotool("key Escape");
            return waitFor([&] { return windowGeometries("^" + title + "$").empty(); }, 2);
        }, 20);
    }

    // Adds the secondary account kSecondary of alice's realm through the
    // form, on the server `host` and `port`, and closes the sheet.
    void addSecondary(AppRun& app, const std::array<int, 4>& sheet, const std::string& host, const std::string& port) {
        const auto form = openForm(app, sheet, kAddX, kSheetButtonsY, "secondary account form shown (add)");
        ASSERT_TRUE(form) << app.log();
        const std::vector<std::pair<Field, std::string>> typed{
            {kPhone, kSecondary}, {kAuthId, kSecondary}, {kPassword, org.kamailio.password()},
            {kRealm, org.kamailio.domain()}, {kHost, host}, {kTransport, "UDP"}, {kPort, port}};
        for (const auto& [field, text] : typed) retype(*form, field, text);
        confirm(*form);
        ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize(kFormWidth, kFormHeight); }, 20)) << app.log();
        ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "secondary accounts listed: 1") >= 1; }, 20))
            << app.log();
        clickAt(sheet[0] + kCloseX, sheet[1] + kSheetButtonsY);
        ASSERT_TRUE(waitFor([&] { return windowGeometries(kSheetTitle).empty(); }, 20)) << app.log();
    }

    AliceOrganisation org;
    Home home;
    std::array<int, 4> main{};
};

}  // namespace

TEST_F(ProcessAccountRowsTest, ChatAndSecuritySettingsRowsOpenTheSettingsWindowOnTheirPage) {
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(openAccountTab(app));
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

// "Clear all the cache" on the security page empties the picture cache
// folder and leaves the folder itself in place.
TEST_F(ProcessAccountRowsTest, ClearAllTheCacheEmptiesThePictureCacheFolder) {
    const fs::path cache = home.dir / ".cache/lumoro-phone/cache";
    fs::create_directories(cache);
    for (const char* name : {"1_2.tiff", "kept.tiff"}) std::ofstream(cache / name) << "picture";
    auto listed = [&] { return testsupport::runCommand("ls -A '" + cache.string() + "'").output; };
    ASSERT_EQ(listed(), "1_2.tiff\nkept.tiff\n");
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(openAccountTab(app));
    clickRow(kSecuritySettingsRowY);
    std::optional<std::array<int, 4>> settings;
    ASSERT_TRUE(waitFor([&] {
        const auto shown = windowGeometries("^Preferences$");
        if (shown.size() != 1 || shown.front()[3] != kSecurityPageHeight) return false;
        settings = shown.front();
        return true;
    }, 20)) << app.log();
    ASSERT_TRUE(waitFor([&] {
        clickAt((*settings)[0] + kClearCacheX, (*settings)[1] + kClearCacheY);
        return app.waitForLog("the picture caches were cleared", 3);
    }, 20)) << app.log();
    shoot("process-account-rows-cache-cleared.png");
    EXPECT_TRUE(fs::is_directory(cache));
    EXPECT_EQ(listed(), "");
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(ProcessAccountRowsTest, UploadFilesSendsEachChosenFileToThePersonalStoreAndSaysHowItWent) {
    const fs::path files = home.dir / "upload";
    fs::create_directories(files);
    std::ofstream(files / "notes.txt") << "the minutes of the meeting\n";
    std::ofstream(files / "table.csv") << "a,b\n1,2\n";
    std::ofstream(files / "empty.txt");
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(openAccountTab(app));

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

    // A large file goes from the disk as it is read, whole.
    constexpr uint64_t kLarge = 512ull << 20;
    fs::resize_file((std::ofstream(files / "large.bin"), files / "large.bin"), kLarge);
    clickRow(kUploadRowY);
    ASSERT_NO_FATAL_FAILURE(chooseInOpenDialog(app, files, "\"large.bin\""));
    ASSERT_TRUE(waitFor([&] { return org.organisation->personalFile("7881000001", "large.bin").has_value(); }, 120))
        << app.log();
    EXPECT_EQ(org.organisation->personalFile("7881000001", "large.bin")->size, kLarge);
    ASSERT_NO_FATAL_FAILURE(answerUploadAlerts(app, 3));
    EXPECT_EQ(occurrences(app.log(), "upload alert: The file was uploaded."), 3u) << app.log();

    // The store refuses, and an empty file is not sent at all.
    org.organisation->refusePersonalUploads(true);
    const size_t sentBefore = org.service.requestsTo("POST", "/new/rest/app/token/user/uploadFiles").size();
    clickRow(kUploadRowY);
    ASSERT_NO_FATAL_FAILURE(chooseInOpenDialog(app, files, "\"notes.txt\" \"empty.txt\""));
    ASSERT_TRUE(app.waitForLog("not uploading " + (files / "empty.txt").string())) << app.log();
    ASSERT_TRUE(app.waitForLog("the document store refuses the file")) << app.log();
    ASSERT_TRUE(app.waitForLog("upload alert: ")) << app.log();
    shoot("process-account-rows-upload-empty.png");
    ASSERT_NO_FATAL_FAILURE(answerUploadAlerts(app, 4));
    ASSERT_TRUE(app.waitForLog("upload alert: The file could not be uploaded.")) << app.log();
    shoot("process-account-rows-upload-fail.png");
    ASSERT_NO_FATAL_FAILURE(answerUploadAlerts(app, 5));
    EXPECT_EQ(org.service.requestsTo("POST", "/new/rest/app/token/user/uploadFiles").size(), sentBefore + 1)
        << "the empty file stays here";
    EXPECT_EQ(app.stop(), 0);
}

TEST_F(ProcessAccountRowsTest, SecondAccountsAreAddedRefusedWithoutAUsableServerRegisteredChangedAndDeleted) {
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(openAccountTab(app));
        const auto sheet = openSecondAccounts(app, 1);
        shoot("process-account-rows-second-accounts-empty.png");

        const auto form = openForm(app, sheet, kAddX, kSheetButtonsY, "secondary account form shown (add)");
        shoot("process-account-rows-second-account-form.png");
        ASSERT_TRUE(form) << testsupport::runCommand(x.env() + "xdotool search --onlyvisible --class . getwindowgeometry %@ 2>&1").output;
        ASSERT_TRUE(form) << app.log();
        const std::vector<std::pair<Field, std::string>> typed{
            {kPhone, kSecondary}, {kAuthId, kSecondary}, {kPassword, org.kamailio.password()},
            {kRealm, org.kamailio.domain()}, {kTransport, "UDP"}, {kPort, std::to_string(org.kamailio.udpPort())}};
        for (const auto& [field, text] : typed) retype(*form, field, text);
        // No server, then one of a thousand characters: the service refuses, the form keeps what was typed.
        shoot("process-account-rows-second-account-typed.png");
        confirm(*form);
        ASSERT_TRUE(app.waitForLog("host is required")) << app.log();
        shoot("process-account-rows-second-account-no-server.png");
        retype(*form, kHost, std::string(1000, 'h'), 1);
        confirm(*form);
        ASSERT_TRUE(app.waitForLog("host is longer than 255 characters")) << app.log();
        EXPECT_TRUE(org.organisation->secondaryAccounts().empty());
        EXPECT_TRUE(shownWindowOfSize(kFormWidth, kFormHeight)) << "the form stays open";

        retype(*form, kHost, "127.0.0.1");
        confirm(*form);
        ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize(kFormWidth, kFormHeight); }, 20)) << app.log();
        ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "secondary accounts listed: 1") >= 1; }, 20))
            << app.log();
        shoot("process-account-rows-second-account-listed.png");
        EXPECT_TRUE(app.waitForLog("secondary account " + std::string(kSecondary) + ": registers at the next sign-in", 10))
            << app.log();
        const auto stored = org.organisation->secondaryAccounts();
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].value("sip_authid", ""), kSecondary);
        EXPECT_EQ(stored[0].value("host", ""), "127.0.0.1");
        EXPECT_EQ(stored[0].value("sip_realm", ""), org.kamailio.domain());

        // Escape closes the form, leaving the sheet; then, the sheet clicked, the sheet.
        const auto again = openForm(app, sheet, kAddX, kSheetButtonsY, "secondary account form shown (add)");
        ASSERT_TRUE(again) << app.log();
        EXPECT_TRUE(escapeCloses("双账号添加", *again)) << app.log();
        EXPECT_TRUE(app.waitForLog("the second account's form closed on Escape")) << app.log();
        EXPECT_FALSE(windowGeometries(kSheetTitle).empty()) << "the sheet stays";
        EXPECT_TRUE(escapeCloses("Second SIP accounts", sheet, std::pair{kSheetWidth / 2, kSheetHeight / 2})) << app.log();
        EXPECT_TRUE(app.waitForLog("the account tab's sheet closed on Escape")) << app.log();
        EXPECT_EQ(org.organisation->secondaryAccounts().size(), 1u) << "closing changed nothing";
        EXPECT_EQ(app.stop(), 0) << app.log();
    }

    // The next sign-in registers the secondary account beside alice's, at the server it names.
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(openAccountTab(app));
    ASSERT_TRUE(waitFor([&] { return !org.kamailio.bindings(kSecondary).empty(); }, 30)) << app.log();
    EXPECT_GE(org.kamailio.countInLog("auth=[" + std::string(kSecondary) + "]"), 1u);

    auto sheet = openSecondAccounts(app, 1);
    ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "secondary accounts listed: 1") >= 1; }, 20)) << app.log();
    // Its row says it registered; in the session it was added in, it said it would at the next sign-in.
    EXPECT_TRUE(app.waitForLog("secondary account " + std::string(kSecondary) + ": registered", 10)) << app.log();
    shoot("process-account-rows-second-account-registered.png");
    const auto form = openForm(app, sheet, kEditX, kRowButtonY, "secondary account form shown (change)");
    ASSERT_TRUE(form) << app.log();
    ASSERT_TRUE(form) << app.log();
    shoot("process-account-rows-second-account-change.png");
    retype(*form, kTransport, "TCP");
    confirm(*form);
    ASSERT_TRUE(waitFor([&] { return !shownWindowOfSize(kFormWidth, kFormHeight); }, 20)) << app.log();
    ASSERT_TRUE(waitFor([&] {
        const auto stored = org.organisation->secondaryAccounts();
        return stored.size() == 1 && stored[0].value("transport", "") == "TCP";
    }, 20));
    EXPECT_EQ(org.organisation->secondaryAccounts()[0].value("host", ""), "127.0.0.1") << "the server is kept";

    const size_t listed = occurrences(app.log(), "secondary accounts listed");
    clickAt(sheet[0] + kDeleteX, sheet[1] + kRowButtonY);
    ASSERT_TRUE(waitFor([&] { return org.organisation->secondaryAccounts().empty(); }, 20)) << app.log();
    ASSERT_TRUE(waitFor([&] { return occurrences(app.log(), "secondary accounts listed") > listed; }, 20));
    EXPECT_NE(app.log().find("secondary accounts listed: 0"), std::string::npos) << app.log();
    shoot("process-account-rows-second-account-deleted.png");
    clickAt(sheet[0] + kCloseX, sheet[1] + kSheetButtonsY);
    ASSERT_TRUE(waitFor([&] { return windowGeometries(kSheetTitle).empty(); }, 20)) << app.log();
    EXPECT_EQ(app.stop(), 0) << app.log();
}

// A secondary account whose server does not answer (a closed port): after
// the SIP timers its row says that its registration failed, while the sheet
// is open, and alice stays registered and is called as before.
TEST_F(ProcessAccountRowsTest, SecondAccountWhoseServerDoesNotAnswerFailsInItsRowAndAliceStaysRegistered) {
    if (!testsupport::Baresip::available()) GTEST_SKIP() << "baresip is not installed";
    const std::string silentPort = std::to_string(testsupport::freeUdpPort());
    {
        AppRun app(LUMORO_APP_PATH, {}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(openAccountTab(app));
        ASSERT_NO_FATAL_FAILURE(addSecondary(app, openSecondAccounts(app, 1), "127.0.0.1", silentPort));
        EXPECT_EQ(app.stop(), 0) << app.log();
    }
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(openAccountTab(app));
    openSecondAccounts(app, 1);
    const std::string row = "secondary account " + std::string(kSecondary) + ": ";
    // Registered by this sign-in, its row never says it waits for the next one.
    ASSERT_TRUE(waitFor([&] {
        return occurrences(app.log(), row + "registering") + occurrences(app.log(), row + "registration failed") > 0;
    }, 20)) << app.log();
    EXPECT_EQ(occurrences(app.log(), row + "registers at the next sign-in"), 0u) << app.log();
    // No answer: the stack's timeout, 32 s after the REGISTER.
    ASSERT_TRUE(app.waitForLog(row + "registration failed (", 90)) << app.log();
    shoot("process-account-rows-second-account-failed.png");
    EXPECT_EQ(org.kamailio.countInLog("auth=[" + std::string(kSecondary) + "]"), 0u) << "it went to its own server";
    EXPECT_TRUE(org.kamailio.bindings(kSecondary).empty());

    EXPECT_FALSE(org.kamailio.bindings("7881000001").empty()) << org.kamailio.log();
    testsupport::Baresip bob(org.colleague());
    ASSERT_TRUE(bob.start()) << bob.error();
    ASSERT_TRUE(bob.command("dial", "sip:7881000001@" + org.kamailio.domain()));
    EXPECT_TRUE(waitFor([&] { return shownWindowOfSize(250, 150).has_value(); }, 30)) << app.log() << bob.log();
    shoot("process-account-rows-second-account-failed-alice-called.png");
    (void)bob.command("hangup");
    EXPECT_TRUE(waitFor([&] { return !shownWindowOfSize(250, 150); }, 20)) << app.log();
    EXPECT_EQ(app.stop(), 0) << app.log();
}

TEST_F(ProcessAccountRowsTest, TheProfilePhotoPickerOffersTheCameraAndItsStillBecomesThePhoto) {
    if (!hasTool("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    useOrganisation(home, *org.organisation,
                    plat::Value::array({{{"name", "Test Camera"}, {"pattern", "color=c=0x2040C0:size=640x360:rate=15"}}}));
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(openAccountTab(app));
    clickRow(kPhotoRowY);
    std::optional<std::array<int, 4>> picker = shownWindow("^Web Search$");
    ASSERT_TRUE(picker) << app.log();
    shoot("process-account-rows-photo-picker-camera.png");
    clickAt((*picker)[0] + kPickerEntryX, (*picker)[1] + kCameraEntryY);
    ASSERT_TRUE(app.waitForLog("the picture taker took the camera's picture")) << app.log();
    ASSERT_TRUE(picker = shownWindow("^Web Search$"));
    clickAt((*picker)[0] + (*picker)[2] - kDoneFromRight, (*picker)[1] + (*picker)[3] - kDoneFromBottom);
    ASSERT_TRUE(app.waitForLog("photo update started")) << app.log();

    // The still goes to the file store as the card's head image, whole.
    std::optional<testsupport::RecordedRequest> post;
    ASSERT_TRUE(waitFor([&] {
        for (const auto& request : org.service.requests())
            if (request.method == "POST" && request.path.find("_head.jpg") != std::string::npos) post = request;
        return post.has_value();
    }, 20)) << app.log();
    const auto& part = post->files.at("myfile");
    EXPECT_EQ(part.contentType, "image/jpeg");
    const fs::path stored = home.dir / "stored.jpg";
    std::ofstream(stored, std::ios::binary) << *org.organisation->storedFile(post->path);
    EXPECT_EQ(testsupport::runCommand("identify -format '%wx%h' '" + stored.string() + "'").output, "640x360");
    // The test camera's blue (0x2040C0), as its one mean pixel.
    std::istringstream mean(testsupport::runCommand("convert '" + stored.string() +
                                                    "' -resize '1x1!' -format '%[fx:int(255*r)] %[fx:int(255*b)]' info:")
                                .output);
    int red = -1, blue = -1;
    mean >> red >> blue;
    EXPECT_LT(red, 70);
    EXPECT_GT(blue, 160);
    ASSERT_TRUE(app.waitForLog("photo uploaded as bizcard_")) << app.log();
    shoot("process-account-rows-photo-from-camera.png");
    EXPECT_EQ(app.stop(), 0);
}

}  // namespace apptest
