#pragma once
// The hardware-encoding bridge: the conference video engine does not encode
// the local picture of its primary stream itself but calls four hooks; the
// bridge behind them keeps the encoder (H264HwEncoderImpl), copies each raw
// frame into its staging picture, chooses the bit-rate mode and turns the
// encoder's output into Annex-B frames (parameter sets in front of key
// units) for the engine's encoded-frame sink, which packetises and sends them.
//
// The telephony service owns one bridge and registers its hooks. There is
// no lock: one primary stream at a time, frames from one thread, and the
// encoder's End draining its output before tear-down frees the buffers.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "sipengine/video/H264HwEncoderImpl.h"

namespace lumoro::video {

// Where finished frames go: the primary stream's encoded-frame queue.
class EncodedFrameSink {
public:
    virtual ~EncodedFrameSink() = default;
    virtual void putEncodedFrame(const uint8_t* bytes, size_t length) = 0;
};

// The hooks as the video engine takes them.
struct HardwareEncoderHooks {
    std::function<void(unsigned width, unsigned height)> init;
    std::function<int(const uint8_t* frame, unsigned width, unsigned height, unsigned size)> encode;
    std::function<void(unsigned mode)> bitrateMode;
    std::function<void()> destroy;
    // The next frame handed to `encode` comes out as a key frame.
    std::function<void()> keyFrame;
};

class HardwareEncodingBridge : public H264HwEncoderImplDelegate {
public:
    static constexpr size_t kKeyframeBufBytes = 500000;
    static constexpr size_t kParameterSetBytes = 100;
    static constexpr size_t kMaxUnit = 490000;

    explicit HardwareEncodingBridge(EncodedFrameSink* sink = nullptr) : sink_(sink) {}
    void setSink(EncodedFrameSink* sink) { sink_ = sink; }
    HardwareEncoderHooks hooks();

    void initH264Encoder(int32_t width, int32_t height);
    void encodeAvc(const uint8_t* frame, int32_t width, int32_t height, int32_t size);
    void setEncodeBitRate(int32_t mode);
    void destoryH264Encoder();
    void forceKeyFrame();

    void gotSpsPps(std::span<const uint8_t> sps, std::span<const uint8_t> pps) override;
    void gotEncodedData(std::span<const uint8_t> unit, bool isKeyFrame) override;

    // State, for the owner and for tests.
    H264HwEncoderImpl* encoder() const { return mH264HwEncoder.get(); }
    int32_t encoderWidth() const { return mAvcEncoderWidth; }
    int32_t encoderHeight() const { return mAvcEncoderHeight; }
    int32_t bitMode() const { return encoder_bit_mode; }
    int32_t encodeType() const { return mEncodeType; }
    bool nextFrameIsKeyFrame() const { return mNextFrameIsKeyFrame != 0; }
    std::span<const uint8_t> parameterSets() const { return {mAvcSPS.data(), size_t(mAvcSPSSize)}; }
    bool buffersAllocated() const { return !mKeyframeBuf.empty(); }
    bool hasStagingPicture() const { return !pxbuffer.empty(); }

private:
    bool makeStagingPicture(int32_t width, int32_t height);
    void send(size_t length);

    EncodedFrameSink* sink_ = nullptr;
    int32_t encoder_bit_mode = 0;
    int32_t mAvcEncoderWidth = 0;
    int32_t mAvcEncoderHeight = 0;
    int32_t mAvcSPSSize = 0;
    int32_t mEncodeType = 0;
    int32_t mNextFrameIsKeyFrame = 0;
    int32_t mEncodeCount = 0;
    std::unique_ptr<H264HwEncoderImpl> mH264HwEncoder;
    std::vector<uint8_t> mKeyframeBuf;
    std::vector<uint8_t> mAvcSPS;
    std::vector<uint8_t> mAvcPPS;
    // The one staging picture every frame is copied into, with its row stride.
    std::vector<uint8_t> pxbuffer;
    int32_t stagingWidth_ = 0, stagingHeight_ = 0, stagingStride_ = 0;
};

}  // namespace lumoro::video
