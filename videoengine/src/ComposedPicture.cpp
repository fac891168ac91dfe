/*
 * Holds the last composed picture as I420 and converts it to BGRA when asked, with lock_ covering
 * both buffers.
 */
#include "videoengine/ComposedPicture.h"

#include <libyuv.h>

namespace lumoro::videoengine {

ComposedPicture& ComposedPicture::shared()
{
    static ComposedPicture* const picture = new ComposedPicture();
    return *picture;
}

// Swaps instead of copying: the caller gets the previous buffer back, with old contents and
// perhaps another size. A refused canvas leaves the kept picture as it was.
void ComposedPicture::keep(std::vector<uint8_t>& canvas, int width, int height)
{
    if (!I420Picture{canvas.data(), width, height}.usable() || canvas.size() < I420Picture::bytes(width, height))
        return;
    std::lock_guard guard(lock_);
    i420_.swap(canvas);
    width_ = width;
    height_ = height;
}

void ComposedPicture::forget()
{
    std::lock_guard guard(lock_);
    i420_.clear();
    width_ = height_ = 0;
}

bool ComposedPicture::empty() const
{
    std::lock_guard guard(lock_);
    return i420_.empty();
}

DisplayBuffer ComposedPicture::bgra()
{
    std::lock_guard guard(lock_);
    if (i420_.empty()) return {};
    const I420Picture kept{i420_.data(), width_, height_};
    // Four bytes a pixel. The result points into this buffer, which the next call resizes and
    // overwrites.
    bgra_.resize(size_t(width_) * size_t(height_) * 4);
    // libyuv's ARGB is B, G, R, A in memory; alpha comes out opaque.
    libyuv::I420ToARGB(kept.y(), width_, kept.u(), width_ / 2, kept.v(), width_ / 2, bgra_.data(), width_ * 4, width_,
                       height_);
    return {bgra_.data(), width_, height_};
}

}  // namespace lumoro::videoengine
