#pragma once
// What every launcher test checks once its peer has stopped.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "testsupport/ChildProcess.h"

namespace peertest {

struct ProcessState {
    char state = 0;  // 0 when there is no such process
    pid_t group = 0;
};

// The state and process group of `pid`, read from /proc.
inline ProcessState processState(pid_t pid) {
    const std::string stat = testsupport::readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t nameEnd = stat.rfind(')');  // the name may hold spaces
    ProcessState read;
    if (nameEnd == std::string::npos || nameEnd + 2 >= stat.size()) return read;
    read.state = stat[nameEnd + 2];
    int parent = 0, group = 0;
    std::sscanf(stat.c_str() + nameEnd + 3, "%d %d", &parent, &group);
    read.group = group;
    return read;
}

// Whether `pid` is a live process (a zombie waiting for its parent is not).
inline bool alive(pid_t pid) {
    const char state = processState(pid).state;
    return state != 0 && state != 'Z' && state != 'X';
}

// How many live processes belong to process group `group`.
inline int liveMembers(pid_t group) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const ProcessState state = processState(std::stoi(name));
        if (state.group == group && state.state != 'Z' && state.state != 'X' && state.state != 0) ++count;
    }
    return count;
}

// Stops the launcher and checks that its whole process group is gone.
template <typename Launcher>
void expectStopsCleanly(Launcher& launcher) {
    const pid_t pid = launcher.pid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(alive(pid));
    launcher.stop();
    EXPECT_FALSE(launcher.running());
    EXPECT_TRUE(testsupport::waitFor([&] { return liveMembers(pid) == 0; }, 5))
        << liveMembers(pid) << " processes of group " << pid << " are still running";
}

}  // namespace peertest
