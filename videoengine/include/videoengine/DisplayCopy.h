#pragma once
// The picture the primary shows in the home layout: the decoding thread puts
// the newest received picture here, the capture thread takes it for the
// display. Without a new picture the last one is shown again on every sixth
// look, so a sender that pauses does not leave the window frozen on a frame
// the renderer dropped. One buffer, made on first use; guarded by a lock.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace lumoro::videoengine {

class DisplayCopy {
public:
    static constexpr size_t kBufferBytes = 9753600;
    static constexpr size_t kLargestPicture = 3133440;

    // A new picture (1 to 3,133,440 bytes); false, logged, when larger.
    bool store(const uint8_t* picture, size_t size, int width, int height);
    // pjmedia_vid_stream_copy_display_vid_frame_2: the picture to show now into `out`, 0 when none.
    size_t take(std::vector<uint8_t>& out, int& width, int& height);

private:
    std::mutex lock_;
    std::vector<uint8_t> buffer_;
    size_t newLength_ = 0;
    size_t lastLength_ = 0;
    int width_ = 0, height_ = 0;
    uint8_t repeat_ = 0;
};

}  // namespace lumoro::videoengine
