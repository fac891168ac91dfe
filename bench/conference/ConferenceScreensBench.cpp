// Three figures, each beside a reference measured in the same run (medians):
// - the conference detail screen with 200 members: from the moment the
//   service sends the reload reply to the member list drawn, beside a kit
//   list (OVTableView) of 200 plain rows filled and drawn (target: within
//   twice the reference and under 100 ms);
// - the same reload beside the same reply read through the same service
//   layer into a kit list of 200 plain rows, drawn: the reply's transfer
//   and reading are in both, so the ratio is the screen's own part;
// - the owner's start of the conference call, from the press to the INVITE
//   at kamailio, the service answering the reservation and the record update
//   at once (20 starts; SIPp answers as the room), beside the telephony
//   service's own call to the same number (target 50 ms).
// Offscreen; prints its figures in the shared benchmark form.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "InviteWatch.h"
#include "benchsupport/Report.h"
#include "conference/ConferenceContext.h"
#include "conference/detail/ConferenceMainUIViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "schema/local/TL_conversation.h"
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
#include "uikit/views/OVView.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// Drives the real conference screen and a plain kit list through one local HTTP service and times
// them against each other. Service stamps a conference reload just before answering it; the
// measuring functions note how many stamps exist, cause a reload, run the application's loop until
// the list is full, draw, and subtract the stamp at the noted index. benchOwnersStart installs its
// own ConferenceContext with a phoneCallCenter set up for SIP, and takes its end times from
// InviteWatch instead. A context has to be installed before either benchmark, because the reply
// reader calls through ConferenceContext::current().
constexpr int kMembers = 200;
constexpr int kRuns = 9;
constexpr int kStarts = 20;
// Serves as the store's call id, the myPhone default and the SIP account, and in the start
// benchmark as the conference's owner and first member. These uses have to agree, so change them
// together.
constexpr const char* kOwn = "7880001";

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Takes a copy because sorting reorders it. With an even count the upper middle is returned: 20
// values give index 10, the 11th smallest, while 9 values give index 4, the true middle. An empty
// list gives -1, which no real duration can be.
double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs the loop in slices of 1 ms and tests after each one, so a result is noticed up to a slice
// late. The last done() lets a condition met in the final slice still count, so done must be
// repeatable without side effects.
bool runUntil(plat::Application& app, const std::function<bool()>& done, double seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && Clock::now() < deadline) app.runFor(0.001);
    return done();
}

// Ids run from "78831000" for i = 0 to "78831199" for i = 199, so no two members collide and none
// equals kOwn.
plat::Value conferenceObject(int members) {
    plat::Value list = plat::Value::array();
    for (int i = 0; i < members; ++i)
        list.push_back({{"lumoro_id", "7883" + std::to_string(1000 + i)}, {"display_name", "Member " + std::to_string(i)},
                        {"phone_number", ""}, {"email", ""}, {"head_image", ""}});
    // The group and password here are the ones dialog() and replyReadIntoPlainList ask with; the
    // room name, dial-in number and codes repeat those of the reservation reply in Service.
    return {{"conf_id", 77},          {"conf_name", "Bench"},   {"group_uuid", "grp-bench"},
            {"password", "pw"},       {"server_conf_name", "room-77"}, {"host_access", "1111"},
            {"guest_access", "2222"}, {"dialin_number", "+4000"},   {"type", ""},
            {"has_video", 0},         {"members", list}};
}

std::shared_ptr<TL_conversation> dialog(const std::string& owner) {
    auto conference = lumConference::init();
    conference->groupUuid = std::string("grp-bench");
    conference->password = std::string("pw");
    conference->lumUserID = owner;
    auto conversation = std::make_shared<TL_conversation>();
    conversation->wType = 2;
    conversation->conference = conference;
    return conversation;
}

// The handler captures this; the mutex member keeps the struct from being copied or moved, so that
// pointer stays good for the object's life.
struct Service {
    testsupport::TestService http;
    std::mutex mutex;
    // Grows by one entry per conference GET and is not cleared, so its size before a request is
    // the index of that request's stamp.
    std::vector<Clock::time_point> reloadsSent;
    // Set by each benchmark before its first request: kMembers members for the reload figures,
    // three for the owner's start.
    plat::Value reload;

