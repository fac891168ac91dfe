// A stop ends the engine's threads at once: the keep-alive tick, the debug
// log's writer, the media clock and the stack's own, each waking for the
// stop rather than at its next timer, so signing out (teardownuac, then the
// writer's stop) leaves none of the threads the sign-in started.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "EngineRecorder.h"
#include "sipengine/engine/Accounts.h"
#include "sipengine/engine/BufferRing.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "testsupport/Kamailio.h"
#include "testsupport/SilentSoundDevices.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;
using namespace enginetest;
using Clock = std::chrono::steady_clock;

namespace {

// This process's threads by id, with their names.
std::map<pid_t, std::string> threads() {
    std::map<pid_t, std::string> found;
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name)) found[pid_t(std::stoi(task.path().filename().string()))] = name;
    }
    return found;
}

// The threads of `now` not in `before`, but the platform's own (the delay
// scheduler, the file-writing queue), which the first use starts for the process.
std::map<pid_t, std::string> bornSince(const std::map<pid_t, std::string>& before, const std::map<pid_t, std::string>& now) {
    std::map<pid_t, std::string> born;
    for (const auto& [id, name] : now)
        if (!before.count(id) && name != "lumoro.delay" && name != "lumoro.write") born[id] = name;
    return born;
}

std::string names(const std::map<pid_t, std::string>& list) {
    std::string text;
    for (const auto& [id, name] : list) text += name + " (" + std::to_string(id) + ") ";
    return text;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

TEST(EngineStop, EveryThreadTheSignInStartedEndsWithin100Milliseconds) {
    testsupport::Kamailio kamailio;
    ASSERT_TRUE(kamailio.start()) << kamailio.error();
    EngineRecorder::shared().install();
    EngineRecorder::shared().clear();
    testsupport::useSilentSoundDevices();
    if (log_writter_thread_running()) stopLogWritterThread();  // an earlier test's
    const auto before = threads();
    const std::string port = std::to_string(kamailio.udpPort());
    ASSERT_EQ(setupuac(0, "alice", kamailio.password().c_str(), kamailio.domain().c_str(), "127.0.0.1", 1, "alice",
                       "UDP", port.c_str(), ""),
              0);
    ASSERT_TRUE(EngineRecorder::shared().waitFor("onRegisterStatus", 1, "200", nullptr, 10)) << kamailio.log();
    ASSERT_EQ(log_writter_thread_running(), 1);
    // The tick and the log writer: a thread names itself once it runs, which
    // a loaded machine may not have let it do yet.
    std::map<pid_t, std::string> started;
    int keepAlive = 0;
    testsupport::waitFor([&] {
        started = bornSince(before, threads());
        keepAlive = 0;
        for (const auto& [id, name] : started) keepAlive += name == "keepalivethread";
        return keepAlive >= 1;
    }, 10);
    EXPECT_GE(keepAlive, 1) << names(started);

    // Each waiting thread on its own: told to stop in the middle of its wait.
    auto stopStart = Clock::now();
    stopKeepAliveFuncThread();
    EXPECT_LT(millisecondsSince(stopStart), 100.0) << "the keep-alive tick";
    stopStart = Clock::now();
    stopLogWritterThread();
    EXPECT_LT(millisecondsSince(stopStart), 100.0) << "the debug log's writer";
    static BufferPool pool;
    startLogWritterThread(&pool);

    // The whole sign-out: the registrar answers the un-REGISTER on loopback at once.
    stopStart = Clock::now();
    EXPECT_EQ(teardownuac(), 0);
    stopLogWritterThread();
    std::map<pid_t, std::string> left = bornSince(before, threads());
    // A joined thread's entry leaves /proc a moment after the join returns.
    while (!left.empty() && millisecondsSince(stopStart) < 100.0) {
        std::this_thread::yield();
        left = bornSince(before, threads());
    }
    EXPECT_TRUE(left.empty()) << "still running: " << names(left);
    EXPECT_LT(millisecondsSince(stopStart), 100.0);
    engine_set_sound_device_catalog({});
}
