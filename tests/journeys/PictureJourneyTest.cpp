// F4: pictures both ways, through the attach button's file chooser. Alice
// sends bob a green picture; bob's client stores it and shows its green in
// alice's conversation. Both quit and start again; then bob sends alice an
// orange one, which her client shows the same way. (The users change
// screens between the runs: a HOME is the user's, the X server any.)

#include <cmath>

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

struct Rgb {
    int red, green, blue;
    std::string imageMagick() const {
        return "rgb(" + std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue) + ")";
    }
};
constexpr Rgb kAlicesPicture{23, 171, 97}, kBobsPicture{236, 128, 22};

class PictureJourneyTest : public JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!hasTool("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    }
    static fs::path pictureIn(const Home& home, const std::string& name, const Rgb& colour) {
        const fs::path file = home.dir / name;
        testsupport::runCommand("convert -size 400x300 xc:'" + colour.imageMagick() + "' '" + file.string() + "'");
        return file;
    }
    static int pictureMessages(const Home& home, const std::string& partner) {
        const std::string count = storeQuery(
            home, "select count(*) from MessagesTab where Message_Type = 2 and Partner_Contact = '" + partner + "'");
        return count.empty() ? -1 : std::stoi(count);
    }
    // True once the window at `window` on that screen shows a good piece of the colour.
    static bool showsColour(testsupport::Xvfb& screen, const std::array<int, 4>& window, const Rgb& colour,
                            const std::string& shot) {
        return waitFor([&] {
            const std::string file = screenshotFolder().string() + "/" + shot;
            if (!screen.screenshot(file)) return false;
            const auto pixels = ScreenPixels::load(file);
            return pixels && areaOf(*pixels, window, [&](double r, double g, double b) {
                                 return std::abs(r - colour.red) < 24 && std::abs(g - colour.green) < 24 &&
                                        std::abs(b - colour.blue) < 24;
                             }).count > 2000;
        }, 40);
    }
    // The sender on the fixture's screen opens the partner's conversation
    // from the contacts and sends the picture through the chooser.
    void sendPicture(AppRun& sender, const Colleague& to, const fs::path& picture) {
        const auto window = windowGeometry();
        ASSERT_TRUE(window);
        ASSERT_TRUE(openFromContactsOn(x, sender, *window, to.phone)) << sender.log();
        ASSERT_NO_FATAL_FAILURE(attachThroughTheChooser(sender, *window, picture));
        ASSERT_TRUE(waitFor([&] {
            for (const auto& post : org.chat().posts())
                if (const auto posted = postedText(post); posted && posted->to == to.phone)
                    if (const auto message = lumoro::lumMessage::parseMessage(posted->wire); message && message->mType == 2)
                        return true;
            return false;
        }, 30)) << sender.log();
    }
    // The receiver on that screen has the picture stored (its conversation's
    // `pictures` then) and shows it in the sender's conversation.
    void seesPicture(UserScreen& screen, AppRun& receiver, const Home& home, const Colleague& from, const Rgb& colour,
                     int pictures, const std::string& shot) {
        ASSERT_TRUE(waitFor([&] { return pictureMessages(home, from.phone) == pictures; }, 30)) << receiver.log();
        const auto window = mainWindowOn(screen);
        ASSERT_TRUE(window);
        ASSERT_TRUE(openConversationOn(screen, receiver, *window, from.phone)) << receiver.log();
        EXPECT_TRUE(showsColour(screen, *window, colour, shot)) << receiver.log();
    }
};

TEST_F(PictureJourneyTest, APictureEachWayThroughTheChooserShowsItsColourAtTheFarEndAcrossARestart) {
    const auto aliceHome = homeFor();
    const auto bobHome = homeFor();
    UserScreen other;
    ASSERT_TRUE(other.start()) << other.error();
    {
        AppRun bob(LUMORO_APP_PATH, {}, *bobHome, other.display());
        ASSERT_NO_FATAL_FAILURE(signInOn(other, bob, kBob));
        AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
        std::array<int, 4> window{};
        ASSERT_NO_FATAL_FAILURE(signInWithDirectory(alice, kAlice, window));
        ASSERT_NO_FATAL_FAILURE(sendPicture(alice, kBob, pictureIn(*aliceHome, "green.png", kAlicesPicture)));
        ASSERT_NO_FATAL_FAILURE(seesPicture(other, bob, *bobHome, kAlice, kAlicesPicture, 1, "journey-picture-bob.png"));
        EXPECT_EQ(quitWithCtrlQ(alice), 0) << alice.log();
        EXPECT_EQ(bob.stop(SIGTERM), 0) << bob.log();
    }
    // Both start again with their stored accounts, on each other's screens.
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, other.display());
    AppRun bob(LUMORO_APP_PATH, {}, *bobHome, x.display());
    ASSERT_TRUE(alice.waitForLog(kDirectoryLoaded, 60)) << alice.log();
    ASSERT_TRUE(bob.waitForLog(kDirectoryLoaded, 60)) << bob.log();
    ASSERT_TRUE(waitFor([&] { return org.chat().openSockets(kAlice.phone) > 0; }, 30)) << alice.log();
    ASSERT_NO_FATAL_FAILURE(sendPicture(bob, kAlice, pictureIn(*bobHome, "orange.png", kBobsPicture)));
    ASSERT_NO_FATAL_FAILURE(seesPicture(other, alice, *aliceHome, kBob, kBobsPicture, 2, "journey-picture-alice.png"));
    EXPECT_EQ(alice.stop(SIGTERM), 0) << alice.log();
    EXPECT_EQ(quitWithCtrlQ(bob), 0) << bob.log();
}

}  // namespace
}  // namespace apptest
