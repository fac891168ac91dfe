// Two figures, each beside a reference measured in the same run (medians):
// - the conference creation screen's first frame with 199 members made from
//   cached directory users (their head images in the store), beside the same
//   screen's first frame without members (target 100 ms);
// - a meeting join from the moment the service sends the join information
//   to the INVITE at kamailio (20 joins; SIPp answers as the join host),
//   beside the telephony service's own call to the same host (target 50 ms).
// Offscreen; prints its figures in the shared benchmark form.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "InviteWatch.h"
#include "benchsupport/Report.h"
#include "conference/ConferenceContext.h"
#include "conference/compose/ComposeActionConferenceBehavior.h"
#include "conference/compose/ComposeConferenceCreateViewController.h"
#include "conference/links/PhoneCallCenterTelephony.h"
#include "conference/meeting/ShowMeetingKeyViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "service/lumRestfulAPI.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/media/SoundDevice.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "testsupport/Kamailio.h"
#include "testsupport/Sipp.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"
#include "uikit/screens/OVNavigationController.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// The figure's name in the report spells out 199 as well, so a change here needs one there.
constexpr int kMembers = 199;
// Odd, so the median is a true middle run: of nine sorted times, index 9 / 2 = 4 has four on
// either side.
constexpr int kFrames = 9;
constexpr int kJoins = 20;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Takes the list by value, so sorting leaves the caller's order alone. An even count gives the
// upper of the two middle values, not their mean: {4, 1, 3, 2} sorts to 1, 2, 3, 4 and index 2
// gives 3. An empty list gives -1, which no measured time can be.
double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the event loop until the condition holds or the time is up.
bool runUntil(plat::Application& app, const std::function<bool()>& done, double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && Clock::now() < deadline) app.runFor(0.001);  // the loop takes whole milliseconds
    // The loop ends either on the condition or on the deadline, so the condition is asked once
    // more to tell which. It therefore runs at least twice and must bear being repeated.
    return done();
}

// Everything follows from the index, so the pictures saved in the store and the members made later
// agree on names without a table. Index 7 gives id "78831007", "Member 7", phone "847" and picture
// "head7.png".
class CachedUser : public DirectoryUserRecord {
public:
    // Adding 1000 keeps the ids at one length: indexes 0 to 198 give "78831000" to "78831198".
    explicit CachedUser(int index) : id_("7883" + std::to_string(1000 + index)), index_(index) {}
    std::string lumUserId() const override { return id_; }
    std::string getName() const override { return "Member " + std::to_string(index_); }
    std::optional<std::string> getPhone() const override { return "84" + std::to_string(index_); }
    std::optional<std::string> headimage() const override { return "head" + std::to_string(index_) + ".png"; }

private:
    std::string id_;
    int index_;
};

// The screen's first frame after making `members` members from the cached users.
double creationFirstFrame(plat::Application& app, const std::vector<std::shared_ptr<CachedUser>>& users, int members) {
    // The clock starts before the members are made, so the figure holds their making and the
    // building of the window and screen, not the painting alone.
    auto start = Clock::now();
    lumConference::MemberList made;
    ComposeResult result;
    // With 0 members the loop is skipped and the result stays empty, which is the reference run.
    // The index is not checked, so `members` must not exceed users.size().
    for (int i = 0; i < members; ++i) {
        made.push_back(lumConferenceMember::initWithDirectoryUser(*users[static_cast<size_t>(i)]));
        result.multiObjects.push_back(std::make_shared<SelectUserItem>(users[static_cast<size_t>(i)]));
    }
    auto action = ComposeAction::make<ComposeActionConferenceBehavior>(ConferenceLinks::unlinked());
    action->setResult(result);
    plat::Window window(plat::Rect(100, 100, 480, 640));
    auto navigation = OVViewController::make<OVNavigationController>(plat::Rect(0, 0, 480, 640));
    auto screen = OVViewController::make<ComposeConferenceCreateViewController>(plat::Rect(0, 0, 480, 590));
    window.contentView()->addSubview(navigation->view());
    screen->setAction(action);
    navigation->pushViewController(screen, false);
    std::optional<Clock::time_point> shown;
    // Set before the window is ordered front, or the first frame could pass unnoticed and the wait
    // below would run its full 5 s.
    window.setFirstFrameHandler([&] { shown = Clock::now(); });
    window.makeKeyAndOrderFront();
    runUntil(app, [&] { return shown.has_value(); }, 5);
    // -1 stands for no frame within the 5 s.
    return shown ? msBetween(start, *shown) : -1;
}

