// A PCMA call from the application, signed in as alice on the demo's
// organisation, to baresip registered as bob (it answers at once): the
// processor time of the application's whole process tree per second of the
// call over 60 s, beside baresip's own over the same seconds of the same
// call. Both sides use their own sound set-up on this machine (the
// application its built-in devices, baresip none).
//
//   calls_in_call_cpu_bench [seconds]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Organisation.h"
#include "SignedInApplication.h"
#include "benchsupport/Report.h"
#include "benchsupport/TaskSchedstat.h"
#include "testsupport/Baresip.h"
#include "testsupport/RawHttpConnection.h"
#include "testsupport/TestEnvironment.h"

namespace {

constexpr char kBob[] = "7881000002";
// The call's first seconds (its set-up, the jitter buffers filling) are left out.
constexpr std::chrono::seconds kSettle{3};
// The in-call figure measured on the build before the idle work, in the same
// way: the target keeps the call within 10 % of it.
constexpr double kEarlierInCallCpuMsPerSecond = IN_CALL_CPU_BEFORE;

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    if (!testsupport::Baresip::available()) {
        std::fprintf(stderr, "calls_in_call_cpu_bench: baresip is not installed\n");
        return 1;
    }
    benchapp::SignedInOnTheDemo signedIn;
    if (!signedIn.start()) {
        std::fprintf(stderr, "calls_in_call_cpu_bench: %s\n", signedIn.error().c_str());
        return 1;
    }
    benchapp::SignedInApplication& app = signedIn.app();
    demo::Organisation& organisation = signedIn.organisation();
    testsupport::Baresip bob({.user = kBob, .registrar = organisation.kamailio.registrar("udp"),
                              .domain = organisation.kamailio.domain(), .password = organisation.kamailio.password(),
                              .autoAnswer = true, .codecModules = {"g711"}});
    if (!bob.start() || !testsupport::waitFor([&] { return !organisation.kamailio.bindings(kBob).empty(); }, 30)) {
        std::fprintf(stderr, "calls_in_call_cpu_bench: baresip did not register: %s\n", bob.error().c_str());
        return 1;
    }
    testsupport::RawHttpConnection control(app.controlPort());
    const auto placed = control.get("/outbound?dst=" + std::string(kBob));
    if (placed.status != 200 || !bob.waitForLog("Call established", 30)) {
        std::fprintf(stderr, "calls_in_call_cpu_bench: the call was not established (%d): %s\n%s\n", placed.status,
                     bob.log().c_str(), app.log().c_str());
        return 1;
    }
    std::this_thread::sleep_for(kSettle);
    const auto appBefore = benchsupport::treeCounts(app.pid());
    const auto bobBefore = benchsupport::treeCounts(bob.pid());
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto appWindow = benchsupport::between(appBefore, benchsupport::treeCounts(app.pid()));
    const auto bobWindow = benchsupport::between(bobBefore, benchsupport::treeCounts(bob.pid()));
    const std::string codec = bob.command("callstat").value_or("");
    bob.command("hangup");
    benchsupport::printRunsByName("application in the call", appWindow, seconds);
    benchsupport::printRunsByName("baresip in the call", bobWindow, seconds);
    std::printf("baresip's call: %s\n", codec.c_str());
    if (!app.running()) {
        std::fprintf(stderr, "calls_in_call_cpu_bench: the application ended in the call: %s\n", app.log().c_str());
        return 1;
    }
    const double ours = appWindow.cpuMilliseconds / seconds;
    std::printf("the build before: %.1f CPU-ms per call-second\n", kEarlierInCallCpuMsPerSecond);
    benchsupport::report({"calls.in_call_cpu_ms_per_second", ours, "ms/s", bobWindow.cpuMilliseconds / seconds,
                          "baresip in the same PCMA call", benchsupport::valueAtMost(kEarlierInCallCpuMsPerSecond * 1.1)});
    return 0;
}
