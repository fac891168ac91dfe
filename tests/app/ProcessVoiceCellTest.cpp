// A received voice message in the built program: bob's voice message names
// an Ogg Opus file in alice's "msgvoice" folder; her conversation shows it
// with its play button, a click plays it into the sound output (a WAV file
// named in the settings), and the cell goes back to its play button when
// the file has ended.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "PushedFiles.h"
#include "ScreenPixels.h"
#include "store/lumMessage.h"
#include "testsupport/ChatService.h"
#include "testsupport/Kamailio.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The play and pause pictures' blue square, and the play triangle's white inside it.
struct VoiceButton {
    int count = 0, minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int white = 0;
    int centreX() const { return (minX + maxX) / 2; }
    int centreY() const { return (minY + maxY) / 2; }
};

// Searched in the message list only: right of the authors' pictures, between
// the conversation's title and the composer.
VoiceButton voiceButtonIn(const ScreenPixels& screen, const std::array<int, 4>& window) {
    VoiceButton button;
    const int left = window[0] + 350, right = window[0] + window[2] - 100;
    const int top = window[1] + 160, bottom = window[1] + window[3] - 70;
    auto blue = [](const plat::Color& c) {
        return std::abs(c.red * 255 - 47) < 8 && std::abs(c.green * 255 - 153) < 8 && std::abs(c.blue * 255 - 201) < 8;
    };
    for (int y = std::max(0, top); y < std::min(screen.height(), bottom); ++y)
        for (int x = std::max(0, left); x < std::min(screen.width(), right); ++x) {
            if (!blue(screen.at(x, y))) continue;
            ++button.count;
            button.minX = std::min(button.minX, x), button.maxX = std::max(button.maxX, x);
            button.minY = std::min(button.minY, y), button.maxY = std::max(button.maxY, y);
        }
    for (int y = button.minY; y <= button.maxY; ++y)
        for (int x = button.minX; x <= button.maxX; ++x) {
            const plat::Color c = screen.at(x, y);
            if (c.red > 0.95 && c.green > 0.95 && c.blue > 0.95) ++button.white;
        }
    return button;
}

TEST_F(ProcessTest, AReceivedVoiceMessagePlaysOnAClickAndItsCellEndsWithTheFile) {
    if (!testsupport::Kamailio::available() || !hasTool("sqlite3") || !hasTool("ffmpeg") || !hasTool("sox"))
        GTEST_SKIP() << "kamailio, sqlite3, ffmpeg or sox is not installed";
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    Home home;
    const fs::path voices = home.dir / ".local/share/Lumoro Phone/msgvoice";
    fs::create_directories(voices);
    ASSERT_EQ(testsupport::runCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=f=440:d=6 -ac 1 -c:a libopus '" +
                                      (voices / "voicemsg_bob.ogg").string() + "'")
                  .status,
              0);
    const fs::path played = home.dir / "played.wav";
    plat::Value settings = org.organisation->settings();
    settings["control.port"] = 0;
    settings["voice.playbackFile"] = played.string();
    home.setting(plat::writeJson(settings));
    AppRun run(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, run));

    ASSERT_TRUE(chat.push("7881000001", pushedFromBob(lumoro::lumMessage::initAudioMessageWithContent("voicemsg_bob.ogg", ""), "bob-voice", 1765000001000)));
    ASSERT_TRUE(waitFor([&] { return storeQuery(home, "select count(*) from MessagesTab where Message_Type = 1") == "1"; }, 30))
        << run.log();
    std::array<int, 4> window{};
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, run, window));

    // The voice cell's play button: the blue square with the white triangle.
    VoiceButton button;
    ASSERT_TRUE(waitFor([&] {
        auto screen = shoot("process-voice-cell.png");
        if (!screen) return false;
        button = voiceButtonIn(*screen, window);
        return button.count >= 300 && button.white >= 10;
    }, 20)) << "blue " << button.count << ", white " << button.white << "\n" << run.log();
    EXPECT_NEAR(button.maxX - button.minX + 1, 24, 2);
    EXPECT_NEAR(button.maxY - button.minY + 1, 24, 2);

    clickAt(button.centreX(), button.centreY());
    ASSERT_TRUE(run.waitForLog("the voice message voicemsg_bob.ogg plays from 0.00 s", 15)) << run.log();
    ASSERT_TRUE(run.waitForLog("the voice message voicemsg_bob.ogg stopped", 30)) << run.log();
    // The play picture again.
    EXPECT_TRUE(waitFor([&] {
        auto screen = shoot("process-voice-cell-ended.png");
        return screen && voiceButtonIn(*screen, window).white >= 10;
    }, 10)) << run.log();

    EXPECT_EQ(quitWithCtrlQ(run), 0) << run.log();
    // The sound output heard the tone (ffmpeg's sine is an eighth of full scale).
    ASSERT_TRUE(fs::exists(played)) << run.log();
    const std::string stat = testsupport::runCommand("sox '" + played.string() + "' -n stat 2>&1").output;
    const auto at = stat.find("Maximum amplitude:");
    ASSERT_NE(at, std::string::npos) << stat;
    EXPECT_GT(std::stod(stat.substr(at + 18)), 0.1) << stat;
}

}  // namespace
}  // namespace apptest
