// Prints: the debug log's cost per line under 8 writer threads (p50, p99),
// and makecall to "onCallState confirmed" on loopback (median of 50).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sipengine/engine/BufferRing.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/UserAgent.h"
#include "sipengine/stack/Endpoint.h"
#include "testsupport/Kamailio.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// Times two paths of the engine and prints a result line for each. The log part gathers the costs
// of all threads into one vector and hands it to percentile, which sorts it in place and picks one
// entry. The call part drives the engine against a second endpoint through a local Kamailio:
// events reach onEvent, which raises a counter under a mutex, and the calling loop sleeps on the
// condition variable until that counter moves. The log's writer thread has to stop before its sink
// is closed.
double percentile(std::vector<double>& values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void benchLog()
{
    // Lines end up in /dev/null, which keeps disk speed out of the figures. The pool is declared
    // before the writer thread starts and outlives it, as the thread is stopped within this
    // function.
    FILE* sink = std::fopen("/dev/null", "w");
    setTraceOutput(sink);
    BufferPool pool;
    startLogWritterThread(&pool);
    constexpr int kThreads = 8, kLines = 100000;
    // One vector per thread, with the outer one sized up front, so threads append without a lock
    // and no element moves under them.
    std::vector<std::vector<double>> costs(kThreads);
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t, &costs] {
            costs[size_t(t)].reserve(kLines);
            for (int i = 0; i < kLines; ++i) {
                const auto start = Clock::now();
                printfTrace("bench line %d from thread %d with some payload text\n", i, t);
                // The clock is read before push_back runs, so only printfTrace is timed; the
                // reserve above keeps reallocation out of the loop.
                costs[size_t(t)].push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            }
        });
    }
    for (auto& w : writers) w.join();
    std::vector<double> all;
    for (auto& c : costs) all.insert(all.end(), c.begin(), c.end());
    const double p50 = percentile(all, 0.50), p99 = percentile(all, 0.99);
    stopLogWritterThread();
    setTraceOutput(nullptr);
    std::fclose(sink);
    std::printf("debug log, 8 threads x 100000 lines: p50 %.2f us, p99 %.2f us per line\n", p50, p99);
}

std::mutex eventLock;
std::condition_variable eventSignal;
int confirmedCount = 0;

void onEvent(const char* name, const char* p1, const char*, const char*, const char*, const char*, const char*,
             const char*, const char*)
{
    // p1 is looked at only when the name matches, so its value doesn't matter for other events.
    if (std::string(name) == "onCallState" && std::string(p1) == "confirmed") {
        std::lock_guard lock(eventLock);
        ++confirmedCount;
        eventSignal.notify_all();
    }
}

void benchCalls()
{
    if (!testsupport::Kamailio::available()) {
        std::printf("makecall: kamailio not installed, skipped\n");
        return;
    }
    testsupport::Kamailio kamailio;
    if (!kamailio.start()) {
        std::printf("makecall: kamailio did not start: %s\n", kamailio.error().c_str());
        return;
    }
    stack::Endpoint far;
    stack::EndpointCallbacks cb;
    std::atomic<bool> registered{false};
    // Once a 200 has been seen the flag stays true, whatever later states report.
    cb.onRegState = [&](const stack::RegistrationInfo& info) { registered = registered || info.statusCode == 200; };
    cb.onIncomingCall = [&](const stack::IncomingCall& call) { far.callAnswer(call.callId, 200); };
    far.start(stack::EndpointConfig{}, cb);
    stack::AccountConfig account;
    account.idUri = "sip:bob@" + kamailio.domain();
    account.registrarUri = kamailio.registrar("udp");
    account.proxyUri = kamailio.proxy("udp");
    account.password = kamailio.password();
    int farAccount = -1;
    far.accAdd(account, &farAccount);
    // Waits at most 500 x 10 ms = 5 s for the far end's registration.
    for (int i = 0; i < 500 && !registered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));

    set_notify_callback(&onEvent);
    const std::string port = std::to_string(kamailio.udpPort());
    if (setupuac(0, "alice", kamailio.password().c_str(), kamailio.domain().c_str(), "127.0.0.1", 1, "alice", "UDP",
                 port.c_str(), "") != 0) {
        std::printf("makecall: set-up failed\n");
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        const int before = confirmedCount;
        const auto start = Clock::now();
        const int callId = makecall("bob", "alice", kamailio.domain().c_str(), 0, 0);
        if (callId < 0) continue;
        std::unique_lock lock(eventLock);
        // The count is compared with its value before makecall, so a confirmation that arrives
        // before this wait starts still ends it at once. A call not confirmed within 5 s adds no
        // time, which is why the number of timed calls is printed too.
        if (eventSignal.wait_for(lock, std::chrono::seconds(5), [&] { return confirmedCount > before; })) {
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        // onEvent needs this mutex, so it is released before hanging up and pausing.
        lock.unlock();
        hangcall(callId, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("makecall to confirmed, %zu of 50 calls: median %.2f ms\n", times.size(), percentile(times, 0.5));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    teardownuac();
    far.stop();
}

}  // namespace

int main()
{
    benchLog();
    benchCalls();
    return 0;
}
