#pragma once
// The resident set (VmRSS) of this process or of another one; 0 where the
// kernel does not tell it.

#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace benchsupport {

inline double residentKilobytesOf(const std::string& statusFile) {
    std::ifstream status(statusFile);
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr);
    return 0;
}

inline double residentKilobytesOf(pid_t pid) {
    return residentKilobytesOf("/proc/" + std::to_string(pid) + "/status");
}

inline double residentMegabytes() { return residentKilobytesOf("/proc/self/status") / 1024.0; }

}  // namespace benchsupport
