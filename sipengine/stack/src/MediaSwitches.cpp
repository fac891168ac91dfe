/*
 * Process-wide integer switches in function-local static atomics, initialised on first use;
 * callers share each by reference, ICE starting at 1.
 */
#include "sipengine/stack/MediaSwitches.h"

namespace lumoro::stack {

std::atomic<int>& MediaSwitches::videoIce() {
    static std::atomic<int> value{1};
    return value;
}

std::atomic<int>& MediaSwitches::audioP2p() {
    static std::atomic<int> value{0};
    return value;
}

std::atomic<int>& MediaSwitches::audioPlc() {
    static std::atomic<int> value{0};
    return value;
}

}  // namespace lumoro::stack
