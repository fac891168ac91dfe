/*
 * Computes SHA-1 over a padded copy of the whole input, in 64-byte blocks that each update five
 * running words. Words and the length are big-endian here, unlike in the blob format.
 */
#include "Sha1.h"

#include <cstring>
#include <vector>

namespace lumoro {

namespace {
// The bit count must be 1 to 31, because shifting a 32-bit value by 32 is undefined.
uint32_t rotate(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }
}  // namespace

std::array<uint8_t, 20> sha1(std::span<const uint8_t> data) {
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::vector<uint8_t> message(data.begin(), data.end());
    const uint64_t bitLength = static_cast<uint64_t>(data.size()) * 8;
    // Padding is one 0x80 byte, zeros up to 56 modulo 64, then the 8-byte bit length. Three bytes
    // fill one block (3 + 1 + 52 + 8); sixty need two, as the length no longer fits in the first.
    message.push_back(0x80);
    while (message.size() % 64 != 56) message.push_back(0);
    for (int i = 7; i >= 0; --i) message.push_back(static_cast<uint8_t>(bitLength >> (i * 8)));

    for (size_t block = 0; block < message.size(); block += 64) {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i) {
            const uint8_t* p = &message[block + i * 4];
            w[i] = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
        }
        // Stretches the block's 16 words to 80, each drawn from earlier ones, so the order
        // matters.
        for (int i = 16; i < 80; ++i) w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20) { f = (b & c) | (~b & d); k = 0x5A827999; }
            else if (i < 40) { f = b ^ c ^ d; k = 0x6ED9EBA1; }
            else if (i < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8F1BBCDC; }
            else { f = b ^ c ^ d; k = 0xCA62C1D6; }
            // Computed before the shift below, which overwrites the words it uses.
            const uint32_t next = rotate(a, 5) + f + e + k + w[i];
            e = d; d = c; c = rotate(b, 30); b = a; a = next;
        }
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e;
    }
    std::array<uint8_t, 20> digest{};
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 4; ++j) digest[i * 4 + j] = static_cast<uint8_t>(h[i] >> (24 - j * 8));
    }
    return digest;
}

}  // namespace lumoro
