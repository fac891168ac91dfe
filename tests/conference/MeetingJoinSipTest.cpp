// Joining a meeting end to end: the panel, the telephony service and the SIP
// engine register at kamailio, which routes the join to SIPp as the
// meeting's join host and answers. The capture size is set before the INVITE
// leaves, the INVITE carries the key, and as a mere participant only the
// plain layout reaches the engine's video link.

#include <gtest/gtest.h>

#include <mutex>

#include "ConferenceTestSupport.h"
#include "conference/call/switchLayoutController.h"
#include "conference/links/PhoneCallCenterTelephony.h"
#include "conference/meeting/ShowMeetingKeyViewController.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "sipengine/engine/VideoEngineLink.h"
#include "sipengine/media/SoundDevice.h"
#include "telephony/phoneCallCenter.h"
#include "testsupport/Kamailio.h"
#include "testsupport/Sipp.h"
#include "testsupport/SilentSoundDevices.h"

using namespace lumoro;
using testsupport::Reply;

namespace {

// One user name plays three parts: SIPp registers under it, the service returns it as join_host,
// and the traces are searched for it. The ACK and BYE checks spell out 8001 themselves, so a new
// value here has to be changed there too.
constexpr const char* kJoinHost = "8001";
constexpr const char* kKey = "MK12345";

// Notes the engine's capture size at the moment the call is placed.
class ProbeTelephony : public PhoneCallCenterTelephony {
public:
    using PhoneCallCenterTelephony::PhoneCallCenterTelephony;
    int32_t call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor,
                 const std::string& confNumber) override {
        // Read before the base class places the call, so a size that is set during or after
        // dialling does not count.
        sizeAtCall = {mainVideoSettings().width, mainVideoSettings().height};
        callId = PhoneCallCenterTelephony::call(number, hasVideo, hasHeader, hasMonitor, confNumber);
        return callId;
    }
    std::pair<int, int> sizeAtCall{0, 0};
    // Starts below zero, so the test's check for an id of at least 0 fails when no call went
    // through the probe.
    int32_t callId = -2;
};

// Keeps each layout mode it is given, in order. All three methods take the lock, so a mode may
// arrive on another thread while the test reads the list.
class RecordingVideoEngine : public conftest::QuietVideoEngine {
public:
    void setLayoutMode(int mode) override {
        std::lock_guard guard(mutex);
        modes.push_back(mode);
    }
    // Hands out a copy, which the test can walk without holding the lock.
    std::vector<int> layoutModes() {
        std::lock_guard guard(mutex);
        return modes;
    }
    void clearModes() {
        std::lock_guard guard(mutex);
        modes.clear();
    }

    std::mutex mutex;
    std::vector<int> modes;
};

class MeetingJoinSipTest : public conftest::ConferenceTest {
protected:
    // The order matters: kamailio has to run before anything can register, and the join host needs
    // its port before that port can be registered. A failed ASSERT leaves SetUp at once, so later
    // members may still be null when TearDown runs.
    void SetUp() override {
        ConferenceTest::SetUp();
        ASSERT_TRUE(kamailio.start()) << kamailio.error();
        ASSERT_TRUE(testsupport::Sipp::available()) << "sip-tester is not installed";
        testsupport::useSilentSoundDevices();
        // The engine is given a plain pointer to a fixture member, so TearDown sets it back to
        // null before the fixture is destroyed.
        engine_set_video_engine(&video);

        // The same number is expected back as lumoro_id in the join report.
        defaults->set("myPhone", "alice");
        store->setMCallId(std::string("alice"));
        center = phoneCallCenter::create({store.get(), &api, defaults.get(), nullptr});
        plat::Value proxy = {{"host", "127.0.0.1"}, {"transport", "UDP"}, {"port", kamailio.udpPort()}};
        center->setUpWithSipInfo(plat::Value{{"phone", "alice"},
                                             {"sip_passwd", kamailio.password()},
                                             {"sip_realm", kamailio.domain()},
                                             {"sip_authid", "alice"},
                                             {"sip_proxies", {proxy}}},
                                 {});
        ASSERT_TRUE(center->mUacSetup());
        // The answer to the registration arrives through the event loop, so the loop is pumped for
        // up to ten seconds.
        ASSERT_TRUE(uitest::pumpUntil([&] { return center->mLastRegisterSucess() != 0; }, 10));

        std::string data = std::string(LUMORO_TEST_DATA_DIR) + "/";
        host = std::make_unique<testsupport::Sipp>(testsupport::Sipp::Options{
            .scenario = data + "meeting-host.xml",
            .extraArguments = {"-trace_msg", "-message_file", hostTrace().string()}});
        ASSERT_TRUE(host->start()) << host->error();
        // A second, short-lived SIPp registers 8001 on behalf of the host. It passes the host's
        // SIP port as a scenario key, runs one call and exits.
        testsupport::Sipp registration({.scenario = data + "register-host.xml",
                                        .remote = "127.0.0.1:" + std::to_string(kamailio.udpPort()),
                                        .calls = 1,
                                        .extraArguments = {"-key", "user", kJoinHost, "-au", kJoinHost, "-ap",
                                                           kamailio.password(), "-key", "domain", kamailio.domain(),
                                                           "-key", "host_port", std::to_string(host->sipPort())}});
        ASSERT_TRUE(registration.start()) << registration.error();
        // Exit code 0 means the registration scenario succeeded. Only then does kamailio know
        // where to send calls for 8001.
        ASSERT_EQ(registration.waitForExit(15), 0) << registration.log() << kamailio.log();

        // The probe takes the place of the telephony link, so the panel's join passes through it
        // on its way to the real service.
        probe = std::make_shared<ProbeTelephony>(center);
        links.telephony = probe;
        answer("getJoinMeetingInfo",
               Reply::json({{"status", "ok"},
                            {"results", {{"join_host", kJoinHost}, {"origin_host", "9001"}, {"resolution", "720p"}}}}));
    }
    // SIP is taken down first and the loop is pumped briefly while the center still exists, so
    // that work already queued can finish. The engine's video and sound hooks are cleared after
    // that.
    void TearDown() override {
        if (center) center->tearDownSip();
        uitest::pumpFor(0.05);
        center.reset();
        engine_set_video_engine(nullptr);
        engine_set_sound_device_catalog({});
        ConferenceTest::TearDown();
    }
    // Every message the join host sent and received, as SIPp traced them.
    std::filesystem::path hostTrace() const { return traces.path() / "host-messages.log"; }
    std::string hostMessages() const { return testsupport::readFile(hostTrace()); }
    // Counts the request line in a trace that is read afresh at each poll, for up to 15 seconds.
    // Repeated INVITEs count as well, so the result means at least that many.
    bool hostGotInvite(size_t count = 1) {
        return uitest::pumpUntil([&] {
            const std::string trace = hostMessages();
            size_t found = 0;
            for (size_t at = 0; (at = trace.find("INVITE sip:" + std::string(kJoinHost), at)) != std::string::npos; ++at)
                ++found;
            return found >= count;
        }, 15);
    }

