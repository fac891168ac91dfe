#pragma once
// AES-256-IGE on the processor's AES instructions, where it has them: the
// mode chains every block on the one before, so a call per block through
// the cipher library costs more than the block itself.

#include <cstddef>
#include <cstdint>

namespace lumoro::igehw {

// Whether this processor runs the instructions.
bool available();

// IGE over `size` bytes (whole blocks) in place; the 32-byte vector is left
// as after the last block. Only when available().
void run(uint8_t* data, size_t size, const uint8_t* key, uint8_t* vector, bool encrypt);

}  // namespace lumoro::igehw
