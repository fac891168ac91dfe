#pragma once
// The XOR parity packet (payload type 87): a video packet's header with the
// payload type replaced, a 22-byte parity header, then the byte-wise XOR of
// the payloads of a group of up to 8 video packets (as long as the longest).
//
//  12  1  number of packets in the group
//  13  1  reserved
//  14  2  first sequence number
//  16  2  last sequence number
//  18 16  payload length of each packet, in sending order (8 slots)

#include <array>
#include <cstddef>
#include <cstdint>

namespace lumoro::videoengine {

inline constexpr size_t kFecHeaderBytes = 22;
inline constexpr size_t kFecPayloadOffset = 34;  // header + parity header
inline constexpr int kFecGroupSlots = 8;
inline constexpr int kFecInterval = 4;

struct FecHeader {
    uint8_t count = 0;
    uint16_t first = 0;
    uint16_t last = 0;
    std::array<uint16_t, kFecGroupSlots> lengths{};
};

// destination[i] ^= source[i] below the length, 32 bytes at a time when the areas do not overlap.
void region_xor_w64(const uint8_t* source, uint8_t* destination, size_t length);
// Logs "test_region_xor_function, result ok"; answers 1.
int test_region_xor_function();
void network_encode_fec_header(uint8_t* destination, const FecHeader& source);
void network_decode_fec_header(FecHeader& destination, const uint8_t* source);

}  // namespace lumoro::videoengine
