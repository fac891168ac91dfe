// Prints the processors of one speed that scripts/bench-run keeps each
// benchmark to, as a list for taskset ("0,1,4,7"), and on standard error
// what it left out and why.
//
// On this kind of machine some processors take 1.3 to 2 times as long as
// the others for the same work, and which ones changes from minute to
// minute (their host's other work). A benchmark sets our code beside a
// reference in the same run; with one on a slow processor and the other on
// a fast one, the ratio measures the processors. This times one short loop
// on each processor the process may use and lists those within 15% of the
// fastest.

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kWithin = 1.15;

double loopSecondsOn(int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) return -1;
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto begin = std::chrono::steady_clock::now();
        volatile unsigned long sum = 0;
        for (unsigned long i = 0; i < 4'000'000; ++i) sum = sum + i * i;
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    return best;
}

std::string joined(const std::vector<int>& cpus) {
    std::string list;
    for (int cpu : cpus) list += (list.empty() ? "" : ",") + std::to_string(cpu);
    return list;
}

}  // namespace

int main() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        std::perror("sched_getaffinity");
        return 1;
    }
    std::vector<std::pair<int, double>> times;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            if (const double seconds = loopSecondsOn(cpu); seconds > 0) times.emplace_back(cpu, seconds);
    if (times.empty()) {
        std::fprintf(stderr, "processors: none could be timed\n");
        return 1;
    }
    double fastest = times.front().second;
    for (const auto& entry : times) fastest = std::min(fastest, entry.second);
    std::vector<int> kept, leftOut;
    double slowest = 1;
    for (const auto& [cpu, seconds] : times) {
        if (seconds <= fastest * kWithin) {
            kept.push_back(cpu);
        } else {
            leftOut.push_back(cpu);
            slowest = std::max(slowest, seconds / fastest);
        }
    }
    std::printf("%s\n", joined(kept).c_str());
    if (leftOut.empty())
        std::fprintf(stderr, "processors: %s, all within 15%% of the fastest\n", joined(kept).c_str());
    else
        std::fprintf(stderr, "processors: kept to %s; left out %s, up to %.2fx the fastest's time for the same loop\n",
                     joined(kept).c_str(), joined(leftOut).c_str(), slowest);
    return 0;
}
