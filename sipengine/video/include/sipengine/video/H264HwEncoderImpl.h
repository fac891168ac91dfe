#pragma once
// The encoder behind the hardware-encoding bridge: takes I420 pictures and
// hands its delegate the SPS and PPS of every key frame and then each NAL
// unit without start code, the key flag on the first unit of a key frame
// only. On this system it runs libx264 (H264Encoder) with the settings the
// platform encoder had: no B-frames, a key frame every 120 frames at most,
// High profile, level 5.2; a base rate of 33,816,576 bit/s divided by a
// width factor, rescaled by bit-rate modes 1-9; frames stamped
// frameCount/1000 s, so the rate control spends base / 1000 bits per frame.
// The first nine frames after each set-up are not encoded.

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sipengine/video/H264Encoder.h"

namespace lumoro::video {

class H264HwEncoderImplDelegate {
public:
    virtual ~H264HwEncoderImplDelegate() = default;
    virtual void gotSpsPps(std::span<const uint8_t> sps, std::span<const uint8_t> pps) = 0;
    virtual void gotEncodedData(std::span<const uint8_t> unit, bool isKeyFrame) = 0;
};

class H264HwEncoderImpl {
public:
    static constexpr int32_t kFullRate = 33816576;
    static constexpr size_t kMaxUnit = 490000;

    void initWithConfiguration();
    // Creates and prepares the session (false when it could not be made).
    bool initEncode(int32_t width, int32_t height);
    bool initEncode2(int32_t width, int32_t height);
    void setEncodeBitRate(int mode);
    // One I420 picture of the prepared size.
    void encode(const uint8_t* i420);
    // The next picture encoded is a key frame (a peer asked for one).
    void forceKeyFrame() { keyFrameWanted_ = true; }
    // Delivers what is pending, then closes the session; later encodes are dropped.
    void End();

    void setDelegate(H264HwEncoderImplDelegate* delegate) { delegate_ = delegate; }
    H264HwEncoderImplDelegate* delegate() const { return delegate_; }
    const std::string& error() const { return error_; }
    bool hasSession() const { return session_.isOpen(); }
    int32_t frameCount() const { return frameCount_; }
    int32_t baseBitRate() const { return mBitRate_; }
    int64_t currentBitRate() const { return session_.bitRate(); }
    const std::vector<uint8_t>& sps() const { return sps_; }
    const std::vector<uint8_t>& pps() const { return pps_; }

    static int32_t baseRateFor(int32_t width);

private:
    void deliver(const EncodedPicture& picture);

    H264Encoder session_;
    bool initialized_ = false;
    int32_t frameCount_ = 0;
    std::vector<uint8_t> sps_;
    std::vector<uint8_t> pps_;
    int32_t mStopEncode_ = 0;
    std::atomic<bool> keyFrameWanted_{false};
    int32_t mBitRate_ = 0;
    std::string error_;
    H264HwEncoderImplDelegate* delegate_ = nullptr;
};

}  // namespace lumoro::video
