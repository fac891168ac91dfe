#pragma once
// The local network cameras' mosaic on its way into the conference picture:
// the camera code composes its cameras into one picture and puts it here
// (pjmedia_vid_stream_put_encoded_frame_4); the primary's capture thread
// takes the next one for each frame it sends, or the last one again when
// none came. A ring of three pictures of twice the tile size.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace lumoro::videoengine {

class ConferenceStream;

class CameraMosaicQueue {
public:
    static constexpr int kPictures = 3;

    // The picture of `size` bytes (its size from the byte count), copied or scaled to fw x fh; false when refused.
    bool put(const uint8_t* picture, size_t size, int fw, int fh);
    // The next picture, else the last one taken, into `out` (fw x fh); false when there has been none.
    bool take(uint8_t* out, size_t bytes);

private:
    std::mutex lock_;
    std::array<std::vector<uint8_t>, kPictures> ring_;
    std::vector<uint8_t> last_, scratch_;
    int head_ = 0, count_ = 0;
    size_t length_ = 0;
};

// pjmedia_vid_stream_put_encoded_frame_4: a raw camera mosaic for the primary's picture; 70013 without a primary.
int pjmedia_vid_stream_put_encoded_frame_4(ConferenceStream* stream, const uint8_t* picture, size_t size);

}  // namespace lumoro::videoengine
