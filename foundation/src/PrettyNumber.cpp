#include "foundation/PrettyNumber.h"

namespace lumoro {
namespace {
constexpr const char* kSuffixes[] = {"K", "M", "B", "T"};
constexpr int32_t kLastSuffix = 3;
}  // namespace

std::string prettyNumber(uint64_t value) { return prettyFormatter(value, 0); }

std::string prettyFormatter(uint64_t value, int32_t iteration) {
    if (iteration < 0) iteration = 0;
    if (iteration > kLastSuffix) iteration = kLastSuffix;
    uint64_t thousands = value / 1000;
    // Past the last suffix the count stays in trillions rather than running
    // off the end of the suffix list.
    if (thousands >= 1000 && iteration < kLastSuffix) return prettyFormatter(thousands, iteration + 1);
    return std::to_string(thousands) + kSuffixes[iteration];
}

}  // namespace lumoro
