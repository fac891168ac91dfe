/*
 * Turns a camera picture in place by way of a scratch buffer, and works out the tile of one
 * picture in a mosaic. Quarter turns keep the frame's size: the middle square of the turned
 * picture is centred between black bars.
 */
#include "videoengine/LocalPictureShaping.h"

#include <libyuv.h>

#include <algorithm>
#include <cstring>

#include "videoengine/Trace.h"

namespace lumoro::videoengine {
namespace {

// dst is packed without gaps and needs one and a half times the luma size. Both sides of src must
// be even, as the chroma planes are taken as exactly a quarter of the luma.
void turn(const I420Picture& src, uint8_t* dst, int dstWidth, libyuv::RotationMode mode)
{
    const int c = src.width / 2, dc = dstWidth / 2;
    const size_t luma = size_t(src.width) * size_t(src.height);
    uint8_t* du = dst + luma;
    uint8_t* dv = du + luma / 4;
    libyuv::I420Rotate(src.y(), src.width, src.u(), c, src.v(), c, dst, dstWidth, du, dc, dv, dc, src.width, src.height,
                       mode);
}

}  // namespace

bool rotateLocalPicture(const I420Picture& frame, int degrees, std::vector<uint8_t>& scratch)
{
    if (degrees != 90 && degrees != 180 && degrees != 270) return true;
    if (!frame.usable() || frame.width < frame.height) {
        vtrace(4, "put_frame, preview rotation of a %dx%d picture skipped", frame.width, frame.height);
        return false;
    }
    const size_t bytes = I420Picture::bytes(frame.width, frame.height);
    if (scratch.size() < bytes) scratch.resize(bytes);
    if (degrees == 180) {
        turn(frame, scratch.data(), frame.width, libyuv::kRotate180);
        std::memcpy(frame.data, scratch.data(), bytes);
        return true;
    }
    // A quarter turn: the picture stands up, fh wide and fw high; its middle square goes to the centre.
    const int fw = frame.width, fh = frame.height;
    turn(frame, scratch.data(), fh, libyuv::kRotate270);
    const I420Picture turned{scratch.data(), fh, fw};
    frame.fillBlack();
    // For 640x360 the turned picture is 360x640; its square from row 140 lands at column 140. Both
    // offsets are made even so that they fall on whole chroma samples.
    const int top = ((fw - fh) / 2) & ~1;
    placePicture(turned, {0, top, fh, fh}, frame, {(fw - fh) / 2 & ~1, 0, fh, fh}, {});
    // The finished picture is turned by a further 180 degrees, so 90 and 270 share the steps
    // above. placePicture is done with scratch by now, so it can be overwritten.
    if (degrees == 270) {
        turn(frame, scratch.data(), fw, libyuv::kRotate180);
        std::memcpy(frame.data, scratch.data(), bytes);
    }
    return true;
}

TileRect cameraMosaicTile(int cameras, int w, int h)
{
    // One tile more than there are cameras. The tile shrinks so that two, three, four or five of
    // them span 2 * w, and y centres the rows when some would stay empty: five cameras with
    // 320x180 give a 213x120 tile at y 60.
    const int n = cameras + 1;
    if (n <= 4) return {0, n == 2 ? h / 2 : 0, w, h};
    if (n <= 9) return {0, (n == 5 || n == 6) ? h / 3 : 0, 2 * w / 3, 2 * h / 3};
    if (n <= 16) return {0, n < 13 ? h / 4 : 0, w / 2, h / 2};
    return {0, 0, 2 * w / 5, 2 * h / 5};
}

}  // namespace lumoro::videoengine
