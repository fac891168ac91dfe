// The application signed in under a day's load for some minutes (10 unless
// given): 50 control-interface requests a second, 2 calls a second from SIPp
// through kamailio (each given up while it rings), and 10 pushed messages a
// second (the kinds of PushedTextFrames, 64 KiB texts and bad ones among
// them). Its resident memory is read every 10 s: what it grew over the whole
// soak, and how fast it still grew over the second half; the log names the
// kinds of mapping that grew in each half.
//
//   app_soak_bench [minutes]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "PushedTextFrames.h"
#include "SignedInApplication.h"
#include "benchsupport/Report.h"
#include "benchsupport/ResidentMappings.h"
#include "benchsupport/Slope.h"
#include "testsupport/ChatService.h"
#include "testsupport/RawHttpConnection.h"
#include "testsupport/Sipp.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using benchapp::kAlice;

// Runs `step(n)` every `period` on a thread of its own until `stop`.
std::thread every(std::chrono::milliseconds period, const std::atomic<bool>& stop, std::function<void(long)> step) {
    return std::thread([period, &stop, step = std::move(step)] {
        auto next = Clock::now();
        for (long n = 0; !stop; ++n) {
            step(n);
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
}

struct Sample {
    double minutes;
    double kilobytes;
};

// The samples from `from` minutes on, as (minutes, kB).
std::vector<std::pair<double, double>> samplesFrom(const std::vector<Sample>& samples, double from) {
    std::vector<std::pair<double, double>> points;
    for (const Sample& s : samples)
        if (s.minutes >= from) points.emplace_back(s.minutes, s.kilobytes);
    return points;
}

}  // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    char pattern[] = "/tmp/lumoro-soak-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    testsupport::ChatService chat;
    benchapp::SignedInApplication app(root / "app", chat);
    if (!app.start() || app.controlPort() <= 0) {
        std::fprintf(stderr, "app_soak_bench: %s\n", app.error().empty() ? "no control port" : app.error().c_str());
        fs::remove_all(root);
        return 1;
    }
    const int calls = int(minutes * 60 * 2);
    testsupport::Sipp caller({.scenario = fs::path(SOAK_DATA_DIR) / "soak-caller.xml",
                              .remote = "127.0.0.1:" + std::to_string(app.kamailio().udpPort()),
                              .calls = calls,
                              .rate = 2,
                              .extraArguments = {"-s", kAlice}});
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the sign-in's own work settles
    std::vector<Sample> samples{{0, app.residentKilobytes()}};
    const auto startMappings = benchsupport::residentKilobytesByMapping(app.pid());
    auto middleMappings = startMappings, lastMappings = startMappings;
    if (!caller.start()) {
        std::fprintf(stderr, "app_soak_bench: SIPp: %s\n", caller.error().c_str());
        fs::remove_all(root);
        return 1;
    }

    std::atomic<bool> stop{false};
    std::atomic<long> answered{0}, requests{0}, pushed{0};
    static const char* kTargets[] = {"/agentStatus?soak=1", "/getMessage?soak=1", "/setMicVolume?volume=60",
                                     "/detectNetwork?soak=1"};
    std::thread control = every(std::chrono::milliseconds(20), stop, [&](long n) {
        testsupport::RawHttpConnection connection(app.controlPort());
        ++requests;
        if (connection.get(kTargets[n % 4]).status == 200) ++answered;
    });
    std::thread messages = every(std::chrono::milliseconds(100), stop, [&](long n) {
        chat.push(kAlice, benchapp::mixedPushedText(kAlice, "soak", int(n)));
        ++pushed;
    });
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration<double, std::ratio<60>>(minutes);
    while (Clock::now() < until && app.running()) {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double at = std::chrono::duration<double, std::ratio<60>>(Clock::now() - start).count();
        samples.push_back({at, app.residentKilobytes()});
        lastMappings = benchsupport::residentKilobytesByMapping(app.pid());
        if (at < minutes / 2) middleMappings = lastMappings;
        std::fprintf(stderr, "%.1f min: %.0f kB, %ld control requests (%ld answered), %ld messages pushed\n", at,
                     samples.back().kilobytes, requests.load(), answered.load(), pushed.load());
    }
    stop = true;
    std::fprintf(stderr, "first half: %s\nsecond half: %s\n",
                 benchsupport::mappingGrowth(startMappings, middleMappings).c_str(),
                 benchsupport::mappingGrowth(middleMappings, lastMappings).c_str());
    control.join();
    messages.join();
    const bool survived = app.running();
    const auto callsEnded = caller.waitForExit(60);
    std::printf("%ld control requests, %ld answered; %ld messages pushed; %d calls, SIPp %s\n", requests.load(),
                answered.load(), pushed.load(), calls,
                !callsEnded ? "still running" : *callsEnded == 0 ? "saw every call go through" : "saw some fail");
    fs::remove_all(root);
    if (!survived) {
        std::fprintf(stderr, "app_soak_bench: the application ended during the soak\n");
        return 1;
    }
    const double growth = samples.back().kilobytes - samples.front().kilobytes;
    benchsupport::report({"app.soak_rss_growth", growth, "kB", samples.front().kilobytes,
                          "resident memory at the soak's start", benchsupport::valueAtMost(10240)});
    // Flat: under 1 MB over five minutes.
    const auto secondHalf = samplesFrom(samples, minutes / 2);
    const double slope = benchsupport::leastSquaresSlope(secondHalf);
    std::printf("second half: %.1f +- %.1f kB/min\n", slope, benchsupport::leastSquaresSlopeError(secondHalf));
    benchsupport::report({"app.soak_rss_slope_second_half", slope, "kB/min", std::nullopt, "",
                          benchsupport::valueAtMost(200)});
    return 0;
}
