#include "foundation/FrameLinkTrace.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace lumoro {
namespace {

std::mutex& sinkMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

FrameLinkTraceSink& sink() {
    static auto* current = new FrameLinkTraceSink();
    return *current;
}

void writeToPlatformLog(plat::log::Level level, std::string_view text) {
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    plat::log::write(level, text);
}

}  // namespace

void setFrameLinkTraceSink(FrameLinkTraceSink replacement) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(replacement);
}

void frameLinkTrace(plat::log::Level level, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    FrameLinkTraceSink current;
    {
        std::lock_guard lock(sinkMutex());
        current = sink();
    }
    if (current) current(level, line);
    else writeToPlatformLog(level, line);
}

}  // namespace lumoro
