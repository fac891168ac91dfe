#pragma once
// The frame header of the local TCP link: 44 bytes in front of every
// payload, eleven 32-bit words, every numeric field big-endian on the wire.

#include <cstddef>
#include <cstdint>

namespace lumoro {

struct PduHeader {
    uint32_t startMark;
    uint32_t word1;
    uint32_t word2;
    uint32_t word3;
    uint32_t length;  // payload bytes after the header
    uint8_t reserved[20];
    uint32_t endMark;
};
static_assert(sizeof(PduHeader) == 44, "the header is 44 bytes on the wire");

inline constexpr size_t kPduHeaderSize = sizeof(PduHeader);
inline constexpr uint32_t kPduStartMark = 0x38572DEB;
inline constexpr uint32_t kPduEndMark = 0x3857315D;
// One send buffer holds a header and its payload.
inline constexpr size_t kFrameLinkBufferSize = 500000;
inline constexpr size_t kFrameLinkMaxPayload = kFrameLinkBufferSize - kPduHeaderSize;

// Marks, word1 1, word2 1, word3 0, length 0, reserved zero.
void init_pdu(PduHeader* header);
void encode_pdu_row_data(PduHeader* header, uint32_t word1, uint32_t word2, uint32_t length, uint32_t word3);
void pdu_host_to_network(const PduHeader* source, PduHeader* destination);
void pdu_network_to_host(const PduHeader* source, PduHeader* destination);

// Finds a header in received bytes: scans word by word from the start for
// the start mark as it lies on the wire and requires the end mark 40 bytes
// further. On success `header` receives the header in host order and the
// answer is the first payload byte; otherwise the answer is nullptr and the
// failure is logged. A length above kFrameLinkMaxPayload is refused. The
// payload may run past the end of `buffer` (frames arrive in pieces):
// callers bound it by what they hold.
const uint8_t* decode_pdu(PduHeader* header, const uint8_t* buffer, size_t length);

}  // namespace lumoro
