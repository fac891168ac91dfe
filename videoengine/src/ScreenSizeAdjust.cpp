#include "videoengine/ScreenSizeAdjust.h"

#include <libyuv.h>

#include <cstring>

#include "videoengine/PictureScaler.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr uint32_t kLastAdjustedCall = 201;
constexpr int kProbeRow = 30;
constexpr uint8_t kDark = 11;

struct Snap {
    int low, high, to;
};

constexpr Snap kWidths[] = {{421, 432, 426}, {301, 349, 320}, {241, 289, 256},   {611, 679, 640}, {1021, 1027, 1024},
                            {1911, 1924, 1920}, {201, 234, 213}, {151, 184, 160}, {111, 139, 128}};
constexpr Snap kHeights[] = {{476, 484, 480}, {356, 364, 360}, {239, 243, 240}, {716, 724, 720}, {1076, 1084, 1080},
                             {176, 184, 180}, {141, 149, 144}, {536, 544, 540}, {266, 274, 270}, {212, 220, 216},
                             {156, 164, 160}, {116, 124, 120}, {91, 98, 96},    {70, 74, 72},    {47, 49, 48}};

template <size_t N>
int snap(const Snap (&table)[N], int value)
{
    for (const Snap& s : table) {
        if (value >= s.low && value <= s.high) return s.to;
    }
    return value;
}

// The top-left width x height of `picture` scaled to target x target into its top-left, the rest black.
void zoomTopLeft(const I420Picture& picture, int width, int height, int tw, int th, std::vector<uint8_t>& scratch)
{
    width &= ~1, height &= ~1;
    if (width < 2 || height < 2) return;
    const size_t bytes = I420Picture::bytes(tw, th);
    if (scratch.size() < bytes) scratch.resize(bytes);
    const I420Picture scaled{scratch.data(), tw, th};
    const int c = picture.width / 2;
    scaleI420(picture.y(), picture.width, picture.u(), c, picture.v(), c, width, height, scaled.y(), tw,
              scaled.u(), tw / 2, scaled.v(), tw / 2, tw, th);
    picture.fillBlack();
    libyuv::I420Copy(scaled.y(), tw, scaled.u(), tw / 2, scaled.v(), tw / 2, picture.y(), picture.width, picture.u(), c,
                     picture.v(), c, tw, th);
}

}  // namespace

int snapContentWidth(int width) { return snap(kWidths, width); }
int snapContentHeight(int height) { return snap(kHeights, height); }

ScreenAdjust check_and_adjust_screen_size(std::atomic<uint32_t>& adjustCount, const I420Picture& picture, int tw,
                                          int th, int fw, int fh, std::vector<uint8_t>& scratch)
{
    const int w = picture.width, h = picture.height;
    if (!picture.usable() || tw > w || th > h || tw < 21 || h <= kProbeRow || fw <= 0 || fh <= 0) return ScreenAdjust::None;
    if (adjustCount++ >= kLastAdjustedCall) return ScreenAdjust::None;
    tw &= ~1, th &= ~1;
    const uint8_t* row = picture.y() + size_t(kProbeRow) * size_t(w);
    int content = w;
    if (row[w - 1] < kDark && row[w - 5] < kDark && row[w - 10] < kDark && row[w - 15] < kDark) {
        if (tw < w && tw + 20 < w && row[tw + 5] && row[tw + 10] && row[tw + 15] && row[tw + 20]) {
            int found = -1;
            for (int x = tw; x <= w - 21; ++x) {
                if (row[x] == 0 && row[x + 5] == 0) {
                    found = x;
                    break;
                }
            }
            if (found < 0) {
                vtrace(5, "check_and_adjust_screen_size, no match larger");
                return ScreenAdjust::None;
            }
            content = found;
        } else {
            if (row[tw - 1] || row[tw - 5] || row[tw - 10] || row[tw - 15]) return ScreenAdjust::None;
            int zeros = 0;
            for (int x = tw - 1; x >= 0 && row[x] == 0; --x) ++zeros;
            content = zeros >= tw / 6 ? tw - zeros : tw;
        }
    } else if (w > tw) {
        zoomTopLeft(picture, w, h, tw, th, scratch);
        return ScreenAdjust::ScaledDown;
    }
    content = snapContentWidth(content);
    const double ratio = double(content) / double(tw);
    if (ratio > 0.98 && ratio < 1.03) return ScreenAdjust::None;
    if (content <= 0) return ScreenAdjust::None;
    const int height = snapContentHeight(int(double(fh) / (double(fw) / double(content))));
    if (height <= 0 || height > h || content > w) return ScreenAdjust::None;
    vtrace(5, "check_and_adjust_screen_size, content %dx%d zoomed to %dx%d", content, height, tw, th);
    zoomTopLeft(picture, content, height, tw, th, scratch);
    return ScreenAdjust::Cropped;
}

}  // namespace lumoro::videoengine
