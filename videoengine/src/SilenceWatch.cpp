#include "videoengine/SilenceWatch.h"

#include <cstdlib>

#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr int64_t kLongestGapMs = 99999999;

}  // namespace

bool SilenceWatch::check(int64_t nowMs, int callId, const Report& report)
{
    const int64_t elapsed = std::llabs(nowMs - lastMs_);
    if (elapsed <= int64_t(period_) * 1000 || elapsed > kLongestGapMs) return false;
    vtrace(3, "decode_frame, 30 seconds or longer, not receiving data, time_elapsed: %d", int(elapsed));
    if (report) report(callId, int(elapsed / 1000));
    lastMs_ = nowMs;
    return true;
}

}  // namespace lumoro::videoengine