    testsupport::Kamailio kamailio;
    RecordingVideoEngine video;
    std::shared_ptr<phoneCallCenter> center;
    testsupport::TempDir traces;
    // Declared after the trace directory and therefore destroyed before it, so SIPp goes first and
    // its message file's folder second.
    std::unique_ptr<testsupport::Sipp> host;
    std::shared_ptr<ProbeTelephony> probe;
};

TEST_F(MeetingJoinSipTest, TheJoinReachesTheHostWithTheKeyAfterTheCaptureSizeIsSet) {
    // Starts from a size other than 720p, so 1280x720 at the time of the call can only come from
    // the join.
    center->videoSetSettings(320, 240, 0, 0);
    defaults->set("meetingkey", kKey);
    auto screen = OVViewController::make<ShowMeetingKeyViewController>(plat::Rect(0, 0, 320, 100), links);
    // Loading the view builds the panel that the next line asks for.
    screen->view();
    screen->meetingKeyView()->actionJoinMeetingKey();

    ASSERT_TRUE(hostGotInvite()) << host->log() << kamailio.log();
    EXPECT_EQ(probe->sizeAtCall, std::make_pair(1280, 720));
    EXPECT_GE(probe->callId, 0);
    const std::string trace = hostMessages();
    // The key the user typed travels to the host in a SIP header of the INVITE.
    EXPECT_NE(trace.find("X-Join-Conf: MK12345"), std::string::npos) << trace;
    EXPECT_TRUE(kamailio.waitForLog("REQ INVITE", 5));
    ASSERT_EQ(callScreens->opened.size(), 1u);
    EXPECT_EQ(callScreens->opened[0].mCallid, probe->callId);
    auto report = waitFor("updateJoinMeetingInfo");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->field("lumoro_id"), "alice");

    // In the meeting as a participant, not its host: of the eight layouts only the plain one takes effect.
    ASSERT_TRUE(uitest::pumpUntil([&] { return hostMessages().find("ACK sip:8001") != std::string::npos; }, 10))
        << hostMessages();
    // Drops the modes set while the call was coming up, so that only the picker's choices are
    // judged.
    video.clearModes();
    auto picker = OVViewController::make<switchLayoutController>(plat::Rect(0, 0, 300, 100), probe);
    int closed = 0;
    // Each choice dismisses the picker, whether or not its layout takes effect, so eight choices
    // give eight dismissals.
    picker->setDismissHandler([&](switchLayoutController&) { ++closed; });
    picker->view();
    for (auto choose : {&switchLayoutController::layoutZero, &switchLayoutController::layoutOne,
                        &switchLayoutController::layoutTwo, &switchLayoutController::layoutThree,
                        &switchLayoutController::layoutFour, &switchLayoutController::layoutFive,
                        &switchLayoutController::layoutSix, &switchLayoutController::layoutSeven})
        ((*picker).*choose)();
    EXPECT_EQ(closed, 8);
    std::vector<int> modes = video.layoutModes();
    // Without this the loop below would pass on an empty list, when no layout had reached the
    // engine at all.
    EXPECT_FALSE(modes.empty());
    for (int mode : modes) EXPECT_EQ(mode, 0);

    center->endCall(probe->callId, true);
    // The hang-up counts only once the BYE shows up in the host's own trace.
    EXPECT_TRUE(uitest::pumpUntil([&] { return hostMessages().find("BYE sip:8001") != std::string::npos; }, 10));
}

}  // namespace
