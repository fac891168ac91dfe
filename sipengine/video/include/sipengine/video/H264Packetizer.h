#pragma once
// RFC 6184 packetisation of H.264 (packetization-mode 1): a unit that fits
// travels alone, small units are gathered into STAP-A packets, larger ones
// are cut into FU-A fragments. No payload exceeds the limit (900 bytes by
// default), so a packet with its headers stays below common path MTUs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumoro::video {

inline constexpr size_t kMaxVideoPayload = 900;

class H264Packetizer {
public:
    explicit H264Packetizer(size_t maxPayload = kMaxVideoPayload);
    // The RTP payloads of one access unit in Annex-B form; the last one
    // carries the marker bit.
    std::vector<std::vector<uint8_t>> packetize(std::span<const uint8_t> annexB) const;
    size_t maxPayload() const { return maxPayload_; }

private:
    void fragment(std::span<const uint8_t> unit, std::vector<std::vector<uint8_t>>& out) const;
    size_t maxPayload_;
};

}  // namespace lumoro::video
