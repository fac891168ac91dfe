/*
 * Runs I420 frames through an encoder session and passes the coded units to a delegate.
 * initWithConfiguration resets the object and initEncode opens the session; encode and End both
 * send finished pictures through deliver, which reports parameter sets first and slices after
 * them. The base bit rate chosen from the width at opening is what later rate modes divide.
 */
#include "sipengine/video/H264HwEncoderImpl.h"

#include "platform/core/Log.h"
#include "sipengine/video/H264Nal.h"

namespace lumoro::video {

void H264HwEncoderImpl::initWithConfiguration()
{
    session_.close();
    initialized_ = true;
    frameCount_ = 0;
    sps_.clear();
    pps_.clear();
}

// Smaller pictures get a fraction of kFullRate: width 1280 the whole, 640 a half, 320 a quarter.
int32_t H264HwEncoderImpl::baseRateFor(int32_t width)
{
    const int32_t factor = (width > 400 && width < 1000) ? 2 : width < 400 ? 4 : 1;
    return kFullRate / factor;
}

bool H264HwEncoderImpl::initEncode(int32_t width, int32_t height) { return initEncode2(width, height); }

bool H264HwEncoderImpl::initEncode2(int32_t width, int32_t height)
{
    mBitRate_ = baseRateFor(width);
    H264EncoderSettings settings;
    settings.width = width;
    settings.height = height;
    settings.bitRate = mBitRate_;
    settings.keyInterval = 120;
    std::string failure;
    if (width <= 0 || height <= 0 || !session_.open(settings, failure)) return false;
    frameCount_ = 0;
    mStopEncode_ = 0;
    return true;
}

// The mode is a divisor from 1 to 9 applied to the base rate, not to the current one, so mode 2
// followed by mode 4 gives a quarter, not an eighth.
void H264HwEncoderImpl::setEncodeBitRate(int mode)
{
    LUM_LOG_INFO("H264: setEncodeBitRate mode %d", mode);
    if (mode < 1 || mode > 9 || !session_.isOpen()) return;
    session_.setBitRate(mBitRate_ / mode);
}

void H264HwEncoderImpl::encode(const uint8_t* i420)
{
    if (!session_.isOpen()) return;
    ++frameCount_;
    // The first nine frames after opening are counted but not encoded. They return before
    // keyFrameWanted_ is read, so a key frame requested meanwhile is still pending at the tenth.
    if (frameCount_ < 10) return;
    if (mStopEncode_) return;
    std::vector<EncodedPicture> pictures;
    // exchange reads and clears the request in one step, so one request forces one key frame.
    if (!session_.encode(i420, frameCount_, keyFrameWanted_.exchange(false), pictures)) {
        LUM_LOG_WARN("H264: VTCompressionSessionEncodeFrame failed with %d", -1);
        error_ = "H264: VTCompressionSessionEncodeFrame failed ";
        error_.clear();
    }
    for (const auto& picture : pictures) deliver(picture);
}

void H264HwEncoderImpl::deliver(const EncodedPicture& picture)
{
    const auto units = h264::splitAnnexB(picture.annexB);
    if (picture.key) {
        // These spans point into picture.annexB; the members take copies because the spans end
        // with the picture.
        std::span<const uint8_t> sps, pps;
        for (const auto& unit : units) {
            if (unit.empty()) continue;
            if (h264::nalType(unit[0]) == h264::kSps && sps.empty()) sps = unit;
            if (h264::nalType(unit[0]) == h264::kPps && pps.empty()) pps = unit;
        }
        if (!sps.empty() && !pps.empty()) {
            sps_.assign(sps.begin(), sps.end());
            pps_.assign(pps.begin(), pps.end());
            if (delegate_) delegate_->gotSpsPps(sps_, pps_);
        }
    }
    // Only the first unit passed on carries the key flag, so a key picture of several slices is
    // marked once.
    bool first = true;
    for (const auto& unit : units) {
        if (unit.empty()) continue;
        const uint8_t type = h264::nalType(unit[0]);
        // Parameter sets travel through gotSpsPps; delimiters carry nothing, and
        // neither does libx264's version message in front of its first key frame
        // (the platform encoder sends none): the key flag goes to the slice.
        if (type == h264::kSps || type == h264::kPps || type == h264::kAud || type == h264::kSei) continue;
        if (unit.size() > kMaxUnit) {
            LUM_LOG_WARN("H264: NALUnitLength too large: %zu", unit.size());
            return;
        }
        if (delegate_) delegate_->gotEncodedData(unit, picture.key && first);
        first = false;
    }
}

void H264HwEncoderImpl::End()
{
    // Set before flushing so that encode takes no more frames. The flush still calls the delegate,
    // which therefore has to be alive and ready during End.
    mStopEncode_ = 1;
    LUM_LOG_INFO("H264: End VTCompressionSessionCompleteFrames");
    if (!session_.isOpen()) return;
    std::vector<EncodedPicture> pending;
    session_.flush(pending);
    for (const auto& picture : pending) deliver(picture);
    session_.close();
    error_.clear();
}

}  // namespace lumoro::video
