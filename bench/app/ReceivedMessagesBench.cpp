// What received messages cost in resident memory: the application signed in
// from its login window as a user signs in (under an X server of its own,
// keys typed with xdotool; the test organisation, kamailio and a chat
// service on loopback) takes batches of 1,000 messages on its push
// socket; its resident memory after each batch gives the slope in kB per
// 1,000 messages over the later half of the batches, once its bounded caches
// (SQLite's page cache, the shaped lines, the conversations of the 50
// senders) have filled. Beside it, in the same run, a bare program
// (bare_message_receiver) takes the same messages over the same kind of
// socket from the same service and keeps nothing. Each batch holds short
// texts, 64 KiB texts, texts of invalid UTF-8 and messages of an unknown
// type. The log names the kinds of mapping that grew in each batch, and in
// each half of the run.
//
//   app_received_messages_bench [batches]

#include <algorithm>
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
#include "testsupport/ChildProcess.h"
#include "testsupport/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using benchapp::kAlice;
using testsupport::waitFor;

constexpr int kBatch = 1000;
constexpr const char* kMarker = "7881000999";  // the sender of each batch's last message

// Batch `number` to `to`: 999 mixed messages from 50 colleagues, the last from the marker.
std::vector<std::string> batch(const std::string& to, int number) {
    std::vector<std::string> frames;
    const std::string stream = "b" + std::to_string(number);
    for (int i = 0; i < kBatch - 1; ++i) frames.push_back(benchapp::mixedPushedText(to, stream, i));
    frames.push_back(benchapp::pushedText(kMarker, to, "the end of batch " + std::to_string(number),
                                          "end-" + std::to_string(number)));
    return frames;
}

// The readings of the later half: the first half fills what any run fills
// once (pools, threads' arenas, caches up to their bounds).
std::vector<std::pair<double, double>> laterHalf(const std::vector<double>& kilobytes) {
    std::vector<std::pair<double, double>> points;
    for (size_t i = kilobytes.size() / 2; i < kilobytes.size(); ++i) points.emplace_back(double(i), kilobytes[i]);
    return points;
}

double slopePerBatch(const std::vector<double>& kilobytes) {
    return benchsupport::leastSquaresSlope(laterHalf(kilobytes));
}

double slopeError(const std::vector<double>& kilobytes) {
    return benchsupport::leastSquaresSlopeError(laterHalf(kilobytes));
}

// The application's resident memory after each batch; empty when it did not
// sign in or lost a batch (then `why` says so).
std::vector<double> applicationFigures(const fs::path& home, testsupport::ChatService& chat, int batches,
                                       std::string& why) {
    benchapp::SignedInApplication app(home, chat);
    if (!app.start()) {
        why = app.error();
        return {};
    }
    std::vector<double> figures;
    auto markers = [&] {
        const auto out = testsupport::runCommand("sqlite3 '" + app.store().string() +
                                                 "' \"select count(*) from MessagesTab where '" + kMarker +
                                                 "' in (Local_UUID, Remote_UUID, Partner_Contact)\" 2>/dev/null");
        return std::atoi(out.output.c_str());
    };
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the sign-in's own work settles
    figures.push_back(app.residentKilobytes());
    const auto start = benchsupport::residentKilobytesByMapping(app.pid());
    auto mappings = start, middle = start;
    for (int b = 0; b < batches && why.empty(); ++b) {
        for (const auto& f : batch(kAlice, b)) chat.push(kAlice, f);
        if (!waitFor([&] { return markers() == b + 1; }, 120))
            why = "batch " + std::to_string(b) + " did not reach the store";
        figures.push_back(app.residentKilobytes());
        const auto now = benchsupport::residentKilobytesByMapping(app.pid());
        std::fprintf(stderr, "application: batch %d, %.0f kB (%s)\n", b, figures.back(),
                     benchsupport::mappingGrowth(mappings, now).c_str());
        mappings = now;
        if (b + 1 == batches / 2) middle = now;
    }
    std::fprintf(stderr, "application, first half: %s\napplication, later half: %s\n",
                 benchsupport::mappingGrowth(start, middle).c_str(),
                 benchsupport::mappingGrowth(middle, mappings).c_str());
    if (!why.empty()) figures.clear();
    return figures;
}

