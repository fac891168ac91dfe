#pragma once
// Scaling of I420 planes as libyuv's I420Scale with its box filter does,
// pixel for pixel. Its bilinear sizes (a plane made larger, or smaller by
// less than half) work out each pixel's source place and weights once per
// plane rather than once per pixel of every row, and filter eight pixels at
// a time from them (with SSSE3); its box sizes (smaller than half) work out
// each box's columns once and add its rows eight pixels at a time. The
// sizes libyuv has routines of its own for are handed to libyuv itself.

#include <cstdint>

namespace lumoro::videoengine {

// One plane of `srcWidth` x `srcHeight` into `dstWidth` x `dstHeight`.
void scalePlane(const uint8_t* src, int srcStride, int srcWidth, int srcHeight, uint8_t* dst, int dstStride,
                int dstWidth, int dstHeight);

// The three planes of an I420 picture; the chroma planes are half the size, rounded up.
void scaleI420(const uint8_t* srcY, int srcStrideY, const uint8_t* srcU, int srcStrideU, const uint8_t* srcV,
               int srcStrideV, int srcWidth, int srcHeight, uint8_t* dstY, int dstStrideY, uint8_t* dstU,
               int dstStrideU, uint8_t* dstV, int dstStrideV, int dstWidth, int dstHeight);

}  // namespace lumoro::videoengine