    Service() {
        http.handleOthers([this](const testsupport::RecordedRequest& request) {
            using testsupport::Reply;
            // The search is case-sensitive, so the lower-case reservation path below does not
            // match here.
            if (request.path.find("/Conference/") != std::string::npos && request.method == "GET") {
                std::lock_guard guard(mutex);
                // Stamped before the reply is built, so turning 200 members into JSON and sending
                // them falls inside the measured time, for the screen and for its reply-reading
                // reference alike.
                reloadsSent.push_back(Clock::now());
                return Reply::json({{"status", "ok"}, {"conference", reload}});
            }
            // The dial-in number and host code given here make up "+4000#1111", the number
            // benchOwnersStart registers for the room.
            if (request.path == "/restapi/conference/")
                return Reply::json({{"conference", {{"name", "room-77"}, {"dialin_number", "+4000"},
                                                    {"host_access", "1111"}, {"guest_access", "2222"}}}});
            return Reply::json({{"status", "ok"}, {"response", {{"status", "ok"}}}});
        });
    }
};

// A kit list of plain rows, the reference of the member list.
class PlainRows : public OVTableViewDelegate {
public:
    double rowHeight(uint64_t, const OVRowItemPtr&) override { return 56; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t, const OVRowItemPtr&) override {
        // Dereferences table unchecked, so the pointer has to be set before the list can ask for a
        // row. The height of 56 must stay in step with rowHeight.
        return table->cacheViewForClass<OVRowView>("plain", plat::Size(600, 56));
    }
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return false; }
    bool selectionWillChange(int64_t, const OVRowItemPtr&) override { return false; }
    void selectionDidChange(int64_t, const OVRowItemPtr&) override {}
    OVTableView* table = nullptr;
};

struct PlainItem : OVRowItem {
    explicit PlainItem(uint64_t id) : id_(id) {}
    // The id doubles as the hash; the callers number their items from 1 upwards, which keeps it
    // unique within a list.
    uint64_t hash() override { return id_; }
    uint64_t id_;
};

// A shown window holding an empty kit list of plain rows, drawn once.
struct PlainListWindow {
    // Members are destroyed in reverse order, so the list's pointer is released before the
    // delegate it was given, and the window goes last.
    plat::Window window{plat::Rect(100, 100, 600, 700)};
    PlainRows rows;
    std::shared_ptr<OVTableView> table = OVTableView::make(plat::Rect(0, 0, 600, 700));
    PlainListWindow() {
        window.makeKeyAndOrderFront();
        // Comes before setDelegate, since viewForRow would otherwise work on a null table.
        rows.table = table.get();
        table->setDelegate(&rows);
        window.contentView()->addSubview(table->containerView());
        window.displayIfNeeded();
    }
};

// The window is made and drawn before the clock starts, so the figure covers creating the items,
// inserting them and drawing. It uses 202 items, the same count memberListDrawn waits for.
double plainListDrawn() {
    PlainListWindow list;
    auto& table = list.table;
    plat::Window& window = list.window;
    auto start = Clock::now();
    std::vector<OVRowItemPtr> items;
    for (int i = 0; i < kMembers + 2; ++i) items.push_back(std::make_shared<PlainItem>(uint64_t(i + 1)));
    table->insert(items, 0, false);
    table->reloadData();
    window.displayIfNeeded();
    double ms = msBetween(start, Clock::now());
    table->setDelegate(nullptr);
    return ms;
}

// Uses a new window and screen on each call, drawn once empty before the reload so that their
// first drawing is not timed. Gives -1 when no reload was stamped.
double memberListDrawn(plat::Application& app, Service& service, const ConferenceLinks& links) {
    plat::Window window(plat::Rect(100, 100, 600, 700));
    window.makeKeyAndOrderFront();
    auto screen = OVViewController::make<ConferenceMainUIViewController>(plat::Rect(0, 0, 600, 700), links);
    window.contentView()->addSubview(screen->view());
    window.displayIfNeeded();
    size_t before;
    {
        // The lock is held for this read alone; kept during the wait below, it would stop the
        // handler from stamping and answering.
        std::lock_guard guard(service.mutex);
        before = service.reloadsSent.size();
    }
    screen->setDialog(dialog("7889999"));
    // The application's own wait checks after every event it handles: the
    // list is seen full right after the reply's handler filled it, not at the
    // next turn of a polling step (up to the loop's 5 ms wake-up).
    app.runUntil([&] { return screen->tableView()->count() == size_t(kMembers + 2); }, 10);
    window.displayIfNeeded();
    auto drawn = Clock::now();
    std::lock_guard guard(service.mutex);
    if (service.reloadsSent.size() <= before) return -1;
    // Takes the first stamp after setDialog, not the latest: with 3 stamps noted before, index 3
    // is read even if a further reload followed.
    return msBetween(service.reloadsSent[before], drawn);
}