// The bare receiver's resident memory after each batch.
std::vector<double> bareFigures(const fs::path& folder, testsupport::ChatService& chat, int batches,
                                std::string& why) {
    fs::create_directories(folder);
    const fs::path log = folder / "bare.log";
    const std::string phone = "7881000888";
    const pid_t pid = benchapp::spawn({BARE_RECEIVER_PATH, chat.socketUrl(phone, "bare"), chat.caFile().string()},
                                      benchapp::environmentFor(folder / "home"), log);
    std::vector<double> figures;
    if (pid <= 0 || !waitFor([&] { return chat.openSockets(phone) > 0; }, 30)) {
        why = "the bare receiver did not connect: " + testsupport::readFile(log);
    } else {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        figures.push_back(benchsupport::residentKilobytesOf(pid));
        for (int b = 0; b < batches && why.empty(); ++b) {
            for (const auto& f : batch(phone, b)) chat.push(phone, f);
            const std::string last = "received " + std::to_string((b + 1) * kBatch) + "\n";
            if (!waitFor([&] { return testsupport::readFile(log).find(last) != std::string::npos; }, 120))
                why = "the bare receiver lost batch " + std::to_string(b);
            figures.push_back(benchsupport::residentKilobytesOf(pid));
            std::fprintf(stderr, "bare receiver: batch %d, %.0f kB\n", b, figures.back());
        }
    }
    benchapp::end(pid);
    if (!why.empty()) figures.clear();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const int batches = argc > 1 ? std::max(8, std::atoi(argv[1])) : 32;
    char pattern[] = "/tmp/lumoro-received-bench-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    testsupport::ChatService chat;
    std::string why;
    const std::vector<double> bare = bareFigures(root / "bare", chat, batches, why);
    const std::vector<double> ours = why.empty() ? applicationFigures(root / "app", chat, batches, why) : std::vector<double>{};
    fs::remove_all(root);
    if (!why.empty()) {
        std::fprintf(stderr, "app_received_messages_bench: %s\n", why.c_str());
        return 1;
    }
    for (size_t i = 0; i < ours.size(); ++i)
        std::printf("after %zu batches: application %.0f kB, bare receiver %.0f kB\n", i, ours[i], bare[i]);
    const double oursSlope = slopePerBatch(ours), bareSlope = slopePerBatch(bare);
    std::printf("later half, from batch %zu: application %.1f +- %.1f kB per batch, bare receiver %.1f +- %.1f\n",
                ours.size() / 2, oursSlope, slopeError(ours), bareSlope, slopeError(bare));
    // The bare receiver's slope is 0 (it keeps nothing), where no ratio can
    // hold: the slope is held to 20 kB per 1,000 messages, about the
    // allocator's and the kernel's granularity, the bare one printed beside it.
    benchsupport::report({"app.received_messages_rss_slope", oursSlope, "kB/1000 messages", bareSlope,
                          "the bare receiver on the same socket", benchsupport::valueAtMost(20)});
    // The bare receiver's slope is near 0, where a ratio says little: beside
    // it, the same slope against 100 kB, about what the allocator's and the
    // kernel's granularity leave even for a program that keeps nothing.
    benchsupport::report({"app.received_messages_rss_slope_against_granularity", oursSlope, "kB/1000 messages",
                          std::max(bareSlope, 100.0), "the bare receiver's slope, at least 100", {}});
    benchsupport::report({"app.received_messages_rss_growth", ours.back() - ours.front(), "kB", bare.back() - bare.front(),
                          "the bare receiver's over the same batches", {}});
    return 0;
}
