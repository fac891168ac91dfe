/*
 * Scales decoded pictures with a swscale context kept between calls.
 */
#include "VideoFrameScaler.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace lumoro {

VideoFrameScaler::~VideoFrameScaler() { sws_freeContext(scaler_); }

bool VideoFrameScaler::scale(const AVFrame& source, AVFrame& scaled) {
    // Returns the same context while the parameters match; otherwise it frees the old one and
    // makes another, so the result must replace the member.
    scaler_ = sws_getCachedContext(scaler_, source.width, source.height, static_cast<AVPixelFormat>(source.format),
                                   width_, height_, format_, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler_) return false;
    // av_frame_get_buffer sizes the buffers from these three fields.
    scaled.format = format_;
    scaled.width = width_;
    scaled.height = height_;
    if (av_frame_get_buffer(&scaled, 0) < 0) return false;
    sws_scale(scaler_, source.data, source.linesize, 0, source.height, scaled.data, scaled.linesize);
    scaled.pts = source.best_effort_timestamp != AV_NOPTS_VALUE ? source.best_effort_timestamp : source.pts;
    return true;
}

}  // namespace lumoro
