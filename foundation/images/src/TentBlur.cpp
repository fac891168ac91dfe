#include "foundation/images/TentBlur.h"

#include <algorithm>
#include <vector>

namespace lumoro {
namespace {

// One-dimensional tent of half-width m (weights 1, 2, .., m, .., 2, 1; total
// m * m) over `count` values read with `stride`, edges repeated. The tent is
// the box of width m run twice: box(k) sums x[k .. k+m-1] and the tent at i
// sums box(i-m+1 .. i). Both come from prefix sums, so each output costs O(1).
template <typename In, typename Out>
void tentLine(const In* in, std::size_t inStride, Out* out, std::size_t outStride, int count, uint64_t m,
              std::vector<uint64_t>& prefix, std::vector<uint64_t>& boxPrefix) {
    const int64_t n = count;
    const int64_t o = int64_t(m) - 1;
    prefix.assign(std::size_t(n + 1), 0);
    for (int64_t t = 0; t < n; ++t) prefix[t + 1] = prefix[t] + uint64_t(in[std::size_t(t) * inStride]);
    const uint64_t first = uint64_t(in[0]);
    const uint64_t last = uint64_t(in[std::size_t(n - 1) * inStride]);
    // Sum of the edge-extended values with index in [-o, u).
    auto extendedSum = [&](int64_t u) -> uint64_t {
        if (u <= 0) return uint64_t(u + o) * first;
        if (u <= n) return uint64_t(o) * first + prefix[u];
        return uint64_t(o) * first + prefix[n] + uint64_t(u - n) * last;
    };
    // boxPrefix[j] = sum of box(k) for k in [-o, -o + j).
    const int64_t boxes = n + o;
    boxPrefix.assign(std::size_t(boxes + 1), 0);
    for (int64_t j = 0; j < boxes; ++j) {
        int64_t k = j - o;
        boxPrefix[j + 1] = boxPrefix[j] + extendedSum(k + int64_t(m)) - extendedSum(k);
    }
    for (int64_t i = 0; i < n; ++i) out[std::size_t(i) * outStride] = Out(boxPrefix[i + m] - boxPrefix[i]);
}

}  // namespace

uint64_t tentKernelSide(uint64_t radius) {
    uint64_t side = radius | 1;
    return std::min(side, kMaxTentSide);
}

void tentBlur(const uint8_t* source, uint8_t* destination, int width, int height, std::size_t rowBytes,
              uint64_t radius) {
    if (width <= 0 || height <= 0) return;
    const uint64_t m = (tentKernelSide(radius) + 1) / 2;
    if (m == 1) {
        for (int y = 0; y < height; ++y)
            std::copy_n(source + std::size_t(y) * rowBytes, std::size_t(width) * 4,
                        destination + std::size_t(y) * rowBytes);
        return;
    }
    // Row pass into unnormalised sums (at most 255 * m^2, fits 32 bits for
    // the largest side), then the column pass and one rounded division.
    std::vector<uint32_t> rows(std::size_t(width) * std::size_t(height) * 4);
    std::vector<uint64_t> prefix, boxPrefix;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = source + std::size_t(y) * rowBytes;
        uint32_t* out = rows.data() + std::size_t(y) * std::size_t(width) * 4;
        for (int c = 0; c < 4; ++c) tentLine(in + c, 4, out + c, 4, width, m, prefix, boxPrefix);
    }
    const uint64_t total = m * m * m * m;
    std::vector<uint64_t> column(static_cast<std::size_t>(height));
    const std::size_t stride = std::size_t(width) * 4;
    for (int x = 0; x < width; ++x) {
        for (int c = 0; c < 4; ++c) {
            const uint32_t* in = rows.data() + std::size_t(x) * 4 + std::size_t(c);
            tentLine(in, stride, column.data(), 1, height, m, prefix, boxPrefix);
            for (int y = 0; y < height; ++y)
                destination[std::size_t(y) * rowBytes + std::size_t(x) * 4 + std::size_t(c)] =
                    uint8_t((column[std::size_t(y)] + total / 2) / total);
        }
    }
}

}  // namespace lumoro
