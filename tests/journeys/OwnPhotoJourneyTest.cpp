// The own photo in alice's client: the toolbar's user button shows her
// initials once the directory names her (not a digit of her number, also
// when the directory comes after the toolbar is drawn), then her directory
// picture once it is fetched; a photo set from the Settings
// tab by clicks shows at once on that button and beside her own text of the
// conversation open on the right, in place of her directory picture, and on
// her own page. A photo the file store refuses is told by an alert and shows
// nowhere.

#include <cstdlib>

#include <gtest/gtest.h>

#include "JourneyFixture.h"
#include "ScreenPixels.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The photo's one colour (0..255), which nothing else on her screen has.
constexpr int kPhotoRed = 0, kPhotoGreen = 150, kPhotoBlue = 0, kTolerance = 24;
// From the main window's top left: the toolbar's user button, and the
// column of the message list on the right where the avatars beside the
// texts are drawn (from below the conversation's header to above its composer).
constexpr int kUserButtonLeft = 5, kUserButtonTop = 21, kUserButtonSide = 40;
constexpr int kAvatarColumnLeft = 280, kAvatarColumnWidth = 100, kListTop = 110, kListAboveBottom = 58;
// Her own page's avatar on the right.
constexpr ScreenRect kOwnPageAvatar{300, 130, 160, 160};
// Each of the two pictures, drawn in the photo's colour, covers more than this.
constexpr int kPhotoShown = 200;

int photoPixels(const ScreenPixels& shot, const ScreenRect& area) {
    int count = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const plat::Color c = shot.at(x, y);
            if (std::abs(int(c.red * 255) - kPhotoRed) <= kTolerance &&
                std::abs(int(c.green * 255) - kPhotoGreen) <= kTolerance &&
                std::abs(int(c.blue * 255) - kPhotoBlue) <= kTolerance)
                ++count;
        }
    return count;
}

ScreenRect userButton(const std::array<int, 4>& window) {
    return {window[0] + kUserButtonLeft, window[1] + kUserButtonTop, kUserButtonSide, kUserButtonSide};
}

ScreenRect avatarColumn(const std::array<int, 4>& window) {
    return {window[0] + kAvatarColumnLeft, window[1] + kListTop, kAvatarColumnWidth,
            window[3] - kListTop - kListAboveBottom};
}

class OwnPhotoJourneyTest : public JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!hasTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    }
    // A photo of the one colour in that HOME.
    static fs::path makePhoto(const Home& home) {
        const fs::path photo = home.dir / "own-photo.png";
        const std::string colour = "rgb(" + std::to_string(kPhotoRed) + "," + std::to_string(kPhotoGreen) + "," +
                                   std::to_string(kPhotoBlue) + ")";
        EXPECT_EQ(testsupport::runCommand("convert -size 240x240 'xc:" + colour + "' '" + photo.string() + "'").status, 0);
        return photo;
    }
    // Alice signs in: her initials on the user button once the directory
    // names her (never the first digit of her number), then its picture of her.
    void signInShowingHerInitials(AppRun& alice, std::array<int, 4>& window) {
        ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
        EXPECT_TRUE(alice.waitForLog("the user button shows the initials AA", 20)) << alice.log();
        EXPECT_EQ(alice.log().find("the user button shows the initials 7"), std::string::npos) << alice.log();
        EXPECT_TRUE(alice.waitForLog("the user button shows the directory's picture", 20)) << alice.log();
    }
    void pickFromTheSettingsTab(AppRun& alice, const std::array<int, 4>& window, const fs::path& photo) {
        clickInWindow(window, kAccountTabX, window[3] - kTabStripFromBottom);
        ASSERT_TRUE(alice.waitForLog("account settings shown", 10)) << alice.log();
        ASSERT_NO_FATAL_FAILURE(pickProfilePhotoFromTheAccountTab(alice, window, photo));
    }
};

TEST_F(OwnPhotoJourneyTest, APhotoSetFromTheSettingsTabShowsOnTheUserButtonBesideHerOwnTextAndOnHerPage) {
    const auto home = homeFor();
    const fs::path photo = makePhoto(*home);
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInShowingHerInitials(alice, window));
    ASSERT_TRUE(openFromContactsOn(x, alice, window, kBob.phone)) << alice.log();
    xdotool("type --delay 40 'Walk at nine?'");
    xdotool("key Return");
    ASSERT_TRUE(waitFor([&] { return postedTextsTo(org.chat(), kBob.phone).size() == 1; }, 20)) << alice.log();
    const auto before = shootSettled("journey-own-photo-before.png");
    ASSERT_TRUE(before);
    EXPECT_EQ(photoPixels(*before, userButton(window)), 0);
    EXPECT_EQ(photoPixels(*before, avatarColumn(window)), 0);

    ASSERT_NO_FATAL_FAILURE(pickFromTheSettingsTab(alice, window, photo));
    ASSERT_TRUE(alice.waitForLog("the own picture of " + kAlice.phone + " changed", 30)) << alice.log();
    std::optional<ScreenPixels> after;
    int onButton = 0, besideText = 0;
    EXPECT_TRUE(waitFor([&] {
        after = shoot("journey-own-photo-after.png");
        if (!after) return false;
        onButton = photoPixels(*after, userButton(window));
        besideText = photoPixels(*after, avatarColumn(window));
        return onButton > kPhotoShown && besideText > kPhotoShown;
    }, 10)) << onButton << " pixels of the photo on the user button, " << besideText << " beside her text\n"
            << alice.log();
    EXPECT_TRUE(alice.waitForLog("the user button shows the uploaded photo", 5)) << alice.log();

    // View > My Profile: her page, opened after the upload, shows it too.
    clickInWindow(window, kViewMenuX, kViewMenuY);
    xdotool("key Down Return");
    ASSERT_TRUE(alice.waitForLog("the user page names \"Alice Able\"", 10)) << alice.log();
    const ScreenRect page{window[0] + kOwnPageAvatar.x, window[1] + kOwnPageAvatar.y, kOwnPageAvatar.width,
                          kOwnPageAvatar.height};
    int onPage = 0;
    EXPECT_TRUE(waitFor([&] {
        const auto shot = shoot("journey-own-photo-page.png");
        return shot && (onPage = photoPixels(*shot, page)) > kPhotoShown;
    }, 10)) << onPage << " pixels of the photo on her page";
    EXPECT_EQ(alice.stop(SIGTERM), 0) << alice.log();
}

TEST_F(OwnPhotoJourneyTest, APhotoTheFileStoreRefusesIsToldAndShowsNowhere) {
    org.organisation->refuseUploads();
    const auto home = homeFor();
    const fs::path photo = makePhoto(*home);
    AppRun alice(LUMORO_APP_PATH, {}, *home, x.display());
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(signInShowingHerInitials(alice, window));
    ASSERT_NO_FATAL_FAILURE(pickFromTheSettingsTab(alice, window, photo));
    ASSERT_TRUE(alice.waitForLog("photo update failed", 30)) << alice.log();
    ASSERT_TRUE(shootSettled("journey-own-photo-refused.png"));
    EXPECT_TRUE(closeAlertWithReturn("Error")) << alice.log();
    const auto kept = shootSettled("journey-own-photo-refused-kept.png");
    ASSERT_TRUE(kept);
    EXPECT_EQ(photoPixels(*kept, userButton(window)), 0);
    EXPECT_EQ(alice.log().find("the own picture of"), std::string::npos) << alice.log();
    EXPECT_EQ(alice.stop(SIGTERM), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
