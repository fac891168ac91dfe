// Call set-up on loopback, INVITE to 200 with the ACK sent, median of 200
// calls and CPU per call: our stack layer beside libre's session API used
// directly, in the same run, over UDP and TCP.
//
// A call placed through the blocking public call from another thread also
// waits for the stack thread's answer. Watched beside it, libre's call placed
// the same way: a bare mqueue_push, answered through a condition variable.
//
// The four ways take turns in 20 rounds of 10 calls. Each round starts new
// endpoints, so new threads, and a set of threads sets its own pace: libre's
// median alone moves between about 0.19 and 0.30 ms from one set to the
// next, so a median pooled over five sets moved with them; twenty sets a
// way hold it steadier. Both ends of a round stop at once, each waiting out
// its own grace for the last requests on the wire, to keep the run short.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "RawLibreCalls.h"
#include "benchsupport/Report.h"
#include "sipengine/stack/Endpoint.h"

using namespace lumoro::stack;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kCalls = 200;
constexpr int kRounds = 20;

double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// `fromStackThread`: the call is placed from inside the stack thread (as a
// callback would), so no caller waits for the hand-over; otherwise from this
// thread through the blocking public call.
std::vector<double> layerSetupTimes(Transport transport, int calls, bool fromStackThread) {
    std::mutex mutex;
    std::condition_variable changed;
    bool confirmed = false;
    bool calleeEnded = false;
    Clock::time_point end;

    Endpoint callee;
    EndpointCallbacks calleeCallbacks;
    calleeCallbacks.onIncomingCall = [&](const IncomingCall& call) { callee.callAnswer(call.callId, 200); };
    calleeCallbacks.onCallState = [&](int, const CallEvent& event) {
        if (event.state != InviteState::Disconnected) return;
        std::lock_guard lock(mutex);
        calleeEnded = true;
        changed.notify_all();
    };
    EndpointConfig config;
    config.transports = {TransportConfig{}};
    config.transports[0].type = transport;
    Endpoint caller;
    EndpointCallbacks callerCallbacks;
    callerCallbacks.onCallState = [&](int, const CallEvent& event) {
        if (event.state != InviteState::Confirmed) return;
        std::lock_guard lock(mutex);
        end = Clock::now();
        confirmed = true;
        changed.notify_all();
    };
    if (callee.start(config, calleeCallbacks) || caller.start(config, callerCallbacks)) return {};
    AccountConfig account;
    account.idUri = "sip:callee@127.0.0.1";
    callee.accAdd(account, nullptr);
    account.idUri = "sip:caller@127.0.0.1";
    caller.accAdd(account, nullptr);
    const std::string uri = "sip:callee@127.0.0.1:" + std::to_string(callee.localPort(transport)) +
                            (transport == Transport::Tcp ? ";transport=tcp" : "");
    std::vector<double> times;
    for (int i = 0; i < calls; ++i) {
        {
            std::lock_guard lock(mutex);
            confirmed = calleeEnded = false;
        }
        int callId = -1;
        const auto start = Clock::now();
        if (fromStackThread) {
            caller.loop().post([&] { caller.callMake(0, uri, {{"X-Test", "1"}}, &callId); });
        } else if (caller.callMake(0, uri, {{"X-Test", "1"}}, &callId) != kSuccess) {
            return {};
        }
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, std::chrono::seconds(5), [&] { return confirmed; })) return {};
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        lock.unlock();
        caller.callHangup(callId);
        lock.lock();
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return calleeEnded; });
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Each end gives its last requests a moment on the wire as it stops: the
    // two wait theirs out side by side rather than one after the other.
    std::thread calleeStopping([&] { callee.stop(); });
    caller.stop();
    calleeStopping.join();
    return times;
}

// Figures of several rounds pooled: the four ways take turns, so a busy
// moment of the machine hits all of them alike.
struct Pool {
    std::vector<double> times;
    double cpuMs = 0;
};

