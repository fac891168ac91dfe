#pragma once
// Bytes and numbers from the kernel's cryptographic random generator
// (getrandom), for identifiers, passwords and keys. There is no weaker
// fallback: when the kernel cannot give random bytes at all the process ends
// rather than hand out predictable ones.

#include <cstddef>
#include <cstdint>

namespace lumoro {

void secureRandomBytes(void* buffer, size_t size);
uint32_t secureRandomUInt32();
// Uniform in [0, bound), without modulo bias; 0 for a bound of 0 or 1.
uint32_t secureRandomBelow(uint32_t bound);

}  // namespace lumoro
