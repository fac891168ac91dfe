// Prints, in the shared form of benchsupport/Report.h:
// - INVITE from a far end (a second stack user agent through kamailio) to the
//   incoming-call prompt on the main queue, median of 50, beside the engine's
//   own INVITE-to-callback time in the same run; and what the dispatch adds.
// - The duplicate check of a pushed message at 10,000 and 100,000 stored
//   messages, beside reading and decoding every stored message.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

#include "EngineRecorder.h"
#include "benchsupport/Report.h"
#include "platform/core/PlainMainLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/DesktopNotifications.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "testsupport/Kamailio.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// Takes its own copy, so sorting leaves the caller's samples in the order they were taken. An even
// count gives the upper of the two middle values, not their mean: of 50 rounds, the 26th smallest.
// No samples give 0.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Holds raw steady-clock ticks, so that benchInvite can rebuild a time point from them through
// Clock::duration. It stays 0 until the first onIncomingCall passes through timedCallback.
std::atomic<int64_t> gEngineCallbackAt{0};

// Stands in front of sipStackCallback and passes each event on unchanged, so calls still reach the
// call centre. The stamp is taken before forwarding; taken after it, work done inside
// sipStackCallback would count as the engine's time and not as dispatch.
void timedCallback(const char* name, const char* p1, const char* p2, const char* p3, const char* p4, const char* p5,
                   const char* p6, const char* p7, const char* p8) {
    if (std::strcmp(name, "onIncomingCall") == 0) gEngineCallbackAt = Clock::now().time_since_epoch().count();
    sipStackCallback(name, p1, p2, p3, p4, p5, p6, p7, p8);
}

// Stands in for the user interface: a prompt is only timed, and the other screens do nothing.
// Waiting code must watch count for a change, since at keeps the previous round's time until the
// next prompt.
class PromptClock : public TelephonyScreens {
public:
    void showIncomingCallPrompt(const IncomingCallPrompt&) override {
        at = Clock::now();
        ++count;
    }
    void showConferenceInvitation(const plat::Value&) override {}
    void askToCloseMeeting(std::function<void(MeetingCloseChoice)>) override {}
    void alertMsgWithTitle(const std::string&, const std::string&) override {}
    void showForcedLogoutAlert() override {}
    void showUnreadTotal(int32_t) override {}
    Clock::time_point at;
    int count = 0;
};

// The folder name depends on the process id alone, so two of these must not be alive at once. Each
// benchmark holds its own, and main runs them one after the other.
struct Fixture {
    std::filesystem::path folder;
    std::unique_ptr<sqlBase> store;
    std::unique_ptr<plat::UserDefaults> defaults;

