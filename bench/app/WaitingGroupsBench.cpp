// Texts for groups the application does not know yet, at scale: the
// application signed in as a user signs in (an X server of its own, the test
// organisation, kamailio and a chat service on loopback) takes 10,000 group
// texts for 5,000 new groups by SIP MESSAGE through kamailio, 200 a second;
// the service names no group for 30 s after the burst, then every one (each
// look-up answered after 5 ms, a service under load). Beside it, in the same
// run, the same program takes the same traffic as conference texts, which it
// drops (nothing waits). Figures:
// - resident memory, the highest reading over the burst, the hold and the
//   drain, beside the reference's highest over its burst (and the idle
//   program's, printed);
// - the time from the answers to all 10,000 stored;
// - the main thread's answer to a window ping through the X server (p99)
//   over the whole run, beside the same ping to the idle program; every
//   control request is answered on the control interface's own threads and
//   would not show the main thread.
//
//   app_waiting_groups_bench [texts]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SignedInApplication.h"
#include "WindowPing.h"
#include "benchsupport/Report.h"
#include "platform/core/Value.h"
#include "testsupport/ChatService.h"
#include "testsupport/RawSipPeer.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using benchapp::kAlice;
using testsupport::waitFor;

constexpr int kRate = 200;                  // texts a second
constexpr double kHold = 30;                // seconds the service names no group
constexpr auto kAnswerDelay = std::chrono::milliseconds(5);
constexpr double kPingEvery = 0.05;         // seconds
constexpr double kPingTimeout = 2;

std::string groupUuid(int i) {
    char text[40];
    std::snprintf(text, sizeof text, "5e0a1c2b-3d4e-4f50-8a61-%012d", i);
    return text;
}

