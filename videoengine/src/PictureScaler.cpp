#include "videoengine/PictureScaler.h"

#include <libyuv.h>

#include <algorithm>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define LUMORO_SCALER_SSSE3 1
#endif

namespace lumoro::videoengine {
namespace {

#ifdef LUMORO_SCALER_SSSE3

constexpr int kBlock = 8;       // output pixels filtered together
constexpr int kLoad = 16;       // source bytes one block reads
constexpr int kRowSlack = kLoad;  // readable bytes kept after a row buffer's pixels
constexpr int kLargestSide = 8192;  // the fixed-point places stay well inside 32 bits

// libyuv's 16.16 fixed-point start and step along one axis of a bilinear
// scale: a larger size keeps both end pixels on the source's end pixels, a
// smaller one centres each pixel on the span it covers.
struct Steps {
    int start = 0;
    int step = 0;
};

Steps bilinearSteps(int from, int to)
{
    if (to > from) return {0, int(((int64_t(from) << 16) - 0x00010001) / (to - 1))};
    const int step = int((int64_t(from) << 16) / to);
    return {(step >> 1) - 32768, step};
}

// The sizes libyuv's box filter scales bilinearly, a row's columns first
// (more than half the source on both axes), less those it has routines of
// its own for (an unchanged width or height, a doubling, three quarters).
bool bilinearSizes(int sw, int sh, int dw, int dh)
{
    if (sw < 2 || sh < 2 || dw < 2 || dh < 2 || std::max({sw, sh, dw, dh}) > kLargestSide) return false;
    if (dw * 2 <= sw || dh * 2 <= sh) return false;
    if (dw == sw || dh == sh) return false;
    if ((dw + 1) / 2 == sw || (dh + 1) / 2 == sh) return false;
    if (4 * dw == 3 * sw && 4 * dh == 3 * sh) return false;
    return true;
}

// Sixteen bytes for one block's shuffle or weights.
struct alignas(16) Lanes {
    uint8_t bytes[kLoad];
};

// The sizes libyuv's box filter averages whole boxes for (smaller than half
// the source both ways), less those it has routines of its own for (a
// quarter, three eighths).
bool boxSizes(int sw, int sh, int dw, int dh)
{
    if (dw < 1 || dh < 1 || std::max(sw, sh) > kLargestSide) return false;
    if (dw * 2 >= sw || dh * 2 >= sh) return false;
    if (4 * dw == sw && 4 * dh == sh) return false;
    if (8 * dw == 3 * sw && 8 * dh == 3 * sh) return false;
    return true;
}

// The sum of a box's `width` column sums; spelt out for the narrow boxes a
// picture's tiles take.
int boxSum(const uint16_t* sums, int width)
{
    switch (width) {
    case 2: return sums[0] + sums[1];
    case 3: return sums[0] + sums[1] + sums[2];
    case 4: return sums[0] + sums[1] + sums[2] + sums[3];
    case 5: return sums[0] + sums[1] + sums[2] + sums[3] + sums[4];
    case 6: return sums[0] + sums[1] + sums[2] + sums[3] + sums[4] + sums[5];
    default: {
        int sum = 0;
        for (int c = 0; c < width; ++c) sum += sums[c];
        return sum;
    }
    }
}

// Adds a row of pixels to the running sums of a box's rows.
void addRow(uint16_t* sums, const uint8_t* row, int width)
{
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + kLoad <= width; x += kLoad) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        __m128i* low = reinterpret_cast<__m128i*>(sums + x);
        __m128i* high = reinterpret_cast<__m128i*>(sums + x + kBlock);
        _mm_storeu_si128(low, _mm_add_epi16(_mm_loadu_si128(low), _mm_unpacklo_epi8(pixels, zero)));
        _mm_storeu_si128(high, _mm_add_epi16(_mm_loadu_si128(high), _mm_unpackhi_epi8(pixels, zero)));
    }
    for (; x < width; ++x) sums[x] = uint16_t(sums[x] + row[x]);
}

uint8_t blend(const uint8_t* src, int index, int fraction)
{
    return uint8_t(((128 - fraction) * src[index] + fraction * src[index + 1] + 64) >> 7);
}

