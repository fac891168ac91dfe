#pragma once
// Remote-frame forwarding: an already encoded camera stream (a network
// camera's H.264 units) is fed into the primary instead of the local camera.
// Units are collected behind start codes; a unit of 30 bytes or more ends
// an access unit. In the home layout and the strip layout the access unit is
// sent as it is; in every layout but home it is also decoded, at twice the
// tile size, for the composition to use in place of the camera picture.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace lumoro::video {
class H264Codec;
}

namespace lumoro::videoengine {

class ConferenceStream;

class ForwardedCamera {
public:
    static constexpr size_t kLongestAccessUnit = 1000000;

    ForwardedCamera();
    ~ForwardedCamera();
    // One unit; true when it completed an access unit.
    bool putUnit(ConferenceStream& stream, const uint8_t* unit, size_t length);
    // The last decoded picture of fw x fh into `out`; false when there is none of that size.
    bool copyDecoded(uint8_t* out, size_t bytes);
    void reset();

private:
    void decode(ConferenceStream& stream);

    std::mutex lock_;  // the remote-frame mutex
    std::vector<uint8_t> assembly_;
    std::vector<uint8_t> decoded_, scaled_;
    size_t decodedBytes_ = 0;
    std::unique_ptr<video::H264Codec> decoder_;
};

// pjmedia_vid_stream_start_remote_frame: 70004 when already on; the layout goes home.
int pjmedia_vid_stream_start_remote_frame(ConferenceStream* stream);
int pjmedia_vid_stream_stop_remote_frame(ConferenceStream* stream);
// pjmedia_vid_stream_put_encoded_frame_2: one unit of the forwarded camera (while forwarding, with a primary).
int pjmedia_vid_stream_put_encoded_frame_2(ConferenceStream* stream, const uint8_t* unit, size_t length);

}  // namespace lumoro::videoengine
