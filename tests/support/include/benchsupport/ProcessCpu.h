#pragma once
// The processor time this process has used so far (user and system, all its
// threads, not its children), in seconds.

#include <sys/resource.h>

namespace benchsupport {

inline double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace benchsupport
