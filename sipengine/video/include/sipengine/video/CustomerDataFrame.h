#pragma once
// One in-call data frame as the engine and the video stream exchange it:
// type 0 conference stream command, 1 remote control, 2 file transfer.

#include <cstdint>
#include <vector>

namespace lumoro::video {

struct CustomerDataFrame {
    int32_t type = 0;
    int32_t command = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t sequence = 0;  // file transfer: transfer id or chunk number
    int32_t callId = -1;   // received: the call the frame came in on
    // The sender's buffer behind the data (set by the file-transfer start
    // only); never carried on the wire.
    uint32_t bufferSize = 0;
    std::vector<uint8_t> data;
};

}  // namespace lumoro::video
