/*
 * Passes pictures from a producer to a consumer through one locked buffer: store() overwrites it
 * and take() copies it out, so a picture not taken before the next store() is lost. When nothing
 * new has come, take() hands out the last picture again from time to time.
 */
#include "videoengine/DisplayCopy.h"

#include <cstring>

#include "videoengine/Trace.h"

namespace lumoro::videoengine {

bool DisplayCopy::store(const uint8_t* picture, size_t size, int width, int height)
{
    if (!picture || size == 0) return false;
    if (size > kLargestPicture) {
        vtracePeer("decode_frame, frame too large the enc_display_buf, size: %zu, width: %d, height: %d", size, width,
                   height);
        return false;
    }
    std::lock_guard guard(lock_);
    if (buffer_.empty()) buffer_.assign(kBufferBytes, 0);
    std::memcpy(buffer_.data(), picture, size);
    newLength_ = size;
    width_ = width, height_ = height;
    return true;
}

size_t DisplayCopy::take(std::vector<uint8_t>& out, int& width, int& height)
{
    std::lock_guard guard(lock_);
    if (buffer_.empty()) buffer_.assign(kBufferBytes, 0);
    ++repeat_;
    size_t length = newLength_;
    if (length == 0) {
        // repeat_ is 0 after a new picture, so the next four takes without another return 0, the
        // fifth repeats the old one, and after that every sixth does (counts 11, 17 and so on).
        if (repeat_ % 6 != 5 || lastLength_ == 0) return 0;
        length = lastLength_;
    } else {
        repeat_ = 0;
        lastLength_ = length;
        newLength_ = 0;
    }
    // The caller's buffer grows but does not shrink, so the picture's size is the returned length,
    // not out.size().
    if (out.size() < length) out.resize(length);
    std::memcpy(out.data(), buffer_.data(), length);
    width = width_, height = height_;
    return length;
}

}  // namespace lumoro::videoengine
