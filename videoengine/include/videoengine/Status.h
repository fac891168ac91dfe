#pragma once
// Status values of the video engine: the media layer's (the stack's own
// numbers, which the engine's callers already compare against) and the few
// only the engine returns.

#include "sipengine/media/Status.h"

namespace lumoro::videoengine {

using media::kInvalidArgument;
using media::kInvalidOperation;
using media::kNotSupported;
using media::kSuccess;

inline constexpr int kNotFound = 70006;
inline constexpr int kRtpBadVersion = 220122;
inline constexpr int kRtpTooShort = 220125;

}  // namespace lumoro::videoengine
