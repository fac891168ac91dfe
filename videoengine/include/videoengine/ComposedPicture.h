#pragma once
// The last picture the display composed (the 1920 x 1080 canvas with its
// colour boxes), kept for the application: `get_display_buf` hands it out
// as blue, green, red, alpha, 4 x width bytes a row. Kept on the composing
// thread: the canvas's buffer itself, taken under a lock in exchange for the
// one kept before, which the display draws its next canvas into (a frame
// copies no picture); converted only when asked.
// Forgotten when the display loses its window, so nothing stale is handed
// out after a call.

#include <cstdint>
#include <mutex>
#include <vector>

#include "sipengine/engine/VideoEngineLink.h"
#include "videoengine/I420Picture.h"

namespace lumoro::videoengine {

class ComposedPicture {
public:
    static ComposedPicture& shared();

    // Keeps `canvas` (an I420 picture of width x height) and hands back in it
    // the buffer kept before: empty the first time and after `forget`.
    void keep(std::vector<uint8_t>& canvas, int width, int height);
    void forget();
    bool empty() const;
    // The kept picture in BGRA; the pixels stay valid until the next call.
    DisplayBuffer bgra();

private:
    mutable std::mutex lock_;
    std::vector<uint8_t> i420_;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> bgra_;
};

}  // namespace lumoro::videoengine
