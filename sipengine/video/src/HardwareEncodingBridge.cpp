/*
 * Connects a table of encoder callbacks to H264HwEncoderImpl and its output to a sink. A frame is
 * copied into the staging picture and encoded; the encoder calls back with parameter sets, which
 * are stored, and with units, which are assembled in mKeyframeBuf and sent. Key units get the
 * stored sets in front, so gotSpsPps has to come before the key unit it belongs to.
 */
#include "sipengine/video/HardwareEncodingBridge.h"

#include <cstdio>
#include <cstring>

#include "platform/core/Log.h"

namespace lumoro::video {
namespace {

const uint8_t kStart3[] = {0, 0, 1};
const uint8_t kStart4[] = {0, 0, 0, 1};

}  // namespace

// The callbacks capture this, so the bridge must stay at its address for as long as they can be
// called. encode reports 0 even when the frame is dropped.
HardwareEncoderHooks HardwareEncodingBridge::hooks()
{
    HardwareEncoderHooks h;
    h.init = [this](unsigned w, unsigned height) { initH264Encoder(int32_t(w), int32_t(height)); };
    h.encode = [this](const uint8_t* frame, unsigned w, unsigned height, unsigned size) {
        encodeAvc(frame, int32_t(w), int32_t(height), int32_t(size));
        return 0;
    };
    h.bitrateMode = [this](unsigned mode) { setEncodeBitRate(int32_t(mode)); };
    h.destroy = [this] { destoryH264Encoder(); };
    h.keyFrame = [this] { forceKeyFrame(); };
    return h;
}

bool HardwareEncodingBridge::makeStagingPicture(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) {
        std::printf("+ error: CVPixelBufferPoolCreate was not `noErr`: %d\n", -1);
        return false;
    }
    // Packed rows: the encoder reads the planes as they lie.
    stagingStride_ = width;
    stagingWidth_ = width;
    stagingHeight_ = height;
    // Luma plus two quarter-size chroma planes make 3/2 bytes per pixel: 640x480 takes 460800.
    pxbuffer.assign(size_t(stagingStride_) * height * 3 / 2, 0);
    return true;
}

void HardwareEncodingBridge::initH264Encoder(int32_t width, int32_t height)
{
    LUM_LOG_DEBUG("initH264Encoder, width: %d, height: %d", width, height);
    if (!mH264HwEncoder || mAvcEncoderWidth != width || mAvcEncoderHeight != height) {
        if (mH264HwEncoder) {
            LUM_LOG_DEBUG("initH264Encoder 0.0, release encoder");
            // End flushes pending pictures back into this object, so the old encoder is finished
            // before it is replaced.
            mH264HwEncoder->End();
            mH264HwEncoder.reset();
        }
        mH264HwEncoder = std::make_unique<H264HwEncoderImpl>();
        mH264HwEncoder->initWithConfiguration();
        mH264HwEncoder->initEncode(width, height);
        mH264HwEncoder->setDelegate(this);
        if (mAvcSPS.empty()) {
            mAvcSPS.assign(kParameterSetBytes, 0);
            mAvcPPS.assign(kParameterSetBytes, 0);
        }
        if (mKeyframeBuf.empty()) mKeyframeBuf.assign(kKeyframeBufBytes, 0);
    }
    mEncodeCount = 0;
    if (pxbuffer.empty()) makeStagingPicture(width, height);
}

void HardwareEncodingBridge::encodeAvc(const uint8_t* frame, int32_t width, int32_t height, int32_t size)
{
    if (!frame) return;
    if (int64_t(mAvcEncoderWidth) * mAvcEncoderHeight * 3 / 2 != size) {
        LUM_LOG_WARN("encodeAvc size and buffer do not match: size: %d, width: %d, height: %d", size, width, height);
        // The picture size is worked out from the byte count: 1382400 is 1280 * 720 * 3 / 2. An
        // unlisted count leaves the kept size as it was.
        switch (size) {
        case 3110400: mAvcEncoderWidth = 1920, mAvcEncoderHeight = 1080; break;
        case 1382400: mAvcEncoderWidth = 1280, mAvcEncoderHeight = 720; break;
        case 460800: mAvcEncoderWidth = 640, mAvcEncoderHeight = 480; break;
        default: LUM_LOG_WARN("encodeAvc invalid size: %d", size); break;
        }
        if (!makeStagingPicture(mAvcEncoderWidth, mAvcEncoderHeight)) return;
    }
    // Only the main set is ever made; a frame of any other size is dropped.
    if (width != mAvcEncoderWidth || height != mAvcEncoderHeight) return;
    // Guarantees that the plane copies below stay within the caller's frame.
    if (int64_t(size) < int64_t(width) * height * 3 / 2 || pxbuffer.empty()) return;
    const uint8_t* src = frame;
    uint8_t* dst = pxbuffer.data();
    const int32_t widths[3] = {width, width / 2, width / 2};
    const int32_t heights[3] = {height, height / 2, height / 2};
    const int32_t strides[3] = {stagingStride_, stagingStride_ / 2, stagingStride_ / 2};
    for (int plane = 0; plane < 3; ++plane) {
        // Without row padding a plane is one block and can be copied in one go; otherwise dst
        // advances by the stride and src by the width.
        if (strides[plane] == widths[plane]) {
            const size_t bytes = size_t(widths[plane]) * heights[plane];
            std::memcpy(dst, src, bytes);
            src += bytes;
        } else {
            for (int32_t row = 0; row < heights[plane]; ++row) {
                std::memcpy(dst + size_t(row) * strides[plane], src, size_t(widths[plane]));
                src += widths[plane];
            }
        }
        dst += size_t(strides[plane]) * heights[plane];
    }
    if (mEncodeType != 0) {
        mEncodeType = 0;
        if (mH264HwEncoder) mH264HwEncoder->setEncodeBitRate(1);
    }
    if (!mH264HwEncoder) return;
    mH264HwEncoder->encode(pxbuffer.data());
}

