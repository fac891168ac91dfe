#pragma once
// One picture in planar 4:2:0 (I420: Y, then Cb, then Cr, rows packed).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumoro::video {

struct VideoFrame {
    int width = 0;
    int height = 0;
    int64_t timestampMs = 0;  // capture time (steady clock) or presentation time
    std::vector<uint8_t> data;

    static size_t byteSize(int width, int height) { return size_t(width) * size_t(height) * 3 / 2; }
    static VideoFrame make(int width, int height)
    {
        VideoFrame frame;
        frame.width = width;
        frame.height = height;
        frame.data.assign(byteSize(width, height), 0);
        return frame;
    }
    bool valid() const { return width > 0 && height > 0 && data.size() >= byteSize(width, height); }
    uint8_t* y() { return data.data(); }
    uint8_t* u() { return data.data() + size_t(width) * height; }
    uint8_t* v() { return u() + size_t(width / 2) * (height / 2); }
    const uint8_t* y() const { return data.data(); }
    const uint8_t* u() const { return data.data() + size_t(width) * height; }
    const uint8_t* v() const { return u() + size_t(width / 2) * (height / 2); }
};

// Milliseconds of the steady clock, the time base of frame time stamps.
int64_t steadyMs();

}  // namespace lumoro::video
