// Prints, in the shared form of benchsupport/Report.h:
// - frames pushed by the loopback chat service over the push channel,
//   decoded and stored by the telephony intake into a store already holding
//   100,000 messages: messages per second, beside the same kind of frames
//   handed to the intake in process (no socket) in the same run;
// - one pushed frame to MESSAGE_RECEIVE_EVENT on the main queue, median and
//   99th percentile of 200, beside the in-process hand-over's median and p99.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "benchsupport/Report.h"
#include "chat/engine/SocketRocketUtility.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/PlainMainLoop.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/DesktopNotifications.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "testsupport/ChatService.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// Two routes lead into one phoneCallCenter: ChatService pushes frames that reach it through the
// SocketRocketUtility socket, and main posts the same kind straight to NotificationCenter. Both
// are timed at the same end, an observer that appends a clock reading to Fixture::received for
// each MESSAGE_RECEIVE_EVENT. main turns the loop until enough readings are in, so received has to
// be emptied before each new phase or sample. The store is filled before the intake exists, which
// keeps the filling out of every figure.
constexpr const char* kPhone = "7881234567";
constexpr int kStoredMessages = 100000;
constexpr int kFrames = 2000;
constexpr int kLatencySamples = 200;

double msSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Takes its own copy, so sorting leaves the caller's samples in order. The index is share times
// size, rounded down and capped at the last element: of 200 samples, 0.5 picks index 100 (the
// upper of the two middle ones) and 0.99 picks index 198, the second largest. An empty list gives
// 0.
double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

// Only local_msg_id differs between frames, so both routes carry equal work. Callers give each
// phase its own prefix (stored-, pushed-, local-, late-, near-), and no id occurs twice in a run.
std::string frame(const std::string& id) {
    return plat::writeJson(plat::Value{{"message",
                        {{"msg_type", "0"},
                         {"msg_content", "SGFsbG8sIGhvdyBhcmUgeW91Pw=="},
                         {"encoding", "base64"},
                         {"fromuserid", "7009001"},
                         {"touserid", kPhone},
                         {"from_uuid", "4a3c1f0e-8b7d-4e6f-9a2b-1c3d5e7f9a0b"},
                         {"to_uuid", "0b9a7f5e-3d1c-4b2a-8f6e-7d8b0e1f3c4a"},
                         {"type", "friend"},
                         {"create_time", 1700000000000},
                         {"local_msg_id", id}}},
                       {"im_type", 0}});
}

void fillMessages(sqlBase& store, int count) {
    // One transaction around all the inserts; without it SQLite would commit each of the 100,000
    // rows separately.
    store.execSql("BEGIN");
    for (int i = 0; i < count; ++i) {
        store.execSql(
            "INSERT INTO MessagesTab (UserId, Local_UUID, Remote_UUID, Message_Id, Message_Type, Has_Read, "
            "Message_State, Create_Time, Partner_Contact, Current_Call_ID, Message_Content, Attachment_Name, "
            "Sip_Result_Code, Sip_Result_Text) VALUES (0, 'alice', 'bob', 0, 0, 0, 3, ?, 'bob', 'alice', ?, '', 1, '')",
            {int64_t{1700000000000 + i}, frame("stored-" + std::to_string(i))});
    }
    store.execSql("COMMIT");
}

struct Fixture {
    // The process id in the name keeps two runs at the same time out of each other's store.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("chat-push-bench-" + std::to_string(::getpid()));
    std::unique_ptr<sqlBase> store;
    std::unique_ptr<plat::UserDefaults> defaults;
    std::shared_ptr<phoneCallCenter> center;
    // Serves only as the observer's identity, for adding and removing it; the number it holds is
    // not read here.
    std::shared_ptr<int> token = std::make_shared<int>(0);
    std::vector<Clock::time_point> received;

