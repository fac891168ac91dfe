#pragma once
// Status values of the video engine: the stack's own numbers, which the
// engine's callers already compare against.

namespace lumoro::videoengine {

enum Status : int {
    kSuccess = 0,
    kInvalidArgument = 70004,
    kNotFound = 70006,
    kNoMemory = 70007,
    kNotSupported = 70012,
    kInvalidOperation = 70013,
    kTooSmall = 70019,
    kCodecFailure = 220081,
    kRtpBadVersion = 220122,
    kRtpTooShort = 220125,
};

}  // namespace lumoro::videoengine
