#pragma once
// Reassembles the RTP payloads of one picture (RFC 6184, single units,
// STAP-A and FU-A) into an Annex-B access unit. Anything the peer could get
// wrong (a broken fragment series, an aggregate whose lengths run past the
// packet, a reserved or unsupported unit type, a picture larger than the
// limit) refuses the whole picture with a reason; the caller drops it and
// asks for a key frame.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumoro::video {

// Largest encoded picture accepted from a peer or queued for sending.
inline constexpr size_t kMaxEncodedFrame = 950000;

struct DepacketizeResult {
    bool ok = false;
    std::string error;           // why the picture was refused
    std::vector<uint8_t> annexB; // the access unit, 4-byte start codes
};

class H264Depacketizer {
public:
    explicit H264Depacketizer(size_t maxFrame = kMaxEncodedFrame) : maxFrame_(maxFrame) {}
    // Payloads in sequence order.
    DepacketizeResult assemble(const std::vector<std::span<const uint8_t>>& payloads) const;

private:
    size_t maxFrame_;
};

}  // namespace lumoro::video
