/*
 * Fits camera pictures into tiles of an I420 display and turns mouse clicks back into tile
 * numbers. The composing thread asks for a tile rectangle, reads the zoom state, and passes both
 * with the camera's planes to the scaler, which writes straight into the display. The zoom state
 * is a set of atomics, so a setter on one thread reaches the next composition without a lock.
 * Planes are taken as tightly packed: luma rows are as long as the width, chroma rows half of
 * that.
 */
#include "sipengine/engine/CameraComposition.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <libyuv/scale.h>

#include "sipengine/engine/CameraViewer.h"
#include "sipengine/engine/DebugLog.h"

namespace lumoro {
namespace {

constexpr int kSmallestSide = 60;
constexpr int kWidestSource = 1920;
constexpr int kTallestSource = 1088;

std::atomic<int> zoomMode{1}, zoomX{0}, zoomY{0};

// Both ends are included, so 60 x 60 and 1920 x 1088 pass. The same limits serve for the source
// and for the tile.
bool withinScalerBounds(int width, int height)
{
    return width >= kSmallestSide && width <= kWidestSource && height >= kSmallestSide && height <= kTallestSource;
}

void copyRows(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride, int width, int rows)
{
    for (int row = 0; row < rows; ++row)
        std::memcpy(target + size_t(row) * size_t(targetStride), source + size_t(row) * size_t(sourceStride),
                    size_t(width));
}

}  // namespace

// Two tiles, and five or six, leave spare height, so their rows are moved down by half a tile to
// sit centred. With 6 tiles on 1200 x 900 a tile is 400 x 300 and the rows start at 150 and 450; k
// = 4 lands at (400, 450).
ViewerTile viewerGridTile(int tiles, int k, int width, int height)
{
    const int divisor = tiles <= 1 ? 1 : tiles <= 4 ? 2 : 3;
    const int w = width / divisor, h = height / divisor;
    ViewerTile tile{0, 0, w, h};
    if (tiles <= 1) return tile;
    if (tiles == 2) {
        tile.x = k * w;
        tile.y = h / 2;
    } else if (tiles <= 4) {
        tile.x = (k % 2) * w;
        tile.y = (k < 2 ? 0 : 1) * h;
    } else if (tiles <= 6) {
        tile.x = (k % 3) * w;
        tile.y = k < 3 ? h / 2 : (3 * h) / 2;
    } else {
        tile.x = (k % 3) * w;
        tile.y = (k / 3) * h;
    }
    return tile;
}

// Fills the tile without distorting the picture: what sticks out on one axis is cut equally from
// both sides. Returns 0, or -1 when a size is out of bounds or libyuv refuses. Mode 2 first takes
// a quarter of the source's area as the new source, and `region` must hold that part as I420.
int I420ScaleKeepRatio2(const I420Planes& source, uint8_t* scaled, uint8_t* region, const I420Planes& destination,
                        ViewerTile tile, int mode, int zoomXValue, int zoomYValue, int* scaledWidth, int* scaledHeight)
{
    if (!withinScalerBounds(source.width, source.height)) {
        printfTrace("I420ScaleKeepRatio, width: %d, height: %d too small\n", source.width, source.height);
        return -1;
    }
    // The tile must lie wholly inside the destination, since the scaler writes at its offset with
    // no further check.
    if (!withinScalerBounds(tile.width, tile.height) || destination.width < kSmallestSide ||
        destination.height < kSmallestSide || tile.x < 0 || tile.y < 0 ||
        tile.x + tile.width > destination.width || tile.y + tile.height > destination.height) {
        printfTrace("I420ScaleKeepRatio, dst width: %d, dst height: %d too small\n", tile.width, tile.height);
        return -1;
    }
    const uint8_t *y = source.y, *u = source.u, *v = source.v;
    int sw = source.width, sh = source.height;
    if (mode == 2) {
        printfTrace("onvif_viewer_rga_convert_5, select region to view, scale: %d\n", mode);
        // Sizes and offsets are made even so that halving them hits whole chroma samples. For 1280
        // x 720 the region is 640 x 360, and an x offset of 900 is held at 640 so that the region
        // ends at the picture's edge.
        const int rw = (sw / 2) & ~1, rh = (sh / 2) & ~1;
        const int left = std::clamp(zoomXValue & ~1, 0, sw - rw);
        const int top = std::clamp(zoomYValue & ~1, 0, sh - rh);
        uint8_t* ry = region;
        uint8_t* ru = ry + size_t(rw) * size_t(rh);
        uint8_t* rv = ru + size_t(rw / 2) * size_t(rh / 2);
        copyRows(y + size_t(top) * size_t(sw) + size_t(left), sw, ry, rw, rw, rh);
        copyRows(u + size_t(top / 2) * size_t(sw / 2) + size_t(left / 2), sw / 2, ru, rw / 2, rw / 2, rh / 2);
        copyRows(v + size_t(top / 2) * size_t(sw / 2) + size_t(left / 2), sw / 2, rv, rw / 2, rw / 2, rh / 2);
        // From here the region stands in for the source, packed with its own width as stride.
        y = ry, u = ru, v = rv, sw = rw, sh = rh;
    }
    const int tw = tile.width & ~1, th = tile.height & ~1;
    // The size the source is scaled to so it fills the tile, and what of it is cut.
    int outW = 0, outH = 0;
    int cropX = 0, cropY = 0, cropW = sw, cropH = sh;  // the part of the source that shows, in its own pixels
    // Compares the two aspect ratios by cross-multiplying, which avoids fractions. True means the
    // tile is relatively wider, so the width fits and top and bottom are cut.
    if (int64_t(tw) * sh > int64_t(th) * sw) {
        outW = tw;
        outH = int(int64_t(tw) * sh / sw);
        const int cutTop = (outH - th) / 2;
        cropY = int(int64_t(cutTop) * sh / outH) & ~1;
        cropH = std::min(int(int64_t(th) * sh / outH + 1) & ~1, sh - cropY);
    } else {
        // A 1280 x 720 source in a 640 x 480 tile gives outW 853, made even as 854. Then 107
        // columns are cut on the left, which is column 160 in the source, and cropW becomes 960.
        outH = th;
        outW = int(int64_t(th) * sw / sh);
        outW += outW & 1;
        const int cutLeft = (outW - tw) / 2;
        cropX = int(int64_t(cutLeft) * sw / outW) & ~1;
        cropW = std::min(int(int64_t(tw) * sw / outW + 1) & ~1, sw - cropX);
    }
    // Reports the full size before cutting, so one side can exceed the tile.
    if (scaledWidth) *scaledWidth = outW;
    if (scaledHeight) *scaledHeight = outH;
    (void)scaled;
    // Only the part that shows is scaled, straight into the tile: nothing outside it is computed.
    const size_t chromaOffset = size_t(cropY / 2) * size_t(sw / 2) + size_t(cropX / 2);
    const int dw = destination.width;
    const size_t chromaTarget = size_t(tile.y / 2) * size_t(dw / 2) + size_t(tile.x / 2);
    const int status = libyuv::I420Scale(y + size_t(cropY) * size_t(sw) + size_t(cropX), sw, u + chromaOffset, sw / 2,
                                         v + chromaOffset, sw / 2, cropW, cropH,
                                         destination.y + size_t(tile.y) * size_t(dw) + size_t(tile.x), dw,
                                         destination.u + chromaTarget, dw / 2, destination.v + chromaTarget, dw / 2,
                                         tw, th, libyuv::kFilterBilinear);
    return status == 0 ? 0 : -1;
}

// Returns the tile to show alone, -1 for the grid, or `shown` unchanged when the click changes
// nothing.
int viewerClickIndex(int tiles, int shown, int width, int height, int x, int y)
{
    printfTrace("onvif_preview_vid_mouse_down, w: %d, h: %d, x: %d, y: %d, m_x: %d, m_y: %d\n", width, height, x, y,
                x, y);
    if (x < 1 || y < 1 || x >= width || y >= height) {
        printfTrace("onvif_preview_vid_mouse_down, click outside\n");
        return shown;
    }
    printfTrace("onvif_preview_vid_mouse_down, click inside\n");
    if (tiles <= 1) return shown;
    if (shown >= 0) {
        printfTrace("onvif_preview_vid_mouse_down, set to view all\n");
        return -1;
    }
    // With 9 tiles on 900 x 600, a click at (650, 250) is row 1, column 2, so index 5. The cap at
    // 2 covers sizes that do not divide by three: at width 1000, x = 999 would give column 3.
    int index = -1;
    if (tiles == 2) index = x >= width / 2 ? 1 : 0;
    else if (tiles <= 4) index = (x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0);
    else if (tiles <= 9) index = 3 * std::min(y / (height / 3), 2) + std::min(x / (width / 3), 2);
    // A place with no tile, such as the fourth quarter with three tiles, keeps the grid.
    if (index >= tiles) index = -1;
    printfTrace("onvif_preview_vid_mouse_down, set to view index: %d\n", index);
    return index;
}

void set_rtsp_scale_xy(int mode, int x, int y)
{
    if (mode == 1) {
        zoomMode = 1, zoomX = 0, zoomY = 0;
    } else if (mode == 2) {
        zoomMode = 2;
        // Held to half the display here; the scaler limits the offset again to the real source
        // size, which may be smaller.
        zoomX = std::clamp(x, 0, kViewerDisplayWidth / 2);
        zoomY = std::clamp(y, 0, kViewerDisplayHeight / 2);
    } else {
        printfTrace("set_rtsp_scale_xy, invalid scale\n");
        return;
    }
    printfTrace("set_rtsp_scale_xy, x_pos: %d, y_pos: %d\n", zoomX.load(), zoomY.load());
}

void set_rtsp_scale_pos(int mode, int position)
{
    if (mode == 1) {
        zoomMode = 1, zoomX = 0, zoomY = 0;
    } else if (mode == 2) {
        zoomMode = 2;
        // Positions run down the columns in quarter steps: 6 gives a quarter of the width and half
        // of the height, 9 the bottom right. Any other position still turns the zoom on but keeps
        // the previous offset.
        if (position >= 1 && position <= 9) {
            zoomX = ((position - 1) / 3) * kViewerDisplayWidth / 4;
            zoomY = ((position - 1) % 3) * kViewerDisplayHeight / 4;
        }
    } else {
        printfTrace("set_rtsp_scale_pos, invalid scale\n");
        return;
    }
    printfTrace("set_rtsp_scale_pos, x_pos: %d, y_pos: %d\n", zoomX.load(), zoomY.load());
}

void get_rtsp_scale(int* mode, int* x, int* y)
{
    if (mode) *mode = zoomMode.load();
    if (x) *x = zoomX.load();
    if (y) *y = zoomY.load();
}

}  // namespace lumoro