    Fixture() {
        std::filesystem::create_directories(folder);
        store = std::make_unique<sqlBase>(folder, SecretStore::openFile(folder / "s.dat", folder / "s.key"));
        defaults = std::make_unique<plat::UserDefaults>(folder / "defaults.json");
        store->setMCallId(std::string(kPhone));
        fillMessages(*store, kStoredMessages);
        TelephonyLinks links = TelephonyLinks::unlinked();
        links.notifications = plat::DesktopNotifications::loggingOnly();
        center = phoneCallCenter::create({store.get(), nullptr, defaults.get(), nullptr}, links);
        Notification::center().addObserver(token, MESSAGE_RECEIVE_EVENT,
                                           [this](const NotificationEvent&) { received.push_back(Clock::now()); });
    }
    // The order matters: the observer captures this, so it goes first; the center was given a raw
    // pointer to the store, so it goes before the store; the store goes before the folder that
    // holds its files.
    ~Fixture() {
        Notification::center().removeObserver(token.get());
        center.reset();
        store.reset();
        // With an error code remove_all reports a failed removal instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace

int main() {
    plat::PlainMainLoop loop;
    plat::log::setLevel(plat::log::Level::Warn);
    Fixture fixture;
    testsupport::ChatService chat;
    plat::UserDefaults::standard().set(SocketRocketUtility::kCaFileKey, chat.caFile().string());
    auto channel = std::make_shared<SocketRocketUtility>();
    channel->SRWebSocketOpenWithURLString(chat.socketUrl(kPhone, "bench-token"));
    // Waits for both ends, the service counting the socket and the client reporting it open, so
    // that the first push has a socket to travel on.
    if (!loop.runUntil([&] { return chat.openSockets(kPhone) == 1 && channel->socketReadyState() == 1; }, 10)) {
        std::fprintf(stderr, "the push socket did not open\n");
        return 1;
    }

    // Throughput: all frames pushed at once, then until the last is announced.
    auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i) chat.push(kPhone, frame("pushed-" + std::to_string(i)));
    if (!loop.runUntil([&] { return fixture.received.size() == kFrames; }, 120)) return 1;
    // Counts to the last event's own time stamp, not to when runUntil returned, so the loop's
    // delay in noticing is left out. If the last of 2000 frames is announced after 500 ms, the
    // rate is 4000 msg/s.
    const double pushedRate = kFrames / (msSince(start, fixture.received.back()) / 1000.0);

    // Left uncleared, the 2000 earlier readings would satisfy the next wait at once.
    fixture.received.clear();
    start = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        // The frame is built inside the timed loop, as it is for the pushed ones, so both rates
        // bear that cost.
        NotificationCenter::defaultCenter().post(kWebSocketdidReceiveMessageNote, PushedFrame{frame("local-" + std::to_string(i)), 0});
    }
    if (!loop.runUntil([&] { return fixture.received.size() == kFrames; }, 120)) return 1;
    const double localRate = kFrames / (msSince(start, fixture.received.back()) / 1000.0);
    benchsupport::report({"chat.push_store_rate", pushedRate, "msg/s", localRate,
                          "the same frames handed to the intake in process", benchsupport::ratioAtLeast(0.9)});

    // Latency: one frame at a time.
    std::vector<double> pushed, local;
    // Each round takes one pushed and one local sample, so a machine that slows down midway
    // affects both series alike. The next frame leaves only after the previous one was announced,
    // so front() belongs to the frame just sent.
    for (int i = 0; i < kLatencySamples; ++i) {
        fixture.received.clear();
        const auto sent = Clock::now();
        chat.push(kPhone, frame("late-" + std::to_string(i)));
        if (!loop.runUntil([&] { return !fixture.received.empty(); }, 10)) return 1;
        pushed.push_back(msSince(sent, fixture.received.front()));

        fixture.received.clear();
        const auto posted = Clock::now();
        NotificationCenter::defaultCenter().post(kWebSocketdidReceiveMessageNote, PushedFrame{frame("near-" + std::to_string(i)), 0});
        if (!loop.runUntil([&] { return !fixture.received.empty(); }, 10)) return 1;
        local.push_back(msSince(posted, fixture.received.front()));
    }
    const double localMedian = percentile(local, 0.5);
    const char* localName = "the in-process hand-over's median";
    benchsupport::report({"chat.push_to_receive_event_median", percentile(pushed, 0.5), "ms", localMedian, localName,
                          benchsupport::Target{}});
    benchsupport::report({"chat.push_to_receive_event_p99", percentile(pushed, 0.99), "ms", percentile(local, 0.99),
                          "the in-process hand-over's p99", benchsupport::valueBelow(20)});
    channel->SRWebSocketClose();
    // The condition is never true, so the loop turns for the whole 0.1 and the close can proceed
    // before the channel, the service and the fixture are destroyed.
    loop.runUntil([] { return false; }, 0.1);
    return 0;
}
