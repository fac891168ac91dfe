#pragma once
// The RTP pieces every conference packet shares: the payload types on the
// wire, the 12-byte header, network-order fields, and sequence arithmetic
// modulo 65,536 (a 16-bit number is newer than another when it is less than
// half the circle ahead of it).

#include <cstddef>
#include <cstdint>

namespace lumoro::videoengine {

inline constexpr size_t kRtpHeaderBytes = 12;
inline constexpr uint8_t kMainVideoPayload = 97;
inline constexpr uint8_t kAlternativeMainPayload = 96;  // read as the decoding type
inline constexpr uint8_t kDesktopSharePayload = 125;
inline constexpr uint8_t kLossNoticePayload = 126;
inline constexpr uint8_t kControlPayload = 127;
inline constexpr uint8_t kParityPayload = 87;
inline constexpr uint8_t kSubStreamFirstPayload = 12;
inline constexpr uint8_t kSubStreamLastPayload = 71;

inline uint16_t readU16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t readU32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void writeU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
inline void writeU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Signed distance from `from` to `to` on the 16-bit circle.
inline int sequenceDistance(uint16_t to, uint16_t from) { return int16_t(uint16_t(to - from)); }
inline bool sequenceNewer(uint16_t s, uint16_t than) { return sequenceDistance(s, than) > 0; }
inline bool timestampNewer(uint32_t t, uint32_t than) { return int32_t(t - than) > 0; }

// The fixed header as read from a datagram (the payload is not copied).
struct RtpHeaderView {
    bool marker = false;
    uint8_t payloadType = 0;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    size_t payloadOffset = kRtpHeaderBytes;
    size_t payloadLength = 0;
};

// Reads a header as the media stack's decoder does: version 2, CSRCs, the
// extension and padding; answers 0 or the stack's bad-version / too-short status.
int decodeRtpHeader(const uint8_t* data, size_t size, RtpHeaderView& out);

void writeRtpHeader(uint8_t* out, bool marker, uint8_t payloadType, uint16_t sequence, uint32_t timestamp,
                    uint32_t ssrc);

}  // namespace lumoro::videoengine