// Where each pixel of a scaled row takes its two source pixels and their
// 7-bit weights (libyuv's column filter), worked out once for every row of
// a plane. Blocks of eight pixels whose sources lie within one 16-byte load
// are filtered with a shuffle and a multiply-add; the pixels after the last
// such block one by one.
class ColumnPlan {
public:
    // `readable`: how many bytes from a source row's start may be read.
    ColumnPlan(int dstWidth, Steps steps, int readable) : width_(dstWidth), index_(size_t(dstWidth)), fraction_(size_t(dstWidth))
    {
        for (int i = 0; i < dstWidth; ++i) {
            const int x = steps.start + i * steps.step;
            index_[size_t(i)] = (x >> 16) & 0xffff;
            fraction_[size_t(i)] = uint8_t((x >> 9) & 0x7f);
        }
        for (int b = 0; (b + 1) * kBlock <= dstWidth; ++b) {
            const int first = index_[size_t(b * kBlock)];
            if (first + kLoad > readable || index_[size_t(b * kBlock + kBlock - 1)] + 1 - first >= kLoad) break;
            Lanes pick, weights;
            for (int k = 0; k < kBlock; ++k) {
                const size_t i = size_t(b * kBlock + k);
                pick.bytes[2 * k] = uint8_t(index_[i] - first);
                pick.bytes[2 * k + 1] = uint8_t(index_[i] - first + 1);
                weights.bytes[2 * k] = uint8_t(128 - fraction_[i]);
                weights.bytes[2 * k + 1] = fraction_[i];
            }
            first_.push_back(first);
            pick_.push_back(pick);
            weights_.push_back(weights);
        }
    }

    __attribute__((target("ssse3"))) void filter(uint8_t* dst, const uint8_t* src) const
    {
        const int blocks = int(first_.size());
        int b = 0;
        for (; b + 1 < blocks; b += 2) {
            const __m128i pair = _mm_packus_epi16(block(src, size_t(b)), block(src, size_t(b + 1)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + b * kBlock), pair);
        }
        if (b < blocks) {
            const __m128i one = block(src, size_t(b));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + b * kBlock), _mm_packus_epi16(one, one));
        }
        for (int i = blocks * kBlock; i < width_; ++i) dst[i] = blend(src, index_[size_t(i)], fraction_[size_t(i)]);
    }

private:
    // Eight filtered pixels as words: ((128 - f) * a + f * b + 64) >> 7, the
    // pixels made signed for the multiply-add and the bias added back.
    __attribute__((target("ssse3"))) __m128i block(const uint8_t* src, size_t b) const
    {
        const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + first_[b]));
        const __m128i pick = _mm_load_si128(reinterpret_cast<const __m128i*>(pick_[b].bytes));
        const __m128i weights = _mm_load_si128(reinterpret_cast<const __m128i*>(weights_[b].bytes));
        const __m128i pairs = _mm_sub_epi8(_mm_shuffle_epi8(loaded, pick), _mm_set1_epi8(char(0x80)));
        const __m128i sums = _mm_add_epi16(_mm_maddubs_epi16(weights, pairs), _mm_set1_epi16(0x4040));
        return _mm_srli_epi16(sums, 7);
    }

    int width_;
    std::vector<int> index_;
    std::vector<uint8_t> fraction_;
    std::vector<int> first_;
    std::vector<Lanes> pick_, weights_;
};

// Each source row's columns are filtered once, into one of two rows, and
// every output row is the blend of the two source rows around it.
void scaleUp(const uint8_t* src, int srcStride, int sw, int sh, uint8_t* dst, int dstStride, int dw, int dh)
{
    const ColumnPlan columns(dw, bilinearSteps(sw, dw), sw);
    const Steps rows = bilinearSteps(sh, dh);
    const int64_t last = int64_t(sh - 1) << 16;
    std::vector<uint8_t> buffer(size_t(2) * size_t(dw));
    uint8_t* lower = buffer.data();
    uint8_t* upper = lower + dw;
    int lowerRow = -1, upperRow = -1;
    for (int j = 0; j < dh; ++j) {
        const int64_t y = std::min(int64_t(rows.start) + int64_t(j) * rows.step, last);
        const int row = int(y >> 16), next = std::min(row + 1, sh - 1);
        if (lowerRow != row && upperRow == row) {
            std::swap(lower, upper);
            std::swap(lowerRow, upperRow);
        }
        if (lowerRow != row) columns.filter(lower, src + size_t(row) * size_t(srcStride)), lowerRow = row;
        if (upperRow != next) columns.filter(upper, src + size_t(next) * size_t(srcStride)), upperRow = next;
        libyuv::InterpolatePlane(lower, dw, upper, dw, dst + size_t(j) * size_t(dstStride), dw, dw, 1,
                                 int((y >> 8) & 255));
    }
}

// Each output row blends the two source rows around it, then filters its columns.
void scaleDown(const uint8_t* src, int srcStride, int sw, int sh, uint8_t* dst, int dstStride, int dw, int dh)
{
    const ColumnPlan columns(dw, bilinearSteps(sw, dw), sw + kRowSlack);
    const Steps rows = bilinearSteps(sh, dh);
    const int64_t last = int64_t(sh - 1) << 16;
    std::vector<uint8_t> blended(size_t(sw + kRowSlack));
    int64_t y = std::min<int64_t>(rows.start, last);
    for (int j = 0; j < dh; ++j, y = std::min(y + rows.step, last)) {
        const uint8_t* row = src + size_t(y >> 16) * size_t(srcStride);
        const int fraction = int((y >> 8) & 255);
        const uint8_t* below = fraction ? row + srcStride : row;  // the last row blends with nothing
        libyuv::InterpolatePlane(row, sw, below, sw, blended.data(), sw, sw, 1, fraction);
        columns.filter(dst + size_t(j) * size_t(dstStride), blended.data());
    }
}

