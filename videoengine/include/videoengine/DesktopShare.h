#pragma once
// Desktop sharing on the composing side: starting and stopping it on the
// primary (which pins the local picture and shows the speaker-centre
// layout), and the shared desktop's picture, converted from the capture's
// 32-bit pixels to I420 and scaled to the conference picture's size. While
// sharing, the primary sends the desktop picture and keeps its camera
// picture in slot 0 for the corner tile.
//
// Thread-safe: the image arrives on the capture's thread, the composition
// copies it out on the capture clock's, both under the picture's lock.

#include <cstdint>
#include <mutex>
#include <vector>

namespace lumoro::videoengine {

class ConferenceStream;

inline constexpr int kAbgrPixels = 2;

class DesktopSharePicture {
public:
    static DesktopSharePicture& shared();
    // 70013 for no primary or an unusable image; 0 (ignored) while the primary does not share.
    int setImage(int format, const uint8_t* pixels, int bytesPerRow, int width, int height);
    // Copies the picture into `frame` when it has `size` bytes; false when there is none of that size.
    bool copyInto(uint8_t* frame, size_t size);
    // A desktop picture has been made.
    bool ready();
    void clear();

private:
    std::mutex lock_;
    std::vector<uint8_t> raw_;
    std::vector<uint8_t> picture_;
    size_t length_ = 0;
};

int pjmedia_vid_stream_start_ds(ConferenceStream* ignored);
int pjmedia_vid_stream_stop_ds(ConferenceStream* ignored);
int pjmedia_vid_stream_set_ds_image(ConferenceStream* ignored, int format, const uint8_t* pixels, int bytesPerRow,
                                    int width, int height);

}  // namespace lumoro::videoengine