// The reload reply read as the screen reads it (the same request, service
// layer and loop) into a kit list of plain rows, one per member, drawn.
double replyReadIntoPlainList(plat::Application& app, Service& service) {
    PlainListWindow list;
    auto& table = list.table;
    plat::Window& window = list.window;
    size_t before;
    {
        std::lock_guard guard(service.mutex);
        before = service.reloadsSent.size();
    }
    // Set on failure too, so an error ends the wait at once instead of after ten seconds. The list
    // then holds 0 + 2 rows, which is not 202, and the function gives -1.
    bool filled = false;
    ConferenceContext::current().api->webGetConferenceInfo(
        "grp-bench", "pw", "7889999", [&](const plat::Value& reply, const std::optional<RestError>& error) {
            size_t members = 0;
            if (!error && reply.contains("conference") && reply.at("conference").contains("members"))
                members = reply.at("conference").at("members").size();
            std::vector<OVRowItemPtr> items;
            for (size_t i = 0; i < members + 2; ++i) items.push_back(std::make_shared<PlainItem>(uint64_t(i + 1)));
            table->insert(items, 0, false);
            table->reloadData();
            filled = true;
        });
    app.runUntil([&] { return filled; }, 10);
    window.displayIfNeeded();
    auto drawn = Clock::now();
    table->setDelegate(nullptr);
    std::lock_guard guard(service.mutex);
    if (service.reloadsSent.size() <= before || table->count() != size_t(kMembers + 2)) return -1;
    return msBetween(service.reloadsSent[before], drawn);
}

void benchReload(plat::Application& app, Service& service) {
    service.reload = conferenceObject(kMembers);
    ConferenceLinks links = ConferenceLinks::unlinked();
    // One pass of each kind is thrown away, so that first-use costs do not fall on the first
    // measured run.
    memberListDrawn(app, service, links);  // warm fonts and the list's views
    plainListDrawn();
    replyReadIntoPlainList(app, service);
    std::vector<double> list, plain, replyRead;
    // The three kinds take turns within a run, so a slow spell of the machine touches all of them
    // and not just one median.
    for (int run = 0; run < kRuns; ++run) {
        list.push_back(memberListDrawn(app, service, links));
        plain.push_back(plainListDrawn());
        replyRead.push_back(replyReadIntoPlainList(app, service));
    }
    // The same median of the screen is reported twice: here beside the plain list with no target
    // attached, below beside the reply reading, where the limit of 2 applies.
    benchsupport::report({"conference.detail_200_members_reply_to_list", median(list), "ms", median(plain),
                          "a kit list of 200 plain rows filled and drawn", {}});
    benchsupport::report({"conference.detail_200_members_reply_to_list_beside_reply_read", median(list), "ms",
                          median(replyRead),
                          "the same reply read by the service layer into a kit list of 200 plain rows, drawn",
                          benchsupport::ratioAtMost(2)});
}