void HardwareEncodingBridge::setEncodeBitRate(int32_t mode)
{
    // Repeating the current mode is ignored, so the encoder is only touched on a change.
    if (!mH264HwEncoder || mode == encoder_bit_mode) return;
    mH264HwEncoder->setEncodeBitRate(mode);
    encoder_bit_mode = mode;
}

void HardwareEncodingBridge::forceKeyFrame()
{
    if (mH264HwEncoder) mH264HwEncoder->forceKeyFrame();
}

void HardwareEncodingBridge::destoryH264Encoder()
{
    LUM_LOG_DEBUG("destoryH264Encoder");
    if (mH264HwEncoder) {
        // Must run before the buffers are released: the flush delivers its last units through
        // gotEncodedData, which drops them once mKeyframeBuf is empty.
        mH264HwEncoder->End();
        mH264HwEncoder.reset();
    }
    mAvcEncoderWidth = mAvcEncoderHeight = 0;
    mAvcSPS.clear();
    mAvcSPS.shrink_to_fit();
    mAvcPPS.clear();
    mAvcPPS.shrink_to_fit();
    mKeyframeBuf.clear();
    mKeyframeBuf.shrink_to_fit();
    mAvcSPSSize = 0;
}

// Stores both sets as one block in mAvcSPS, ready to be copied in front of a key unit. An SPS of
// 20 bytes and a PPS of 5 make 31: SPS at 3, second start code at 23, PPS at 26. If they don't
// fit, the earlier block stays.
void HardwareEncodingBridge::gotSpsPps(std::span<const uint8_t> sps, std::span<const uint8_t> pps)
{
    const size_t total = 6 + sps.size() + pps.size();
    if (mAvcSPS.size() < kParameterSetBytes || total > kParameterSetBytes) return;
    uint8_t* out = mAvcSPS.data();
    std::memcpy(out, kStart3, 3);
    std::memcpy(out + 3, sps.data(), sps.size());
    std::memcpy(out + 3 + sps.size(), kStart3, 3);
    std::memcpy(out + 6 + sps.size(), pps.data(), pps.size());
    mAvcSPSSize = int32_t(total);
}

void HardwareEncodingBridge::send(size_t length)
{
    // The next unit overwrites this buffer, so the bytes hold only until then.
    if (sink_) sink_->putEncodedFrame(mKeyframeBuf.data(), length);
}

void HardwareEncodingBridge::gotEncodedData(std::span<const uint8_t> unit, bool isKeyFrame)
{
    // A key unit of 24 bytes or less is not sent; only its key mark is kept for a following unit.
    if (isKeyFrame && unit.size() <= 24) {
        mNextFrameIsKeyFrame = 1;
        return;
    }
    if (unit.size() > kMaxUnit) {
        LUM_LOG_WARN("gotEncodedData too large");
        return;
    }
    if (mKeyframeBuf.size() < kKeyframeBufBytes) return;  // torn down
    bool key = isKeyFrame;
    // A unit not marked as key takes over the kept mark and so gets the parameter sets in front.
    if (mNextFrameIsKeyFrame && !key) {
        key = true;
        mNextFrameIsKeyFrame = 0;
    }
    size_t length = 0;
    if (key) {
        std::memcpy(mKeyframeBuf.data(), mAvcSPS.data(), size_t(mAvcSPSSize));
        length = size_t(mAvcSPSSize);
    }
    // The buffer must hold the sets, 4 bytes and the largest unit, so kKeyframeBufBytes has to
    // grow along with kMaxUnit or kParameterSetBytes. With 31 bytes of sets, a 1000-byte key unit
    // is sent as 1035 bytes.
    std::memcpy(mKeyframeBuf.data() + length, kStart4, 4);
    std::memcpy(mKeyframeBuf.data() + length + 4, unit.data(), unit.size());
    send(length + 4 + unit.size());
}

}  // namespace lumoro::video
