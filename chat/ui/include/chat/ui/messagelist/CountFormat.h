#pragma once
// A localised format with one integer ("%d", or "%@" in older texts) filled in.

#include <cstdint>
#include <string>

namespace lumoro {

std::string formatCount(const std::string& format, int64_t count);

}  // namespace lumoro
