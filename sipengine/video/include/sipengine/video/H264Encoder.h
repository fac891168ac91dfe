#pragma once
// H.264 encoding with libx264 through libavcodec: High profile, level 5.2,
// no B-frames, one slice per frame, a key frame at least every 120 frames,
// average bit rate. Frames are stamped in milliseconds (time base 1/1000):
// the rate control spends bitRate / 1000 bits per millisecond between
// stamps, so a caller that stamps frame n with n (as the hardware encoder
// does) gets bitRate / 1000 bits per frame whatever the real frame rate.
//
// One thread at a time; encode returns the frame's access unit at once (no
// lookahead, no frame threads).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sipengine/video/VideoFrame.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace lumoro::video {

struct H264EncoderSettings {
    int width = 1280;
    int height = 720;
    int64_t bitRate = 768000;  // bit/s
    int keyInterval = 120;
    // Pictures per second the rate control plans for. 1000 with stamps
    // 1 ms apart gives bitRate / 1000 bits per picture.
    int frameRate = 1000;
    std::string preset = "veryfast";
};

struct EncodedPicture {
    std::vector<uint8_t> annexB;
    bool key = false;
    int64_t pts = 0;
};

// Keeps libavcodec's own log to errors (once per process).
void quietCodecLog();

class H264Encoder {
public:
    H264Encoder();
    ~H264Encoder();
    H264Encoder(const H264Encoder&) = delete;
    H264Encoder& operator=(const H264Encoder&) = delete;

    bool open(const H264EncoderSettings& settings, std::string& error);
    void close();
    bool isOpen() const { return context_ != nullptr; }
    const H264EncoderSettings& settings() const { return settings_; }

    // Encodes one I420 picture of the open size stamped `ptsMs`; appends
    // what the encoder gives back (normally the same picture).
    bool encode(const uint8_t* i420, int64_t ptsMs, bool forceKey, std::vector<EncodedPicture>& out);
    // Ends the stream and appends every picture still inside.
    void flush(std::vector<EncodedPicture>& out);
    // Takes effect from the next frame.
    void setBitRate(int64_t bitRate);
    int64_t bitRate() const;

    // The x264 options this encoder runs with, as ffmpeg's "-x264-params" text.
    static std::string x264Params(const H264EncoderSettings& settings);

private:
    void drain(std::vector<EncodedPicture>& out);

    H264EncoderSettings settings_;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int64_t lastPts_ = -1;
};

}  // namespace lumoro::video
