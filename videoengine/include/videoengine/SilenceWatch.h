#pragma once
// Tells once per period that a stream has received nothing: after the
// period (`vid_stream_no_receive_time_diff`, 30 s at start) without a packet
// the key-frame status callback gets the call id and the whole seconds
// elapsed, and the measurement starts again. Time is the caller's, in
// milliseconds, so the decoding tick and the tests drive it alike.

#include <atomic>
#include <cstdint>
#include <functional>

namespace lumoro::videoengine {

class SilenceWatch {
public:
    using Report = std::function<void(int callId, int seconds)>;

    explicit SilenceWatch(int64_t startMs) : lastMs_(startMs) {}
    void packetArrived(int64_t nowMs) { lastMs_ = nowMs; }
    // The check made when there is nothing to decode; true when it reported.
    bool check(int64_t nowMs, int callId, const Report& report);

    static void setPeriodSeconds(int seconds) { period_ = seconds; }
    static int periodSeconds() { return period_; }

private:
    std::atomic<int64_t> lastMs_;
    static inline std::atomic<int> period_{30};
};

}  // namespace lumoro::videoengine
