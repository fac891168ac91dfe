/*
 * Draws a decoded picture onto a fixed-size canvas, keeping its shape, and gives the canvas to a
 * sink. A picture of another size is scaled into a centred rectangle with black around it, then
 * the colour boxes are drawn on top. After the sink returns, the canvas buffer goes to
 * ComposedPicture in exchange for another. render() returns true when the sink has been called,
 * and false when display is paused, no sink is set or the picture cannot be drawn.
 */
#include "videoengine/DisplayRenderer.h"

#include <cstring>

#include "videoengine/ColorBoxes.h"
#include "videoengine/ComposedPicture.h"
#include "videoengine/KeepRatioScaler.h"
#include "videoengine/LayoutState.h"
#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

constexpr int kSmallest = 10;

// Blackens the canvas outside `r`: the bars beside a picture of another shape.
void fillAround(const I420Picture& canvas, TileRect r)
{
    const int right = r.x + r.width, bottom = r.y + r.height;
    canvas.fillBlack({0, 0, canvas.width, r.y});
    canvas.fillBlack({0, bottom, canvas.width, canvas.height - bottom});
    canvas.fillBlack({0, r.y, r.x, r.height});
    canvas.fillBlack({right, r.y, canvas.width - right, r.height});
}

}  // namespace

// A picture taller in shape than 16:9 (0.5625) fills the canvas height and gets bars left and
// right; any other fills the width with bars above and below. For 640 x 480 the ratio is 0.75, so
// the width becomes 4/3 of the canvas height, cut to a whole number.
TileRect fittedRect(int w, int h)
{
    if (w == kCanvasWidth && h == kCanvasHeight) return {0, 0, w, h};
    if (double(h) / double(w) > 0.5625) {
        const int fitted = int(double(w) / double(h) * kCanvasHeight);
        return {(kCanvasWidth - fitted) / 2, 0, fitted, kCanvasHeight};
    }
    const int fitted = int(double(h) / double(w) * kCanvasWidth);
    return {0, (kCanvasHeight - fitted) / 2, kCanvasWidth, fitted};
}

DisplayRenderer::DisplayRenderer() = default;

void DisplayRenderer::setSink(Sink sink)
{
    std::lock_guard guard(sinkLock_);
    sink_ = std::move(sink);
}

bool DisplayRenderer::hasSink() const
{
    std::lock_guard guard(sinkLock_);
    return bool(sink_);
}

bool DisplayRenderer::render(const I420Picture& picture)
{
    // The sink is copied and later called without the lock, so a sink that calls setSink() does
    // not deadlock. A sink replaced meanwhile may still receive this one picture.
    Sink sink;
    {
        std::lock_guard guard(sinkLock_);
        sink = sink_;
    }
    if (LayoutState::shared().pauseDisplayVideo || !sink) return false;
    if (!picture.data) {
        vtrace(5, "in_place_render, size is 0, skip.");
        return false;
    }
    if (picture.width < kSmallest || picture.height < kSmallest) {
        vtrace(4, "in_place_render, width or height too small, w: %d, h: %d", picture.width, picture.height);
        return false;
    }
    const size_t canvasBytes = I420Picture::bytes(kCanvasWidth, kCanvasHeight);
    // Made on the first picture shown (most streams never show one), and
    // whenever the kept picture handed back no buffer in exchange.
    if (canvas_.size() != canvasBytes) canvas_.assign(canvasBytes, 0);
    if (scratch_.empty()) scratch_.assign(kKeepRatioScratchBytes, 0);
    lastWidth_ = picture.width;
    // H.264 codes in blocks of 16 rows, so 1080 rows can arrive as 1088. Just the remembered
    // height is corrected; the drawing below still uses picture.height.
    lastHeight_ = picture.height == 1088 ? 1080 : picture.height;
    const I420Picture canvas{canvas_.data(), kCanvasWidth, kCanvasHeight};
    if (picture.width == kCanvasWidth && picture.height == kCanvasHeight) {
        std::memcpy(canvas.data, picture.data, canvasBytes);
    } else {
        TileRect r = fittedRect(picture.width, picture.height);
        // I420 chroma has half the resolution, so the rectangle must start and end on even pixels:
        // an odd width of 405 becomes 404. This comes before fillAround(), so the bars also cover
        // the pixels given up here.
        r.width &= ~1, r.height &= ~1, r.x &= ~1, r.y &= ~1;
        fillAround(canvas, r);
        if (I420ScaleKeepRatio(picture.y(), picture.u(), picture.v(), picture.width, picture.height, scratch_.data(),
                               canvas.data, r.width, r.height, kCanvasWidth, kCanvasHeight, r.x, r.y) != 0) {
            return false;
        }
    }
    for (const ColorBox& b : ColorBoxes::shared().toDraw()) {
        draw_color_box_YUV420P(kCanvasWidth, kCanvasHeight, canvas.data, b.x, b.y, b.width, b.height, b.colour,
                               b.thickness);
    }
    // The sink must run before keep(), which takes canvas_ and may leave a different buffer in its
    // place.
    sink(canvas);
    // Every pixel of the canvas is drawn again for the next picture, so the
    // buffer handed back in exchange can be drawn over as it is.
    ComposedPicture::shared().keep(canvas_, kCanvasWidth, kCanvasHeight);
    return true;
}

void pjmedia_vid_set_pause_display_video(int pause)
{
    vtrace(3, "pjmedia_vid_set_pause_display_video, pause: %d", pause);
    LayoutState::shared().pauseDisplayVideo = pause;
}

}  // namespace lumoro::videoengine
