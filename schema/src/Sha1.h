#pragma once
// SHA-1 digest, only for deriving the key id of a data centre's authorisation
// record (an identifier, not a security measure).

#include <array>
#include <cstdint>
#include <span>

namespace lumoro {

std::array<uint8_t, 20> sha1(std::span<const uint8_t> data);

}  // namespace lumoro
