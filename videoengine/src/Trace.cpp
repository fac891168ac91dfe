#include "videoengine/Trace.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "sipengine/engine/DebugLog.h"

namespace lumoro::videoengine {
namespace {

constexpr int kPeerLinesPerSecond = 50;

std::atomic<int> limit{3};

struct PeerBudget {
    std::mutex lock;
    std::chrono::steady_clock::time_point second;
    int written = 0;
    int held = 0;
};

PeerBudget& budget()
{
    static PeerBudget b;
    return b;
}

void writeLine(const char* format, va_list args)
{
    char line[kTraceFormatBytes];
    const int n = std::vsnprintf(line, sizeof line - 1, format, args);
    if (n < 0) return;
    printfTrace("%s\n", line);
}

}  // namespace

void setTraceLevel(int level) { limit = level; }
int traceLevel() { return limit; }

void vtrace(int level, const char* format, ...)
{
    if (level > limit) return;
    va_list args;
    va_start(args, format);
    writeLine(format, args);
    va_end(args);
}

void resetPeerTraceBudget()
{
    PeerBudget& b = budget();
    std::lock_guard guard(b.lock);
    b.second = {};
    b.written = 0;
    b.held = 0;
}

void vtracePeer(const char* format, ...)
{
    int heldBefore = 0;
    {
        PeerBudget& b = budget();
        std::lock_guard guard(b.lock);
        const auto now = std::chrono::steady_clock::now();
        if (now - b.second >= std::chrono::seconds(1)) {
            heldBefore = b.held;
            b.second = now;
            b.written = 0;
            b.held = 0;
        }
        if (b.written >= kPeerLinesPerSecond) {
            ++b.held;
            return;
        }
        ++b.written;
    }
    if (heldBefore > 0) printfTrace("video engine: %d lines about peer input held back\n", heldBefore);
    va_list args;
    va_start(args, format);
    writeLine(format, args);
    va_end(args);
}

}  // namespace lumoro::videoengine