// libyuv's box filter for a plane smaller than half the source both ways:
// each pixel the mean of the source pixels its 16.16 box covers, the sums
// of a box's rows first, then of its columns, scaled by a whole-number
// reciprocal as libyuv does. The columns' places are worked out once.
void scaleBox(const uint8_t* src, int srcStride, int sw, int sh, uint8_t* dst, int dstStride, int dw, int dh)
{
    const int64_t dx = (int64_t(sw) << 16) / dw, dy = (int64_t(sh) << 16) / dh;
    const int64_t last = int64_t(sh) << 16;
    std::vector<int> firstColumn(size_t(dw), 0), boxWidth(size_t(dw), 0);
    int widest = 1;
    for (int i = 0; i < dw; ++i) {
        const int from = int((i * dx) >> 16);
        firstColumn[size_t(i)] = from;
        boxWidth[size_t(i)] = std::max(1, int(((i + 1) * dx) >> 16) - from);
        widest = std::max(widest, boxWidth[size_t(i)]);
    }
    std::vector<uint16_t> sums(static_cast<size_t>(sw));
    std::vector<int> scale(size_t(widest) + 1, 0);
    for (int j = 0; j < dh; ++j) {
        const int top = int(std::min(j * dy, last) >> 16);
        const int rows = std::max(1, int(std::min((j + 1) * dy, last) >> 16) - top);
        std::fill(sums.begin(), sums.end(), uint16_t(0));
        for (int k = 0; k < rows; ++k) addRow(sums.data(), src + size_t(top + k) * size_t(srcStride), sw);
        for (int w = 1; w <= widest; ++w) scale[size_t(w)] = 65536 / (w * rows);
        uint8_t* out = dst + size_t(j) * size_t(dstStride);
        for (int i = 0; i < dw; ++i) {
            const int width = boxWidth[size_t(i)];
            out[i] = uint8_t((boxSum(sums.data() + firstColumn[size_t(i)], width) * scale[size_t(width)]) >> 16);
        }
    }
}

bool columnFilterHere()
{
    // Asked of the compiler's run-time check rather than libyuv's flags,
    // whose inline test reads a variable of the library and so would load
    // libyuv at every start.
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    return ssse3;
}

#endif

}  // namespace

void scalePlane(const uint8_t* src, int srcStride, int srcWidth, int srcHeight, uint8_t* dst, int dstStride,
                int dstWidth, int dstHeight)
{
#ifdef LUMORO_SCALER_SSSE3
    if (columnFilterHere() && bilinearSizes(srcWidth, srcHeight, dstWidth, dstHeight)) {
        if (dstHeight > srcHeight) scaleUp(src, srcStride, srcWidth, srcHeight, dst, dstStride, dstWidth, dstHeight);
        else scaleDown(src, srcStride, srcWidth, srcHeight, dst, dstStride, dstWidth, dstHeight);
        return;
    }
    if (boxSizes(srcWidth, srcHeight, dstWidth, dstHeight)) {
        scaleBox(src, srcStride, srcWidth, srcHeight, dst, dstStride, dstWidth, dstHeight);
        return;
    }
#endif
    libyuv::ScalePlane(src, srcStride, srcWidth, srcHeight, dst, dstStride, dstWidth, dstHeight, libyuv::kFilterBox);
}

void scaleI420(const uint8_t* srcY, int srcStrideY, const uint8_t* srcU, int srcStrideU, const uint8_t* srcV,
               int srcStrideV, int srcWidth, int srcHeight, uint8_t* dstY, int dstStrideY, uint8_t* dstU,
               int dstStrideU, uint8_t* dstV, int dstStrideV, int dstWidth, int dstHeight)
{
    if (!srcY || !srcU || !srcV || !dstY || !dstU || !dstV) return;
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
    if (srcWidth > 32768 || srcHeight > 32768) return;
    const int sw = (srcWidth + 1) / 2, sh = (srcHeight + 1) / 2;
    const int dw = (dstWidth + 1) / 2, dh = (dstHeight + 1) / 2;
    scalePlane(srcY, srcStrideY, srcWidth, srcHeight, dstY, dstStrideY, dstWidth, dstHeight);
    scalePlane(srcU, srcStrideU, sw, sh, dstU, dstStrideU, dw, dh);
    scalePlane(srcV, srcStrideV, sw, sh, dstV, dstStrideV, dw, dh);
}

}  // namespace lumoro::videoengine
