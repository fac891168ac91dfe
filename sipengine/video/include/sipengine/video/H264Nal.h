#pragma once
// H.264 byte-stream helpers: NAL unit types and splitting an Annex-B buffer
// (00 00 01 or 00 00 00 01 start codes) into its units.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumoro::video::h264 {

enum NalType : uint8_t {
    kSlice = 1,
    kSliceA = 2,
    kIdr = 5,
    kSei = 6,
    kSps = 7,
    kPps = 8,
    kAud = 9,
    kStapA = 24,
    kFuA = 28,
};

inline uint8_t nalType(uint8_t header) { return header & 0x1f; }

// The units of an Annex-B buffer, without their start codes. Bytes before
// the first start code are not a unit.
std::vector<std::span<const uint8_t>> splitAnnexB(std::span<const uint8_t> buffer);

// Length of the start code at `data` (3 or 4), 0 when there is none.
size_t startCodeLength(const uint8_t* data, size_t size);

// Appends 00 00 00 01 and the unit.
void appendUnit(std::vector<uint8_t>& out, std::span<const uint8_t> unit);

// True when any unit is an IDR slice.
bool containsIdr(std::span<const uint8_t> annexB);

}  // namespace lumoro::video::h264
