// Pictures of a video scaled to the export's size and pixel format.
#pragma once

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct SwsContext;

namespace lumoro {

// Scales decoded pictures to one target size and format on the calling
// thread. The scaler is made on the first picture and made again only when
// the source's size or format changes.
class VideoFrameScaler {
public:
    VideoFrameScaler(int width, int height, AVPixelFormat format) : width_(width), height_(height), format_(format) {}
    ~VideoFrameScaler();
    VideoFrameScaler(const VideoFrameScaler&) = delete;
    VideoFrameScaler& operator=(const VideoFrameScaler&) = delete;

    // Fills `scaled` (unreferenced) with `source` at the target size, with
    // the source's timestamp; false when it cannot be scaled.
    bool scale(const AVFrame& source, AVFrame& scaled);

private:
    int width_;
    int height_;
    AVPixelFormat format_;
    SwsContext* scaler_ = nullptr;
};

}  // namespace lumoro
