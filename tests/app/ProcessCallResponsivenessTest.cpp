// Calls that must leave the program responsive. Alice, signed in through
// kamailio and the test service, answers a video call from a conference
// engine process of ours (with a test camera, for a minute, and with none
// on either side, which her client ends after 30 s without pictures), and
// holds and resumes a voice call from baresip five times. The probe, once a second: a
// microphone level sent through the control interface, which the call
// window takes on the main thread and logs; each must be taken within 1 s.
// Before the stack's window hand-off was mended, the answer of a video call
// froze the main thread at once and for good, and a hold of a voice call
// offered video.

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "ProcessFixture.h"
#include "testsupport/Baresip.h"
#include "testsupport/VideoEnginePeer.h"

namespace apptest {
namespace {

using testsupport::occurrences;
using testsupport::waitFor;

constexpr const char* kLevelTaken = "[self.micSlider intValue] = ";
constexpr double kAnswerBound = 1.0;

// A GET of the control interface: its reply's body (UTF-16 for the interface's own answers).
std::string controlGet(int port, const std::string& target) {
    return testsupport::runCommand("curl -s 'http://127.0.0.1:" + std::to_string(port) + target + "'").output;
}

// The main thread's answer to one control request, timed.
class ResponsivenessProbe {
public:
    ResponsivenessProbe(const AppRun& app, int port) : app_(app), port_(port) {}

    // One round: false (with the reason kept) when the level was not taken within the bound.
    bool once() {
        const size_t before = occurrences(app_.log(), kLevelTaken);
        if (controlGet(port_, "/setMicVolume?volume=" + std::to_string(128 + rounds_ % 2 * 100)).empty()) {
            failure_ = "the control interface did not answer in round " + std::to_string(rounds_);
            return false;
        }
        // The interface answers from its own thread once it has posted the level to the main
        // thread: timed from here, the bound is the main thread's, not curl's start under load.
        const auto sent = std::chrono::steady_clock::now();
        const bool taken = waitFor([&] { return occurrences(app_.log(), kLevelTaken) > before; }, kAnswerBound);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        worst_ = std::max(worst_, seconds);
        ++rounds_;
        if (!taken) failure_ = "round " + std::to_string(rounds_) + " was not taken within 1 s";
        return taken;
    }
    // Rounds a second apart for `seconds`, or until `over` holds; false at the first slow round (a round
    // that the end of the call overtook does not count: the call window takes no level after it).
    bool forSeconds(double seconds, const std::function<bool()>& over = [] { return false; }) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end && !over()) {
            const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            if (!once()) return over();
            std::this_thread::sleep_until(next);
        }
        return true;
    }
    std::string report() const {
        return failure_ + " (" + std::to_string(rounds_) + " rounds, slowest " + std::to_string(worst_) + " s)";
    }

private:
    const AppRun& app_;
    int port_;
    int rounds_ = 0;
    double worst_ = 0;
    std::string failure_;
};

// Ends the run with SIGTERM: a frozen main thread never ends it.
void expectItEndsOnSigterm(AppRun& app) {
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(app.stop(), 0) << app.log();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count(), 10.0);
}

class ProcessCallResponsivenessTest : public ProcessTest {
protected:
    // Alice's run, signed in, with its control port.
    void signIn(AliceOrganisation& org, Home& home, std::optional<AppRun>& app, int& port) {
        ASSERT_TRUE(org.start()) << org.kamailio.error();
        useOrganisation(home, *org.organisation);
        app.emplace(LUMORO_APP_PATH, std::vector<std::string>{}, home, x.display());
        ASSERT_NO_FATAL_FAILURE(signInThrough(org, *app));
        port = app->controlPort();
        ASSERT_NE(port, 0) << app->log();
    }
    // The incoming-call prompt answered with Return; then the call window.
    void answerFromThePrompt(AppRun& app) {
        ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(250, 150); }, 30)) << app.log();
        ASSERT_TRUE(answerThePromptWithReturn()) << "the prompt never took the keyboard";
        ASSERT_TRUE(waitFor([&] { return showsWindowOfSize(600); }, 20)) << app.log();
    }

    void videoCallStaysResponsive(bool farCamera) {
        AliceOrganisation org;
        Home home;
        std::optional<AppRun> app;
        int port = 0;
        ASSERT_NO_FATAL_FAILURE(signIn(org, home, app, port));
        const testsupport::Baresip::Options bob = org.colleague();
        testsupport::VideoEnginePeer far(LUMORO_VIDEOENGINE_PEER);
        std::vector<std::string> arguments{"sip", "--user", bob.user, "--password", bob.password, "--domain",
                                           bob.domain, "--registrar", bob.registrar, "--proxy",
                                           org.kamailio.proxy("udp"), "--call", "sip:7881000001@" + bob.domain,
                                           "--seconds", "120"};
        if (farCamera) arguments.insert(arguments.end(), {"--colour", "0xE08020", "--video-lines", "1"});
        else arguments.push_back("--no-camera");
        ASSERT_TRUE(far.start(arguments)) << far.error();
        ASSERT_NO_FATAL_FAILURE(answerFromThePrompt(*app));
        ASSERT_TRUE(far.waitForOutput("CONFIRMED", 20)) << far.output() << app->log();
        x.screenshot(shots() + (farCamera ? "/process-video-call-camera.png" : "/process-video-call-no-camera.png"));

        ResponsivenessProbe probe(*app, port);
        const auto ended = [&] { return app->log().find("onVideoReceiveTimeout:call_id=") != std::string::npos; };
        if (farCamera) {
            // Pictures flow on the call's one video line: it stays up for the minute, then the far end ends it.
            EXPECT_TRUE(probe.forSeconds(60)) << probe.report() << app->log();
            EXPECT_FALSE(ended()) << "the call ended for want of pictures";
            EXPECT_TRUE(showsWindowOfSize(600)) << "the call is up after a minute";
            x.screenshot(shots() + "/process-video-call-camera-minute.png");
            far.interrupt();
        } else {
            // Nothing to show: alice's client ends the call after 30 s without pictures; the probe runs up to then.
            EXPECT_TRUE(probe.forSeconds(60, ended)) << probe.report() << app->log();
            EXPECT_TRUE(ended()) << app->log();
        }
        EXPECT_TRUE(waitFor([&] { return !showsWindowOfSize(600); }, 20)) << app->log();
        EXPECT_TRUE(far.waitForOutput("DONE", 20)) << far.output();
        expectItEndsOnSigterm(*app);
    }
};