// Fills the store with one head image per user, then times the screen with all of them and with
// none.
void benchCreationScreen(plat::Application& app, sqlBase& store) {
    std::vector<std::shared_ptr<CachedUser>> users;
    plat::ImagePtr face = plat::Image::filled({80, 80}, plat::Color::rgb255(60, 140, 200));
    std::filesystem::path png = testsupport::sandboxHome() / "head.png";
    // The picture goes through a file because the store is given encoded PNG bytes, not an image
    // object.
    face->writePNG(png);
    std::ifstream in(png, std::ios::binary);
    Blob bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int i = 0; i < kMembers; ++i) {
        users.push_back(std::make_shared<CachedUser>(i));
        // The same bytes are saved for each user, but under the user's own picture name and id, so
        // each member has an entry of its own.
        store.saveUserHeadImageTosql(bytes, *users.back()->headimage(), users.back()->lumUserId());
    }
    creationFirstFrame(app, users, kMembers);  // warm fonts and the picture decoder
    std::vector<double> full, empty;
    // Full and empty runs alternate, so a machine growing slower or faster weighs on both medians
    // alike.
    for (int run = 0; run < kFrames; ++run) {
        full.push_back(creationFirstFrame(app, users, kMembers));
        empty.push_back(creationFirstFrame(app, users, 0));
    }
    benchsupport::report({"conference.create_screen_199_members_first_frame", median(full), "ms", median(empty),
                          "the same screen without members", benchsupport::valueBelow(100)});
}

// Remembers the id of the latest call, whoever asked for it, so that one hang-up step can serve
// the screen's joins and the direct calls.
class PlainTelephony : public PhoneCallCenterTelephony {
public:
    using PhoneCallCenterTelephony::PhoneCallCenterTelephony;
    int32_t lastCall = -1;
    int32_t call(const std::string& n, bool v, bool h, bool m, const std::string& c) override {
        return lastCall = PhoneCallCenterTelephony::call(n, v, h, m, c);
    }
};

// The call windows a join would open: counted, not shown.
struct CountedCallWindows : MeetingCallScreens {
    size_t opened = 0;
    void openCallWindow(const MeetingCallWindowRequest&) override { ++opened; }
};

