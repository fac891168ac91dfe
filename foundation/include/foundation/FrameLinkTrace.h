#pragma once
// Where the frame link writes its log lines. The texts end with a line
// break, as the debug log they were written for expects; the default sink
// passes them to the platform log without it.

#include <functional>
#include <string_view>

#include "platform/core/Log.h"

namespace lumoro {

using FrameLinkTraceSink = std::function<void(plat::log::Level level, std::string_view text)>;

// An empty sink restores the default.
void setFrameLinkTraceSink(FrameLinkTraceSink sink);

void frameLinkTrace(plat::log::Level level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace lumoro