// The order matters: kamailio first, then the local account, the room, the room's registration,
// and only then the screen. Returns 1 when a helper fails or any of the starts brought no INVITE;
// missing direct calls are printed but do not change the result.
int benchOwnersStart(plat::Application& app, Service& service, sqlBase& store, lumRestfulAPI& api,
                     plat::UserDefaults& defaults) {
    testsupport::Kamailio kamailio;
    if (!kamailio.start()) {
        std::fprintf(stderr, "kamailio did not start: %s\n", kamailio.error().c_str());
        return 1;
    }
    // An empty device list and a null device let calls run on a machine without sound hardware.
    // The catalog is set before the center exists and emptied only after its SIP side is torn
    // down.
    SoundDeviceCatalog devices;
    devices.list = [] { return std::vector<media::SoundDeviceInfo>{}; };
    devices.open = [](int, int) { return std::make_unique<media::NullSoundDevice>(); };
    engine_set_sound_device_catalog(devices);
    auto center = phoneCallCenter::create({&store, &api, &defaults, nullptr});
    // Replaces the context from main, whose center has no SIP account, before the screen is made.
    ConferenceContext::install({&store, &api, &defaults, center.get()});
    plat::Value proxy = {{"host", "127.0.0.1"}, {"transport", "UDP"}, {"port", kamailio.udpPort()}};
    center->setUpWithSipInfo(plat::Value{{"phone", kOwn}, {"sip_passwd", kamailio.password()},
                                         {"sip_realm", kamailio.domain()}, {"sip_authid", kOwn},
                                         {"sip_proxies", {proxy}}},
                             {});
    runUntil(app, [&] { return center->mLastRegisterSucess() != 0; }, 10);

    const std::string data = LUMORO_CONFERENCE_DATA_DIR;
    testsupport::Sipp room({.scenario = data + "/conference-room.xml"});
    if (!room.start()) {
        std::fprintf(stderr, "SIPp did not start: %s\n", room.error().c_str());
        return 1;
    }
    const std::string number = "+4000#1111";
    // Registers the room's number at kamailio with the room's own SIP port as contact, so calls to
    // that number are passed on to it. That is why the room is started first.
    testsupport::Sipp registration({.scenario = data + "/register-host.xml",
                                    .remote = "127.0.0.1:" + std::to_string(kamailio.udpPort()),
                                    .calls = 1,
                                    .extraArguments = {"-key", "user", number, "-au", number, "-ap",
                                                       kamailio.password(), "-key", "domain", kamailio.domain(),
                                                       "-key", "host_port", std::to_string(room.sipPort())}});
    if (!registration.start() || registration.waitForExit(15) != 0) {
        std::fprintf(stderr, "the room did not register:\n%s\n", registration.log().c_str());
        return 1;
    }

    service.reload = conferenceObject(3);
    // Makes the local user a member: the ids become 7880001, 78831001 and 78831002.
    service.reload["members"][0]["lumoro_id"] = kOwn;
    ConferenceLinks links = ConferenceLinks::unlinked();
    auto screen = OVViewController::make<ConferenceMainUIViewController>(plat::Rect(0, 0, 600, 700), links);
    screen->setDialog(dialog(kOwn));
    // The press below has to be the owner's, so the reload must first have filled in the
    // conference and the host flag.
    runUntil(app, [&] { return screen->mConference() != nullptr && screen->mIsHost; }, 10);

    // The watch reads the log from its beginning, so its index 0 is the first INVITE ever logged.
    // Nothing before this point places a call; one added earlier would shift the indexes used
    // below.
    benchconf::InviteWatch watch(kamailio.caFile().parent_path() / "kamailio.log");
    // Shared by both kinds of call: round 0 uses indexes 0 and 1, round 1 uses 2 and 3. It
    // advances even when a wait times out.
    size_t invites = 0;
    auto waitInvite = [&](size_t index) {
        runUntil(app, [&] { return watch.seen(index).has_value(); }, 10);
        return watch.seen(index);
    };
    // Lets the hang-up finish, plus 50 ms, so that the next timed call does not compete with the
    // end of the last one.
    auto settle = [&] {
        runUntil(app, [&] { return !center->mInCall(); }, 5);
        app.runFor(0.05);
    };
    std::vector<double> starts, direct;
    for (int round = 0; round < kStarts; ++round) {
        // Taken before the press, so the reservation and record update requests are part of the
        // figure. InviteWatch uses the same steady clock, and its pause of 200 microseconds
        // between reads delays both kinds of call alike.
        auto pressed = Clock::now();
        screen->doConfStartOrStop();
        if (auto seen = waitInvite(invites++)) starts.push_back(msBetween(pressed, *seen));
        // The same method starts and stops, so the second press must wait until the first has
        // taken effect.
        runUntil(app, [&] { return screen->mIsAudioStarted; }, 5);
        app.runFor(0.05);
        screen->doConfStartOrStop();
        settle();

        auto start = Clock::now();
        int32_t call = center->callConference(number, plat::Value::object());
        if (auto seen = waitInvite(invites++)) direct.push_back(msBetween(start, *seen));
        app.runFor(0.05);
        center->endCall(call, false);
        settle();
    }
    if (starts.size() != kStarts || direct.size() != kStarts)
        std::fprintf(stderr, "only %zu starts and %zu calls reached kamailio\n", starts.size(), direct.size());
    benchsupport::report({"conference.owner_start_to_invite", median(starts), "ms", median(direct),
                          "the telephony service's own call to the room", benchsupport::valueBelow(50)});
    // The screen goes first, while the center and the context it was working with still exist.
    screen.reset();
    center->tearDownSip();
    engine_set_sound_device_catalog({});
    ConferenceContext::install({});
    return starts.size() == kStarts ? 0 : 1;
}

}  // namespace

// The platform variable is set before Application is built and does not replace a value already in
// the environment. The inner block destroys the store, service and application before the sandbox
// they ran in is removed.
int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::makeSandbox("lumoro-conference-screens-bench");
    int status = 0;
    {
        plat::Application app(argc, argv);
        testsupport::TempDir folder;
        sqlBase store(folder.path(), SecretStore::openFile(folder / "secrets.dat", folder / "secrets.key"));
        store.setUserid(1);
        store.setMCallId(std::string(kOwn));
        plat::UserDefaults defaults(folder / "defaults.json");
        defaults.set("myPhone", kOwn);
        // Built before the api, which needs its address for both roots.
        Service service;
        lumRestfulAPI api;
        api.setMUrlRoot(service.http.url("/restapi/"));
        api.setMWebRoot(service.http.url("/web/"));
        api.setMToken("bench");
        // Gets no SIP account; it only completes the context for the reload figures.
        auto idle = phoneCallCenter::create({&store, &api, &defaults, nullptr});
        ConferenceContext::install({&store, &api, &defaults, idle.get()});
        benchReload(app, service);
        status = benchOwnersStart(app, service, store, api, defaults);
        ConferenceContext::install({});
    }
    testsupport::removeSandbox();
    return status;
}
