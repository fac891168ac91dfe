// The debug log's cost per line under 8 writer threads (p99) beside the same
// lines written with fprintf to one stream, and makecall to "onCallState
// confirmed" on loopback through kamailio (median of 50) beside the same calls
// placed with the stack layer directly.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "benchsupport/Report.h"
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

// Sorts the caller's vector in place and gives 0 when it is empty. 50 values at 0.5 read index 25;
// the clamp keeps p = 1 on the last value instead of one past it.
double percentile(std::vector<double>& values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// The cost of each line written by 8 threads at once through `write`, all costs pooled.
template <typename Write>
std::vector<double> lineCosts(Write write) {
    constexpr int kThreads = 8, kLines = 100000;
    // Each thread appends to its own vector, so the measurement needs no lock that would slow the
    // writers. The outer vector has its full size before the first thread starts, so its elements
    // do not move under them.
    std::vector<std::vector<double>> costs(kThreads);
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t, &costs, &write] {
            // Room for all lines is taken up front, so no thread stops to grow its vector while
            // the others are writing.
            costs[size_t(t)].reserve(kLines);
            for (int i = 0; i < kLines; ++i) {
                const auto start = Clock::now();
                write(i, t);
                costs[size_t(t)].push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            }
        });
    }
    // The costs may be read only after the joins. Pooled, they make 8 * 100000 = 800000 values, so
    // the p99 is the one at index 792000.
    for (auto& w : writers) w.join();
    std::vector<double> all;
    for (auto& c : costs) all.insert(all.end(), c.begin(), c.end());
    return all;
}

void benchLog()
{
    // Both ways write to /dev/null, so the figures show the cost of producing a line rather than
    // the speed of a disk or terminal.
    FILE* sink = std::fopen("/dev/null", "w");
    setTraceOutput(sink);
    BufferPool pool;
    startLogWritterThread(&pool);
    auto ours = lineCosts([](int i, int t) { printfTrace("bench line %d from thread %d with some payload text\n", i, t); });
    // The log is stopped and its output reset before the reference runs, so the two never compete.
    // The sink is closed last because the fprintf lines still use it.
    stopLogWritterThread();
    setTraceOutput(nullptr);
    auto plain = lineCosts([sink](int i, int t) {
        std::fprintf(sink, "pjsiplib: bench line %d from thread %d with some payload text\n", i, t);
    });
    std::fclose(sink);
    std::printf("debug log, 8 threads x 100000 lines: p50 %.2f us per line\n", percentile(ours, 0.50));
    benchsupport::report({"sipengine.debug_log_line_p99", percentile(ours, 0.99), "us", percentile(plain, 0.99),
                          "fprintf to one stream", benchsupport::ratioAtMost(3)});
}

// The engine's callback is a plain function pointer without a user argument, so what it shares
// with the waiting thread lives at namespace scope.
std::mutex eventLock;
std::condition_variable eventSignal;
int confirmedCount = 0;

void onEvent(const char* name, const char* p1, const char*, const char*, const char*, const char*, const char*,
             const char*, const char*)
{
    if (std::string(name) == "onCallState" && std::string(p1) == "confirmed") {
        std::lock_guard lock(eventLock);
        // A running count, not a flag: a waiter remembers the count from before its call and waits
        // for a higher one, so nothing has to be reset between calls.
        ++confirmedCount;
        eventSignal.notify_all();
    }
}

