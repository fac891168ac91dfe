#pragma once
// The resident set of this process now (VmRSS), in megabytes; 0 where the
// kernel does not tell it.

#include <cstdlib>
#include <fstream>
#include <string>

namespace benchsupport {

inline double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

}  // namespace benchsupport
