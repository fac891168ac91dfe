#pragma once
// What the scheduler counted for every thread of a process and of its
// descendants (/proc/PID/task/*/schedstat: time on a processor, times run),
// read twice around a window: the processor time and the wake-ups of the
// whole tree in it, and per thread name for the log. A thread that ends
// inside the window takes its counts with it; one that starts counts whole.

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

struct TaskCounts {
    std::string name;
    unsigned long long cpuNanoseconds = 0;
    unsigned long long runs = 0;  // times the thread was put on a processor: its wake-ups, and preemptions
};

// By thread id, every thread of `root` and of the processes below it.
using TreeCounts = std::map<pid_t, TaskCounts>;

inline std::vector<pid_t> processTree(pid_t root) {
    std::map<pid_t, std::vector<pid_t>> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        std::getline(stat, text);
        const size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2)
            children[pid_t(parent)].push_back(pid_t(std::stoi(name)));
    }
    std::vector<pid_t> tree{root};
    for (size_t i = 0; i < tree.size(); ++i)
        for (pid_t child : children[tree[i]]) tree.push_back(child);
    return tree;
}

inline TreeCounts treeCounts(pid_t root) {
    TreeCounts counts;
    for (pid_t process : processTree(root)) {
        std::error_code ignored;
        const std::filesystem::path tasks = "/proc/" + std::to_string(process) + "/task";
        for (const auto& task : std::filesystem::directory_iterator(tasks, ignored)) {
            TaskCounts c;
            std::ifstream comm(task.path() / "comm");
            std::getline(comm, c.name);
            unsigned long long waited = 0;
            if (std::ifstream(task.path() / "schedstat") >> c.cpuNanoseconds >> waited >> c.runs)
                counts[pid_t(std::stoi(task.path().filename().string()))] = c;
        }
    }
    return counts;
}

struct WindowCounts {
    double cpuMilliseconds = 0;
    double runs = 0;
    std::map<std::string, std::pair<double, int>> runsByName;  // runs and threads of each name
};

inline WindowCounts between(const TreeCounts& before, const TreeCounts& after) {
    WindowCounts window;
    for (const auto& [tid, now] : after) {
        const auto then = before.find(tid);
        const TaskCounts start = then == before.end() ? TaskCounts{} : then->second;
        const double runs = double(now.runs - std::min(now.runs, start.runs));
        window.cpuMilliseconds += double(now.cpuNanoseconds - std::min(now.cpuNanoseconds, start.cpuNanoseconds)) / 1e6;
        window.runs += runs;
        auto& [named, threads] = window.runsByName[now.name];
        named += runs;
        ++threads;
    }
    return window;
}

// One line per thread name, the busiest first: "  <runs/s>  <name> (<threads>)".
inline void printRunsByName(const char* who, const WindowCounts& window, double seconds) {
    std::vector<std::pair<double, std::string>> rows;
    for (const auto& [name, entry] : window.runsByName)
        rows.emplace_back(entry.first / seconds, name + " (" + std::to_string(entry.second) + ")");
    std::sort(rows.rbegin(), rows.rend());
    std::printf("%s: %.2f wake-ups/s, %.3f CPU-ms/s\n", who, window.runs / seconds, window.cpuMilliseconds / seconds);
    for (const auto& [perSecond, name] : rows)
        if (perSecond > 0) std::printf("  %8.2f  %s\n", perSecond, name.c_str());
    std::fflush(stdout);
}

}  // namespace benchsupport
