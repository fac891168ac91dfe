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

#include "videoengine/RtpWire.h"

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
    // The units collected so far, as one access unit; false when none were waiting.
    bool flush(ConferenceStream& stream);
    // The last decoded picture of fw x fh into `out`; false when there is none of that size.
    bool copyDecoded(uint8_t* out, size_t bytes);
    void reset();

private:
    void decode(ConferenceStream& stream);
    // Sends and decodes the assembled access unit as the layout wants it, then empties the assembly.
    void complete(ConferenceStream& stream);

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
// pjmedia_vid_stream_put_encoded_frame_3: while forwarding, the units waiting go out as one access unit
// and are decoded for the composition. 0; 70004 for null; 70013 while not forwarding or with nothing waiting.
int pjmedia_vid_stream_put_encoded_frame_3(ConferenceStream* stream);
// pjmedia_vid_stream_put_encoded_frame: relays a remote camera's RTP payload (ConferenceStream::relayPayload).
int pjmedia_vid_stream_put_encoded_frame(ConferenceStream* stream, const uint8_t* payload, size_t length,
                                         const RtpHeaderView& source);

}  // namespace lumoro::videoengine