template <class Run>
void addRound(Pool& pool, Run run) {
    const double cpuBefore = processCpuMs();
    const std::vector<double> times = run();
    pool.cpuMs += processCpuMs() - cpuBefore;
    pool.times.insert(pool.times.end(), times.begin(), times.end());
}

void printRow(const char* transport, const char* name, const Pool& pool) {
    std::printf("%-4s %-10s %12.3f %14.3f %8zu\n", transport, name, median(pool.times),
                pool.times.empty() ? 0.0 : pool.cpuMs / double(pool.times.size()), pool.times.size());
}

}  // namespace

// SIPSTACK_BENCH_CALLS=<n> runs n calls per way instead of 200, so a profiler
// (perf record) sees enough of them; SIPSTACK_BENCH_ONLY=libre, libre-wait,
// layer or layer-api runs that way alone.
int callsWanted() {
    const char* text = std::getenv("SIPSTACK_BENCH_CALLS");
    const int wanted = text ? std::atoi(text) : 0;
    return wanted >= kRounds ? wanted : kCalls;
}

int main() {
    const int calls = callsWanted();
    const int kPerRound = calls / kRounds;
    std::printf("call set-up on loopback, INVITE to 200 and ACK, %d calls each in %d alternating rounds\n"
                "(CPU per call covers both ends and the hang-up)\n",
                kPerRound * kRounds, kRounds);
    std::printf("%-4s %-10s %12s %14s %8s\n", "tp", "stack", "median ms", "CPU/call ms", "calls");
    int status = 0;
    for (Transport transport : {Transport::Udp, Transport::Tcp}) {
        const char* name = transport == Transport::Udp ? "udp" : "tcp";
        Pool raw, rawWaiting, posted, blocking;
        const char* only = std::getenv("SIPSTACK_BENCH_ONLY");
        auto wanted = [&](const char* way) { return !only || std::strcmp(only, way) == 0; };
        for (int round = 0; round < kRounds; ++round) {
            if (wanted("libre")) addRound(raw, [&] { return rawLibreSetupTimes(name, kPerRound); });
            if (wanted("libre-wait")) {
                addRound(rawWaiting, [&] { return rawLibreSetupTimes(name, kPerRound, RawPlacing::Waiting); });
            }
            if (wanted("layer")) addRound(posted, [&] { return layerSetupTimes(transport, kPerRound, true); });
            if (wanted("layer-api")) addRound(blocking, [&] { return layerSetupTimes(transport, kPerRound, false); });
        }
        printRow(name, "libre", raw);
        printRow(name, "libre-wait", rawWaiting);
        printRow(name, "layer", posted);
        printRow(name, "layer-api", blocking);
        auto cpuPerCall = [](const Pool& pool) { return pool.times.empty() ? 0.0 : pool.cpuMs / double(pool.times.size()); };
        const bool complete = !raw.times.empty() && !rawWaiting.times.empty() && !posted.times.empty() && !blocking.times.empty();
        if (complete) {
            using benchsupport::report;
            const std::string prefix = std::string("sipengine.stack_call_setup_") + name;
            report({prefix, median(posted.times), "ms", median(raw.times), "libre's session API used directly",
                    benchsupport::ratioAtMost(1.2)});
            report({prefix + "_blocking_call", median(blocking.times), "ms", median(raw.times),
                    "libre's session API used directly", benchsupport::ratioAtMost(1.2)});
            // Watched: the waiting for the answer costs a plain program about nothing.
            report({prefix + "_blocking_call_beside_waiting", median(blocking.times), "ms", median(rawWaiting.times),
                    "libre's session API placed from another thread, waiting for sipsess_connect's answer",
                    benchsupport::Target{}});
            report({prefix + "_cpu", cpuPerCall(posted), "ms", cpuPerCall(raw), "libre's session API used directly",
                    benchsupport::ratioAtMost(1.5)});
        }
        for (const Pool* pool : {&raw, &rawWaiting, &posted, &blocking}) {
            if (!pool->times.empty() && pool->times.size() != size_t(kPerRound * kRounds)) status = 1;
        }
    }
    return status;
}
