// The own profile photo in the built program, under its own X server, signed
// in as alice through kamailio and the test service: the account tab's
// "Update profile photo" row opens the picture picker, its "Choose File"
// source the open dialog, where the photo's path is typed; Done hands the
// picture to the account's avatar, which shows its upload overlay and stores
// the photo as JPEG in the file store, as the card's head image.

#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The "Update profile photo" row, the second of the account list (rows are
// 42 points apart; "Document", the eighth, is at 585).
constexpr int kPhotoRowY = 585 - 6 * 42;
// In the picker, from its top left: the "Choose File" source (the second
// entry) and the Done button in the bottom right corner.
constexpr int kChooseFileX = 48, kChooseFileY = 46;
constexpr int kDoneFromRight = 46, kDoneFromBottom = 22;

std::optional<testsupport::RecordedRequest> headImagePost(const testsupport::TestService& service) {
    static const std::regex name("/mobrik/bizcard_[0-9a-f]{32}_head\\.jpg");
    for (const auto& request : service.requests())
        if (request.method == "POST" && std::regex_match(request.path, name)) return request;
    return std::nullopt;
}

}  // namespace

TEST_F(ProcessTest, ProfilePhotoRowPicksAFileThroughThePickerAndStoresItAsTheHeadImage) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    if (!hasTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    AliceOrganisation org;
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    Home home;
    useOrganisation(home, *org.organisation);
    const fs::path photo = home.dir / "photo.png";
    ASSERT_EQ(testsupport::runCommand("convert -size 200x150 xc:orange '" + photo.string() + "'").status, 0);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));

    const auto main = windowGeometry();
    ASSERT_TRUE(main);
    clickAt((*main)[0] + kAccountTabX, (*main)[1] + (*main)[3] - kTabStripFromBottom);
    ASSERT_TRUE(app.waitForLog("account settings shown")) << app.log();
    clickAt((*main)[0] + 120, (*main)[1] + kPhotoRowY);

    // The picker, titled with its web-search entry's name.
    ASSERT_TRUE(waitFor([&] { return !windowGeometries("^Web Search$").empty(); }, 20)) << app.log();
    const auto picker = windowGeometries("^Web Search$").front();
    shoot("process-profile-photo-picker.png");
    clickAt(picker[0] + kChooseFileX, picker[1] + kChooseFileY);
    ASSERT_TRUE(app.waitForLog("open panel shown")) << app.log();
    ASSERT_TRUE(waitFor([&] { return !windowGeometries("^Open$").empty(); }, 20)) << app.log();
    ASSERT_TRUE(waitFor([&] {
        return testsupport::runCommand(x.env() + "xdotool getwindowfocus getwindowname 2>/dev/null").output == "Open\n";
    }, 20)) << "the open dialog never took the keyboard";
    xdotool("type --delay 20 '" + photo.string() + "'");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return windowGeometries("^Open$").empty(); }, 20)) << app.log();
    // The picker holds the file once the taker has read it, which may come after the dialog closed.
    ASSERT_TRUE(app.waitForLog("the picture taker took the chosen picture")) << app.log();

    std::vector<std::array<int, 4>> shown;
    ASSERT_TRUE(waitFor([&] { return !(shown = windowGeometries("^Web Search$")).empty(); }, 20)) << app.log();
    clickAt(shown.front()[0] + shown.front()[2] - kDoneFromRight, shown.front()[1] + shown.front()[3] - kDoneFromBottom);
    ASSERT_TRUE(app.waitForLog("photo update started")) << app.log();

    std::optional<testsupport::RecordedRequest> post;
    ASSERT_TRUE(waitFor([&] { return (post = headImagePost(org.service)).has_value(); }, 20)) << app.log();
    ASSERT_EQ(post->files.count("myfile"), 1u);
    const auto& part = post->files.at("myfile");
    EXPECT_EQ(part.contentType, "image/jpeg");
    EXPECT_EQ(post->header("Authorization").value_or("").rfind("Basic ", 0), 0u);
    ASSERT_GE(part.content.size(), 2u);
    EXPECT_EQ(part.content.substr(0, 2), std::string("\xFF\xD8", 2));
    const fs::path stored = home.dir / "stored.jpg";
    std::ofstream(stored, std::ios::binary) << *org.organisation->storedFile(post->path);
    const auto size = testsupport::runCommand("identify -format '%wx%h' '" + stored.string() + "'");
    EXPECT_EQ(size.output, "200x150") << "the chosen picture, whole";
    ASSERT_TRUE(app.waitForLog("photo uploaded as bizcard_")) << app.log();
    shoot("process-profile-photo-uploading.png");
    app.stop();
}

}  // namespace apptest
