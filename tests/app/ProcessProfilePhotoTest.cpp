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
    ASSERT_NO_FATAL_FAILURE(pickProfilePhotoFromTheAccountTab(app, *main, photo, "process-profile-photo-picker.png"));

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