// Text `n` to group `group` as a SIP MESSAGE from bob through kamailio;
// `groupChat` false makes it a conference text.
std::string textMessage(const testsupport::Kamailio& kamailio, const testsupport::RawSipPeer& raw, int n,
                        const std::string& group, bool groupChat) {
    const plat::Value message = {{"msg_type", 0},        {"msg_content", "text " + std::to_string(n)},
                                 {"togroupuuid", group}, {"is_group_chat", groupChat ? 1 : 0},
                                 {"fromuserid", "7881000002"}, {"displayname", "Bob"},
                                 {"local_msg_id", "wg-" + std::to_string(n)}};
    const std::string body = plat::writeJson(plat::Value{{"message", message}});
    const std::string domain = kamailio.domain(), id = "wg" + std::to_string(n);
    return "MESSAGE sip:7881000001@" + domain + " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(raw.port()) +
           ";rport;branch=z9hG4bK-" + id + "\r\nMax-Forwards: 70\r\nFrom: <sip:7881000002@" + domain + ">;tag=" + id +
           "\r\nTo: <sip:7881000001@" + domain + ">\r\nCall-ID: " + id + "@raw\r\nCSeq: 1 MESSAGE\r\n" +
           "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// Pings the window every kPingEvery from a thread of its own until stopped.
class Pinger {
public:
    Pinger(const std::string& display, uint32_t window) : ping_(display, window) {}
    ~Pinger() { stop(); }
    bool connected() const { return ping_.connected(); }
    void start() {
        thread_ = std::thread([this] {
            while (!stopped_) {
                const auto next = Clock::now() + std::chrono::duration<double>(kPingEvery);
                const double ms = ping_.ping(kPingTimeout).value_or(kPingTimeout * 1000);
                {
                    std::lock_guard guard(mutex_);
                    answers_.push_back(ms);
                }
                std::this_thread::sleep_until(next);
            }
        });
    }
    std::vector<double> stop() {
        stopped_ = true;
        if (thread_.joinable()) thread_.join();
        std::lock_guard guard(mutex_);
        return answers_;
    }

private:
    benchapp::WindowPing ping_;
    std::thread thread_;
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    std::vector<double> answers_;
};

struct Figures {
    double idleKb = 0, peakKb = 0;
    std::vector<double> idlePings, runPings;
    double storedSeconds = 0;
};

int countIn(const benchapp::SignedInApplication& app, const std::string& table) {
    const auto out = testsupport::runCommand("sqlite3 '" + app.store().string() + "' 'select count(*) from " + table +
                                             "' 2>/dev/null");
    return std::atoi(out.output.c_str());
}

// One program's run; `groups` false is the reference (conference texts).
Figures run(const fs::path& home, testsupport::ChatService& chat, int texts, bool groups, std::string& why) {
    Figures figures;
    const int groupCount = texts / 2;
    benchapp::SignedInApplication app(home, chat);
    testsupport::ReplyGate hold;
    if (groups) {
        for (int i = 0; i < groupCount; ++i) {
            const std::string uuid = groupUuid(i);
            app.service().handle("GET", "/php/Conference/" + uuid + "/0",
                                 [uuid, gate = hold.gate()](const testsupport::RecordedRequest&) {
                                     gate.wait();
                                     std::this_thread::sleep_for(kAnswerDelay);
                                     return testsupport::Reply::json(
                                         {{"conference", {{"conf_name", "Team " + uuid}, {"group_uuid", uuid}}}});
                                 });
        }
    }
    if (!app.start()) {
        why = app.error();
        return figures;
    }
    const uint32_t window = benchapp::WindowPing::windowNamed(app.display().env(), "^Lumoro Phone$");
    Pinger idle(app.display().display(), window);
    if (!window || !idle.connected()) {
        why = "no main window to ping";
        return figures;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the sign-in's own work settles
    figures.idleKb = app.residentKilobytes();
    idle.start();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    figures.idlePings = idle.stop();

    Pinger pinger(app.display().display(), window);
    pinger.start();
    auto sample = [&] { figures.peakKb = std::max(figures.peakKb, app.residentKilobytes()); };
    testsupport::RawSipPeer raw;
    const auto begin = Clock::now();
    for (int n = 0; n < texts; ++n) {
        std::this_thread::sleep_until(begin + std::chrono::duration<double>(double(n) / kRate));
        // The reference's last text is for a group chat: its one waiting row
        // says the program has taken every text before it.
        const bool groupChat = groups || n == texts - 1;
        raw.sendTo(app.kamailio().udpPort(), textMessage(app.kamailio(), raw, n, groupUuid(n % groupCount), groupChat));
        if (n % kRate == 0) sample();
    }
    const auto burstEnd = Clock::now();
    const int waitingAtEnd = groups ? texts : 1;
    if (!waitFor([&] {
            sample();
            return countIn(app, "WaitingGroupMessageTab") >= waitingAtEnd;
        }, 120)) {
        why = "only " + std::to_string(countIn(app, "WaitingGroupMessageTab")) + " texts waiting after the burst";
    }
    if (groups && why.empty()) {
        while (Clock::now() < burstEnd + std::chrono::duration<double>(kHold)) {
            sample();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        hold.open();
        const auto answered = Clock::now();
        if (!waitFor([&] {
                sample();
                return countIn(app, "GroupMessageTab") == texts;
            }, 180))
            why = "only " + std::to_string(countIn(app, "GroupMessageTab")) + " texts stored";
        figures.storedSeconds = std::chrono::duration<double>(Clock::now() - answered).count();
        if (countIn(app, "WaitingGroupMessageTab") != 0) why = "texts still waiting after all were stored";
    }
    sample();
    figures.runPings = pinger.stop();
    if (!app.running()) why = "the program ended during the run: " + app.log().substr(0, 2000);
    hold.open();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const int texts = argc > 1 ? std::max(200, std::atoi(argv[1])) : 10000;
    char pattern[] = "/tmp/lumoro-waiting-groups-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    testsupport::ChatService chat;
    std::string why;
    const Figures reference = run(root / "reference", chat, texts, false, why);
    const Figures ours = why.empty() ? run(root / "groups", chat, texts, true, why) : Figures{};
    fs::remove_all(root);
    if (!why.empty()) {
        std::fprintf(stderr, "app_waiting_groups_bench: %s\n", why.c_str());
        return 1;
    }
    const double overReferenceMb = (ours.peakKb - reference.peakKb) / 1024;
    std::printf("resident memory: idle %.1f MB, highest %.1f MB; reference idle %.1f MB, highest %.1f MB\n",
                ours.idleKb / 1024, ours.peakKb / 1024, reference.idleKb / 1024, reference.peakKb / 1024);
    std::printf("over the idle program: %.1f MB\n", (ours.peakKb - ours.idleKb) / 1024);
    std::printf("window pings: run p50 %.1f ms, p99 %.1f ms, max %.1f ms (%zu); idle p99 %.1f ms (%zu)\n",
                percentile(ours.runPings, 0.5), percentile(ours.runPings, 0.99), percentile(ours.runPings, 1.0),
                ours.runPings.size(), percentile(ours.idlePings, 0.99), ours.idlePings.size());
    std::printf("all %d texts stored %.1f s after the answers\n", texts, ours.storedSeconds);
    using benchsupport::report;
    report({"app.waiting_groups_rss_over_reference", overReferenceMb, "MB", reference.peakKb / 1024,
            "the highest resident MB of the same program taking the same texts as conference texts it drops",
            benchsupport::valueAtMost(30)});
    report({"app.waiting_groups_stored_after_answers", ours.storedSeconds, "s", std::nullopt, "",
            benchsupport::valueAtMost(60)});
    report({"app.waiting_groups_main_thread_p99", percentile(ours.runPings, 0.99), "ms",
            percentile(ours.idlePings, 0.99), "the same window ping to the idle program", benchsupport::valueBelow(100)});
    return 0;
}
