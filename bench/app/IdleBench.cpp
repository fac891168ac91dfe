// The application signed in on the demo's organisation and left alone:
// how often its threads (and those of any process it started) wake in 60 s,
// and the processor time they take, read from the scheduler's counts
// (/proc/PID/task/*/schedstat), beside a bare window of our toolkit layer
// at rest under the same X server over the same minute. The log lists the
// wake-ups per thread name of both. Both play into a null PulseAudio sink,
// ALSA's default, as on a desktop with sound.
//
//   app_idle_bench [seconds]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "SignedInApplication.h"
#include "benchsupport/Report.h"
#include "benchsupport/TaskSchedstat.h"
#include "testsupport/NullAudioSink.h"
#include "testsupport/RawHttpConnection.h"
#include "testsupport/TestEnvironment.h"

namespace {

// What the program does once signed in (the directory, pictures, the first
// messages, its registration) is over well within this.
constexpr std::chrono::seconds kSettle{20};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    testsupport::NullAudioSink sink;
    if (!sink.start()) {
        std::fprintf(stderr, "app_idle_bench: no null audio sink: %s\n", sink.error().c_str());
        return 1;
    }
    for (const std::string& entry : sink.environment()) putenv(strdup(entry.c_str()));  // the programs' environment
    std::printf("null audio sink: %s\n", sink.socket().c_str());
    benchapp::SignedInOnTheDemo signedIn;
    if (!signedIn.start()) {
        std::fprintf(stderr, "app_idle_bench: %s\n", signedIn.error().c_str());
        return 1;
    }
    benchapp::SignedInApplication& app = signedIn.app();
    // One request of a control client (a call centre's page asks the agent's
    // status), so the control interface's loops run, as they do for its users.
    const auto status = testsupport::RawHttpConnection(app.controlPort()).get("/agentStatus?");
    std::printf("control interface: /agentStatus answered %d\n", status.status);
    std::vector<std::string> env = benchapp::environmentFor(signedIn.folder() / "bare");
    env.push_back("DISPLAY=" + app.display().display());
    env.push_back("QT_QPA_PLATFORM=xcb");
    const pid_t bare = benchapp::spawn({BARE_IDLE_WINDOW_PATH}, env, signedIn.folder() / "bare.log");
    if (bare <= 0) {
        std::fprintf(stderr, "app_idle_bench: the bare window did not start\n");
        return 1;
    }
    std::printf("signed in; %lld s to settle, then %.0f s idle\n", static_cast<long long>(kSettle.count()), seconds);
    std::fflush(stdout);
    std::this_thread::sleep_for(kSettle);
    const auto appBefore = benchsupport::treeCounts(app.pid());
    const auto bareBefore = benchsupport::treeCounts(bare);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto appWindow = benchsupport::between(appBefore, benchsupport::treeCounts(app.pid()));
    const auto bareWindow = benchsupport::between(bareBefore, benchsupport::treeCounts(bare));
    const bool stillRunning = app.running();
    benchapp::end(bare);
    benchsupport::printRunsByName("signed-in application", appWindow, seconds);
    benchsupport::printRunsByName("bare window", bareWindow, seconds);
    if (!stillRunning) {
        std::fprintf(stderr, "app_idle_bench: the application ended while idle: %s\n", app.log().c_str());
        return 1;
    }
    const std::string reference = "a bare window of our toolkit layer at rest under the same X server";
    benchsupport::report({"app.idle_wakeups_per_second", appWindow.runs / seconds, "1/s", bareWindow.runs / seconds,
                          reference, benchsupport::valueAtMost(1.5)});
    benchsupport::report({"app.idle_cpu_ms_per_second", appWindow.cpuMilliseconds / seconds, "ms/s",
                          bareWindow.cpuMilliseconds / seconds, reference, benchsupport::valueAtMost(0.3)});
    return 0;
}
