// What the screen tells of the registration, in the built program: signed
// in and registered, the conversation's banner leaves and the toolbar shows
// no offline mark; with the organisation's service gone the banner says
// "Waiting for network" over the conversation and the red "Offline" mark
// stands right of the agent status, whose title stays the service's; once
// the service is back both go. A TLS proxy whose certificate is refused
// registers nothing: the banner and the mark say so from the start.

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/TestCertificate.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// The banner's "Connecting.WaitingNetwork" and "Connecting.Connecting"
// colours, and the offline mark's fill.
constexpr int kWaitingNetwork[] = {255, 125, 112}, kConnecting[] = {232, 188, 93}, kMarkFill[] = {196, 52, 52};
// From the main window's top left: the toolbar's middle line.
constexpr int kToolbarY = 21 + 20;

class OfflineMarkTest : public ProcessTest {
protected:
    static std::vector<ScreenRect> boxesIn(const ScreenPixels& shot, const ScreenRect& area, const int (&rgb)[3],
                                           int minWidth, int minHeight) {
        return shot.boxesOfIn(area, rgb[0], rgb[1], rgb[2], minWidth, minHeight);
    }
    struct Seen {
        bool banner = false;  // the banner's strip in the banner state looked for
        bool mark = false;    // the offline mark beside the agent status
    };
    Seen look(const std::string& shotName, const int (&bannerColour)[3]) {
        Seen seen;
        const auto shot = shoot(shotName);
        if (!shot) return seen;
        const ScreenRect whole{window[0], window[1], window[2], window[3]};
        // A strip across the conversation's list, its text inside it.
        seen.banner = !boxesIn(*shot, whole, bannerColour, 300, 14).empty();
        const ScreenRect toolbar{window[0], window[1] + kToolbarY - 18, window[2], 36};
        seen.mark = !boxesIn(*shot, toolbar, kMarkFill, 30, 10).empty();
        return seen;
    }
    // Waits until the screen shows the banner state and the mark as asked.
    bool showsOffline(const std::string& shotName, const int (&bannerColour)[3]) {
        return waitFor([&] {
            const Seen seen = look(shotName, bannerColour);
            return seen.banner && seen.mark;
        }, 60);
    }
    bool showsOnline(const std::string& shotName) {
        return waitFor([&] {
            const Seen waiting = look(shotName, kWaitingNetwork);
            return !waiting.banner && !waiting.mark && !look(shotName, kConnecting).banner;
        }, 60);
    }

    // What the control interface's "/agentStatus" answers (UTF-16 text).
    static std::string agentStatus(const AppRun& app) {
        return testsupport::runCommand("curl -s 'http://127.0.0.1:" + std::to_string(app.controlPort()) +
                                       "/agentStatus?' | iconv -f UTF-16 -t UTF-8")
            .output;
    }

    Home home;
    std::array<int, 4> window{};
};

TEST_F(OfflineMarkTest, TheBannerAndTheMarkTellTheServiceGoneAndGoOnceItIsBack) {
    AliceOrganisation org(true);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    testsupport::ChatService& chat = *org.chat;
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInThrough(org, app));
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(chat, app, window));
    ASSERT_TRUE(app.waitForLog("the phone is online", 30)) << app.log();
    EXPECT_TRUE(showsOnline("process-offline-mark-registered.png")) << app.log();

    const std::string statusBefore = agentStatus(app);
    const size_t online = testsupport::occurrences(app.log(), "the phone is online");
    chat.stop();
    ASSERT_TRUE(app.waitForLog("the phone is offline (SIP registered, service connection down)", 60)) << app.log();
    EXPECT_TRUE(showsOffline("process-offline-mark-service-gone.png", kWaitingNetwork)) << app.log();
    // The agent status is still the service's.
    EXPECT_EQ(agentStatus(app), statusBefore);

    chat.start();
    ASSERT_TRUE(waitFor([&] { return testsupport::occurrences(app.log(), "the phone is online") > online; }, 90))
        << app.log();
    EXPECT_TRUE(showsOnline("process-offline-mark-back.png")) << app.log();
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

TEST_F(OfflineMarkTest, ARefusedCertificateShowsTheBannerAndTheMarkFromTheStart) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    // Issued by a CA the client does not trust.
    const auto& certificate = testsupport::TestCertificate::makeAnother("process-offline-mark-ca")
                                  .issue("process-offline-mark-proxy", "IP:127.0.0.1");
    AliceOrganisation org(true, certificate);
    ASSERT_TRUE(org.start()) << org.kamailio.error();
    useOrganisation(home, *org.organisation);
    AppRun app(LUMORO_APP_PATH, {}, home, x.display());
    ASSERT_NO_FATAL_FAILURE(signInAsAlice(app));
    const std::string title = "Phone server not trusted";
    ASSERT_TRUE(waitFor([&] { return !shownWindowIds(x, "--name '^" + title + "$'").empty(); }, 30)) << app.log();
    ASSERT_TRUE(dismissAlert(title)) << app.log();
    ASSERT_TRUE(waitFor([&] { return org.chat->openSockets("7881000001") > 0; }, 30)) << app.log();
    ASSERT_NO_FATAL_FAILURE(openBobsConversation(*org.chat, app, window));
    EXPECT_TRUE(app.waitForLog("the phone is offline (SIP not registered", 30)) << app.log();
    EXPECT_TRUE(showsOffline("process-offline-mark-refused.png", kWaitingNetwork)) << app.log();
    EXPECT_TRUE(org.kamailio.bindings("7881000001").empty());
    EXPECT_EQ(quitWithCtrlQ(app), 0) << app.log();
}

}  // namespace
}  // namespace apptest