TEST_F(ProcessCallResponsivenessTest, AVideoCallFromAFarCameraLeavesTheWindowResponsive) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    videoCallStaysResponsive(true);
}

TEST_F(ProcessCallResponsivenessTest, AVideoCallWithoutCamerasLeavesTheWindowResponsiveThroughItsTimeout) {
    if (!testsupport::Kamailio::available()) GTEST_SKIP() << "kamailio is not installed";
    videoCallStaysResponsive(false);
}

// The video lines of the SIP messages baresip received, with their ports.
std::vector<std::string> videoLinesWithAPort(const std::string& trace) {
    std::vector<std::string> found;
    const std::regex line("m=video [1-9][0-9]*[^\r\n]*");
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), line); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

TEST_F(ProcessCallResponsivenessTest, AVoiceCallHeldAndResumedFiveTimesStaysAVoiceCall) {
    if (!testsupport::Kamailio::available() || !testsupport::Baresip::available())
        GTEST_SKIP() << "kamailio or baresip is not installed";
    AliceOrganisation org;
    Home home;
    std::optional<AppRun> app;
    int port = 0;
    ASSERT_NO_FATAL_FAILURE(signIn(org, home, app, port));
    testsupport::Baresip::Options options = org.colleague();
    options.sipTrace = true;
    testsupport::Baresip bob(options);
    ASSERT_TRUE(bob.start()) << bob.error();
    ASSERT_TRUE(bob.command("dial", "sip:7881000001@" + org.kamailio.domain()));
    ASSERT_NO_FATAL_FAILURE(answerFromThePrompt(*app));
    ASSERT_TRUE(bob.waitForLog("Call established", 20)) << bob.log() << app->log();

    // Each toggle reaches the call window on the main thread, which sets the agent status.
    auto statusBecomes = [&](const std::string& status) {
        return waitFor([&] {
            // The reply is UTF-16: its ASCII with a zero byte after each character.
            std::string reply = controlGet(port, "/agentStatus?");
            reply.erase(std::remove(reply.begin(), reply.end(), '\0'), reply.end());
            return reply.find(status) != std::string::npos;
        }, kAnswerBound);
    };
    // The re-INVITEs of alice that bob took.
    const auto reInvites = [&] { return occurrences(bob.log(), "call: got re-INVITE"); };
    ResponsivenessProbe probe(*app, port);
    for (int round = 1; round <= 5; ++round) {
        ASSERT_FALSE(controlGet(port, "/hold?").empty());
        EXPECT_TRUE(statusBecomes("In_Hold")) << "hold " << round << " was not taken within 1 s";
        ASSERT_TRUE(waitFor([&] { return reInvites() >= size_t(2 * round - 1); }, 10)) << bob.log();
        ASSERT_FALSE(controlGet(port, "/hold?").empty());
        EXPECT_TRUE(statusBecomes("In_Talk")) << "resume " << round << " was not taken within 1 s";
        ASSERT_TRUE(waitFor([&] { return reInvites() >= size_t(2 * round); }, 10)) << bob.log();
        EXPECT_TRUE(probe.once()) << probe.report();
    }
    // Ten re-INVITEs came to bob; none offers video.
    EXPECT_EQ(reInvites(), 10u) << bob.log();
    const auto video = videoLinesWithAPort(bob.log());
    EXPECT_TRUE(video.empty()) << video.front();
    EXPECT_TRUE(probe.forSeconds(60)) << probe.report() << app->log();
    EXPECT_EQ(app->log().find("create Lumoro video window"), std::string::npos) << "no video window was opened";
    EXPECT_TRUE(showsWindowOfSize(600)) << "the call is up at the end";
    ASSERT_TRUE(bob.command("hangup"));
    EXPECT_TRUE(waitFor([&] { return !showsWindowOfSize(600); }, 20)) << app->log();
    expectItEndsOnSigterm(*app);
}

}  // namespace
}  // namespace apptest