    Fixture() {
        folder = std::filesystem::temp_directory_path() / ("telephony-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        store = std::make_unique<sqlBase>(folder, SecretStore::openFile(folder / "s.dat", folder / "s.key"));
        defaults = std::make_unique<plat::UserDefaults>(folder / "defaults.json");
        defaults->set("myPhone", "alice");
    }
    ~Fixture() {
        // The store goes before its folder does, so that the database is not open while its files
        // are removed. The error code overload keeps a failed removal from throwing out of the
        // destructor.
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// Both parties have to be registered before the first INVITE is timed: the far end as bob, then
// the call centre as alice, with up to 10 seconds for the latter. Any failure before the reports
// returns false, which main turns into exit code 1.
bool benchInvite(plat::PlainMainLoop& loop) {
    testsupport::Kamailio kamailio;
    if (!kamailio.start()) {
        std::fprintf(stderr, "kamailio did not start: %s\n", kamailio.error().c_str());
        return false;
    }
    SoundDeviceCatalog devices;
    // An empty device list and a null device let calls run on a machine without sound hardware.
    devices.list = [] { return std::vector<media::SoundDeviceInfo>{}; };
    devices.open = [](int, int) { return std::make_unique<media::NullSoundDevice>(); };
    engine_set_sound_device_catalog(devices);
    enginetest::FarEnd far;
    if (!far.start("bob", kamailio.domain(), kamailio.registrar("udp"), kamailio.proxy("udp"), kamailio.password())) {
        std::fprintf(stderr, "the far end did not register\n");
        return false;
    }
    Fixture fixture;
    auto screens = std::make_shared<PromptClock>();
    TelephonyLinks links = TelephonyLinks::unlinked();
    links.screens = screens;
    links.notifications = plat::DesktopNotifications::loggingOnly();
    auto center = phoneCallCenter::create({fixture.store.get(), nullptr, fixture.defaults.get(), nullptr}, links);
    center->setUpWithSipInfo(plat::Value{{"phone", "alice"},
                                         {"sip_passwd", kamailio.password()},
                                         {"sip_realm", kamailio.domain()},
                                         {"sip_authid", "alice"},
                                         {"sip_proxies", {{{"host", "127.0.0.1"}, {"transport", "UDP"},
                                                           {"port", kamailio.udpPort()}}}}},
                             {});
    if (!loop.runUntil([&] { return center->mLastRegisterSucess() != 0; }, 10)) return false;
    set_notify_callback(&timedCallback);

    std::vector<double> total, engine, added;
    for (int round = 0; round < 50; ++round) {
        // Taken before the call is made, so that only a prompt from this round ends the wait.
        const int before = screens->count;
        int farCall = -1;
        const auto start = Clock::now();
        far.endpoint.callMake(far.accountId, "sip:alice@" + kamailio.domain(), {}, &farCall, 0);
        if (!loop.runUntil([&] { return screens->count > before; }, 10)) return false;
        // The prompt follows from the forwarded event, so by now the stamp belongs to this round's
        // call. Within a round the parts add up: a prompt at 5.0 ms with the callback at 4.9 ms
        // gives 0.1 ms added. The medians are taken separately and need not add up.
        const Clock::time_point callback{Clock::duration(gEngineCallbackAt.load())};
        total.push_back(msSince(start, screens->at));
        engine.push_back(msSince(start, callback));
        added.push_back(msSince(callback, screens->at));
        far.endpoint.callHangup(farCall);
        // Lets the hung-up call leave the call centre, so that the next INVITE does not meet a
        // call still in progress. This clearing up is outside the measured times.
        loop.runUntil([&] { return center->callArray().empty() && center->getSessionCount() == 0; }, 10);
    }
    const double engineMedian = median(engine);
    const char* engineOwn = "the engine's own INVITE-to-callback time";
    benchsupport::report({"telephony.invite_to_incoming_event", median(total), "ms", engineMedian, engineOwn,
                          benchsupport::valueAtMost(engineMedian + 0.2)});
    benchsupport::report({"telephony.incoming_dispatch_added", median(added), "ms", engineMedian, engineOwn,
                          benchsupport::valueAtMost(0.2)});
    center->tearDownSip();
    engine_set_sound_device_catalog({});
    return true;
}

void fillMessages(sqlBase& store, int count) {
    // One transaction around all the rows; otherwise each insert would commit by itself, and
    // filling 100,000 rows would take far longer.
    store.execSql("BEGIN");
    for (int i = 0; i < count; ++i) {
        const std::string body = plat::writeJson(plat::Value{{"message",
                                             {{"msg_type", "0"},
                                              {"msg_content", "message number " + std::to_string(i)},
                                              {"fromuserid", "bob"},
                                              {"local_msg_id", "id-" + std::to_string(i)}}}});
        store.execSql(
            "INSERT INTO MessagesTab (UserId, Local_UUID, Remote_UUID, Message_Id, Message_Type, Has_Read, "
            "Message_State, Create_Time, Partner_Contact, Current_Call_ID, Message_Content, Attachment_Name, "
            "Sip_Result_Code, Sip_Result_Text) VALUES (0, 'alice', 'bob', 0, 0, 0, 3, ?, 'bob', 'alice', ?, '', 1, '')",
            {int64_t{i}, body});
    }
    store.execSql("COMMIT");
}

void benchDuplicateCheck() {
    Fixture fixture;
    int stored = 0;
    for (int size : {10000, 100000}) {
        // Tops the same store up rather than starting again: 10,000 rows first, then 90,000 more.
        fillMessages(*fixture.store, size - stored);
        stored = size;
        // Looked up: a stored id (the duplicate case) and a new one, in turn.
        std::vector<double> lookups;
        for (int i = 0; i < 2000; ++i) {
            // The multiplier scatters the lookups instead of walking the rows in order: at 10,000
            // messages, i = 3 gives 23757 % 10000, so "id-3757". The largest product, 1999 * 7919,
            // is below 16 million and fits an int.
            const std::string id = i % 2 ? "id-" + std::to_string((i * 7919) % size) : "new-" + std::to_string(i);
            const auto start = Clock::now();
            fixture.store->hasMessageWithLocalMsgId(id);
            lookups.push_back(msSince(start, Clock::now()));
        }
        // The reference: every stored message read and decoded.
        const auto start = Clock::now();
        int matches = 0;
        for (const lumMessageRecord& record : fixture.store->getAllMessage()) {
            // No stored id is "none", so matches stays 0. Adding it to the reference time below
            // changes nothing there, but makes the decoded result count as used.
            matches += lumMessage::initWithContentString(record.content).field("local_msg_id") == "none";
        }
        const double fullRead = msSince(start, Clock::now());
        benchsupport::report({"telephony.duplicate_check_" + std::to_string(size), median(lookups), "ms",
                              fullRead + matches, "reading and decoding every stored message",
                              benchsupport::valueAtMost(0.1)});
    }
}

}  // namespace

int main() {
    plat::PlainMainLoop loop;
    benchDuplicateCheck();
    if (!benchInvite(loop)) return 1;
    return 0;
}