// Returns 0 only when an INVITE was seen for each of the joins; a helper that fails to start or
// register gives 1 at once, with no figure reported.
int benchMeetingJoin(plat::Application& app, sqlBase& store, plat::UserDefaults& defaults) {
    testsupport::Kamailio kamailio;
    if (!kamailio.start()) {
        std::fprintf(stderr, "kamailio did not start: %s\n", kamailio.error().c_str());
        return 1;
    }
    // No devices are listed and opening one gives a null device, so the calls need no sound
    // hardware. The catalog is set for the whole engine and is emptied again at the end.
    SoundDeviceCatalog devices;
    devices.list = [] { return std::vector<media::SoundDeviceInfo>{}; };
    devices.open = [](int, int) { return std::make_unique<media::NullSoundDevice>(); };
    engine_set_sound_device_catalog(devices);

    // Guards `sent`, which the service's request handler fills and the join loop reads.
    std::mutex sentMutex;
    std::vector<Clock::time_point> sent;
    testsupport::TestService service;
    service.handleOthers([&](const testsupport::RecordedRequest& request) {
        if (request.path.find("getJoinMeetingInfo") != std::string::npos) {
            std::lock_guard guard(sentMutex);
            // Noted just before the reply is built, so making and sending the JSON count towards
            // the join's time.
            sent.push_back(Clock::now());
            // "8001" is the user that SIPp registers below, so the call a join makes finds a host
            // that answers.
            return testsupport::Reply::json(
                {{"status", "ok"}, {"results", {{"join_host", "8001"}, {"origin_host", "9001"}, {"resolution", "720p"}}}});
        }
        return testsupport::Reply::json({{"status", "ok"}, {"results", plat::Value::array()}});
    });
    lumRestfulAPI api;
    api.setMNewWebRoot(service.url("/new/"));
    api.setMToken("bench");
    // Replaces the context set in main, which has no API object; the join needs one that points to
    // the test service.
    ConferenceContext::install({&store, &api, &defaults});
    defaults.set("myPhone", "alice");
    store.setMCallId(std::string("alice"));

    auto center = phoneCallCenter::create({&store, &api, &defaults, nullptr});
    plat::Value proxy = {{"host", "127.0.0.1"}, {"transport", "UDP"}, {"port", kamailio.udpPort()}};
    center->setUpWithSipInfo(plat::Value{{"phone", "alice"}, {"sip_passwd", kamailio.password()}, {"sip_realm", kamailio.domain()},
                              {"sip_authid", "alice"}, {"sip_proxies", {proxy}}},
                             {});
    runUntil(app, [&] { return center->mLastRegisterSucess() != 0; }, 10);

    const std::string data = LUMORO_CONFERENCE_DATA_DIR;
    // Started before the registration, which has to pass on the port this host listens on.
    testsupport::Sipp host({.scenario = data + "/meeting-host.xml"});
    if (!host.start()) {
        std::fprintf(stderr, "SIPp did not start: %s\n", host.error().c_str());
        return 1;
    }
    // A second SIPp makes a single registration and exits: it tells kamailio that user 8001 is
    // reached at the first one's port. Exit status 0 within 15 s is required before a call is
    // tried.
    testsupport::Sipp registration({.scenario = data + "/register-host.xml",
                                    .remote = "127.0.0.1:" + std::to_string(kamailio.udpPort()),
                                    .calls = 1,
                                    .extraArguments = {"-key", "user", "8001", "-au", "8001", "-ap", kamailio.password(),
                                                       "-key", "domain", kamailio.domain(), "-key", "host_port",
                                                       std::to_string(host.sipPort())}});
    if (!registration.start() || registration.waitForExit(15) != 0) {
        std::fprintf(stderr, "the join host did not register:\n%s\n", registration.log().c_str());
        return 1;
    }

    // The screen and the direct calls share this one object, so `lastCall` is right after either.
    auto telephony = std::make_shared<PlainTelephony>(center);
    auto windows = std::make_shared<CountedCallWindows>();
    ConferenceLinks links{nullptr, telephony, windows, nullptr};
    auto screen = OVViewController::make<ShowMeetingKeyViewController>(plat::Rect(0, 0, 320, 100), links);
    // Asked for its effect: the view has to exist before the key field inside it is filled.
    screen->view();
    screen->meetingKeyView()->meetingKeyField()->setStringValue(std::string("MK12345"));

    // kamailio writes its log beside its certificate.
    benchconf::InviteWatch watch(kamailio.caFile().parent_path() / "kamailio.log");
    // Index of the next INVITE in the watch, moved on by joins and direct calls alike: round 0
    // waits for 0 and 1, round 3 for 6 and 7. Each call must therefore add exactly one entry, or
    // later times would be matched to the wrong call.
    size_t invites = 0;
    // Gives the time at which the INVITE was seen, or nothing after 10 s.
    auto waitInvite = [&](size_t index) {
        runUntil(app, [&] { return watch.seen(index).has_value(); }, 10);
        return watch.seen(index);
    };
    // Ends the call and waits until the center reports none, then runs the loop 50 ms more, so the
    // next measurement does not start amid the last call's ending.
    auto hangUp = [&] {
        center->endCall(telephony->lastCall, true);
        runUntil(app, [&] { return !center->mInCall(); }, 5);
        app.runFor(0.05);
    };
    std::vector<double> joins, direct;
    for (int round = 0; round < kJoins; ++round) {
        screen->meetingKeyView()->actionJoinMeetingKey();
        auto at = waitInvite(invites++);
        Clock::time_point replied;
        {
            std::lock_guard guard(sentMutex);
            // Read after the wait, since the INVITE follows the reply: the newest entry is then
            // this round's. A reply noted at 100 ms and an INVITE at 112 ms count as 12 ms; the
            // request before the reply is left out.
            replied = sent.back();
        }
        if (at) joins.push_back(msBetween(replied, *at));
        hangUp();

        // No web request comes first here, so the clock starts at the call itself. What the joins
        // take beyond this is the handling of the reply.
        auto start = Clock::now();
        telephony->call("8001", true, false, false, "MK12345");
        if (auto seen = waitInvite(invites++)) direct.push_back(msBetween(start, *seen));
        hangUp();
    }
    if (joins.size() != kJoins || direct.size() != kJoins)
        std::fprintf(stderr, "only %zu joins and %zu calls reached kamailio\n", joins.size(), direct.size());
    benchsupport::report({"conference.meeting_join_reply_to_invite", median(joins), "ms", median(direct),
                          "the telephony service's own call to the host", benchsupport::valueBelow(50)});
    // SIP is torn down first, while kamailio still runs and the sound catalog is still in place.
    center->tearDownSip();
    engine_set_sound_device_catalog({});
    // The installed context points to `api`, a local of this function, so it must be cleared
    // before returning.
    ConferenceContext::install({});
    // The status follows the joins alone; the direct calls serve as the reference.
    return joins.size() == kJoins ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::makeSandbox("lumoro-conference-bench");
    int status = 0;
    {
        // The inner block closes the application, store and defaults before the sandbox is
        // removed. Within it the folder is declared ahead of the store and defaults, so it
        // outlives both.
        plat::Application app(argc, argv);
        testsupport::TempDir folder;
        sqlBase store(folder.path(), SecretStore::openFile(folder / "secrets.dat", folder / "secrets.key"));
        store.setUserid(1);
        plat::UserDefaults defaults(folder / "defaults.json");
        // The creation screen is measured without an API object; the join benchmark installs its
        // own context over this one.
        ConferenceContext::install({&store, nullptr, &defaults});
        benchCreationScreen(app, store);
        status = benchMeetingJoin(app, store, defaults);
    }
    testsupport::removeSandbox();
    return status;
}
