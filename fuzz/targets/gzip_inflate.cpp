// A gzip or zlib body from outside, inflated under a cap: the output never
// exceeds the cap, a capped result agrees with a larger cap, and what we
// deflate inflates back to itself.
#include <cstdint>
#include <cstdlib>

#include "foundation/DataEncoding.h"

namespace {
constexpr size_t kLargeCap = 8u << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t cap = 1 + ((size_t(data[0]) << 8 | data[1]) << 4);  // 1 byte .. about 1 MiB
    lumoro::ByteBuffer input(data + 2, data + size);

    auto capped = lumoro::gzipInflate(input, cap);
    if (capped && capped->size() > cap) std::abort();
    auto large = lumoro::gzipInflate(input, kLargeCap);
    if (large && large->size() > kLargeCap) std::abort();
    if (capped && (!large || *large != *capped)) std::abort();
    if (large && large->size() <= cap && !capped) std::abort();

    auto packed = lumoro::gzipDeflate(input);
    if (!packed) std::abort();
    auto unpacked = lumoro::gzipInflate(*packed, input.size() + 1);
    if (!unpacked || *unpacked != input) std::abort();
    return 0;
}
