#pragma once
// Large counts shortened to whole thousands, millions, billions or trillions
// ("15K", "2B"), always truncated and without decimals. Callers show counts
// below 1000 as plain numbers: for them this gives "0K".

#include <cstdint>
#include <string>

namespace lumoro {

std::string prettyNumber(uint64_t value);
// `iteration` is the index of the suffix to use for `value` / 1000.
std::string prettyFormatter(uint64_t value, int32_t iteration);

}  // namespace lumoro