// A far end registered as bob that answers every call at once.
struct FarEnd {
    explicit FarEnd(testsupport::Kamailio& kamailio)
    {
        stack::EndpointCallbacks cb;
        // Once a 200 has been seen this stays true, whatever later registration events report.
        cb.onRegState = [this](const stack::RegistrationInfo& info) { registered = registered || info.statusCode == 200; };
        cb.onIncomingCall = [this](const stack::IncomingCall& call) { endpoint.callAnswer(call.callId, 200); };
        endpoint.start(stack::EndpointConfig{}, cb);
        endpoint.accAdd(accountAt(kamailio, "bob"), &account);
        // Waits at most 500 * 10 ms = 5 s. The constructor returns either way, so a failed
        // registration shows up later as calls that are not confirmed.
        for (int i = 0; i < 500 && !registered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Members are destroyed in reverse order, registered before endpoint, while the callbacks use
    // both. Stopping here comes before either is gone.
    ~FarEnd() { endpoint.stop(); }
    // Also used for the direct caller, so bob and carol register with the same server over UDP and
    // differ only in user name.
    static stack::AccountConfig accountAt(testsupport::Kamailio& kamailio, const std::string& user)
    {
        stack::AccountConfig account;
        account.idUri = "sip:" + user + "@" + kamailio.domain();
        account.registrarUri = kamailio.registrar("udp");
        account.proxyUri = kamailio.proxy("udp");
        account.password = kamailio.password();
        return account;
    }
    stack::Endpoint endpoint;
    std::atomic<bool> registered{false};
    int account = -1;
};

// makecall to confirmed through the engine, 50 calls.
std::vector<double> engineCallTimes(testsupport::Kamailio& kamailio)
{
    // Set before the engine is set up, so that events from its start-up on have somewhere to go.
    set_notify_callback(&onEvent);
    const std::string port = std::to_string(kamailio.udpPort());
    if (setupuac(0, "alice", kamailio.password().c_str(), kamailio.domain().c_str(), "127.0.0.1", 1, "alice", "UDP",
                 port.c_str(), "") != 0) {
        std::printf("makecall: set-up failed\n");
        return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        const int before = confirmedCount;
        const auto start = Clock::now();
        const int callId = makecall("bob", "alice", kamailio.domain().c_str(), 0, 0);
        // A call that could not be placed adds no time, so the result may hold fewer than 50
        // values and the median covers confirmed calls only.
        if (callId < 0) continue;
        std::unique_lock lock(eventLock);
        // The predicate is checked before sleeping, so a confirmation that arrives between
        // makecall and this wait still counts.
        if (eventSignal.wait_for(lock, std::chrono::seconds(5), [&] { return confirmedCount > before; })) {
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        // onEvent takes the same lock, so it is released before the hang-up, whose events may need
        // it.
        lock.unlock();
        hangcall(callId, 0);
        // Gives the hang-up a moment to finish before the next call; the pause lies outside the
        // measured time.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    teardownuac();
    return times;
}

// The same calls placed with the stack layer directly from a registered carol.
std::vector<double> stackCallTimes(testsupport::Kamailio& kamailio)
{
    std::mutex lock;
    std::condition_variable changed;
    int confirmed = 0;
    stack::Endpoint caller;
    stack::EndpointCallbacks cb;
    std::atomic<bool> registered{false};
    cb.onRegState = [&](const stack::RegistrationInfo& info) { registered = registered || info.statusCode == 200; };
    cb.onCallState = [&](int, const stack::CallEvent& event) {
        // The state counts only for events of kind State; other kinds are dropped before it is
        // looked at.
        if (event.kind != stack::CallEvent::Kind::State || event.state != stack::InviteState::Confirmed) return;
        std::lock_guard guard(lock);
        ++confirmed;
        changed.notify_all();
    };
    caller.start(stack::EndpointConfig{}, cb);
    int account = -1;
    caller.accAdd(FarEnd::accountAt(kamailio, "carol"), &account);
    for (int i = 0; i < 500 && !registered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        int before;
        {
            std::lock_guard guard(lock);
            // Read before the call is placed. Read afterwards, it could already include this
            // call's confirmation, and the wait would then run its full 5 s.
            before = confirmed;
        }
        const auto start = Clock::now();
        int callId = -1;
        if (caller.callMake(account, "sip:bob@" + kamailio.domain(), {}, &callId) != 0) continue;
        std::unique_lock wait(lock);
        // The clock is read after this thread wakes, as in the engine's loop, so both figures
        // include the same kind of wake-up delay.
        if (changed.wait_for(wait, std::chrono::seconds(5), [&] { return confirmed > before; }))
            times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        wait.unlock();
        caller.callHangup(callId);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The callbacks refer to locals of this function, so the endpoint is stopped while they all
    // still exist.
    caller.stop();
    return times;
}

void benchCalls()
{
    testsupport::Kamailio kamailio;
    if (!kamailio.start()) {
        std::printf("makecall: kamailio did not start: %s\n", kamailio.error().c_str());
        return;
    }
    // Declared after kamailio and so destroyed before it: bob's endpoint stops while the proxy is
    // still there. The same bob answers both sets of calls.
    FarEnd far(kamailio);
    auto engine = engineCallTimes(kamailio);
    auto direct = stackCallTimes(kamailio);
    std::printf("makecall to confirmed: %zu of 50 calls through the engine, %zu through the stack\n", engine.size(),
                direct.size());
    // Without times from both ways there is no ratio to report; the counts printed above show
    // which one came back empty.
    if (engine.empty() || direct.empty()) return;
    benchsupport::report({"sipengine.makecall_to_confirmed", percentile(engine, 0.5), "ms", percentile(direct, 0.5),
                          "the same call placed with the stack layer", benchsupport::ratioAtMost(1.5)});
}

}  // namespace

// The log is measured first, before the proxy or any endpoint has been started.
int main()
{
    benchLog();
    benchCalls();
    return 0;
}
