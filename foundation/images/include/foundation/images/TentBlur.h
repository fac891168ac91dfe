#pragma once
// A tent (triangle) blur over 8-bit, four-channel pixels. The kernel is a
// square of odd side; its weights fall linearly from the centre, and pixels
// beyond the border repeat the edge pixel. The cost grows with the number of
// pixels only, whatever the radius: the tent is applied as two running box
// sums along the rows and two down the columns, with the exact integer
// total divided once at the end.

#include <cstddef>
#include <cstdint>

namespace lumoro {

// The kernel side a radius gives: an even radius is raised by one (4 and 5
// both give 5; 0 gives 1, which leaves the pixels unchanged). Radii beyond
// kMaxTentSide are held at it.
constexpr uint64_t kMaxTentSide = 4095;
uint64_t tentKernelSide(uint64_t radius);

// Blurs `width` x `height` pixels of four 8-bit channels from `source` into
// `destination` (both `rowBytes` apart; they must not overlap).
void tentBlur(const uint8_t* source, uint8_t* destination, int width, int height, std::size_t rowBytes,
              uint64_t radius);

}  // namespace lumoro
