#include "IgeHardware.h"

#if defined(__x86_64__) || defined(__i386__)
#include <wmmintrin.h>
#include <emmintrin.h>

#include <openssl/crypto.h>

#define LUMORO_AES_TARGET __attribute__((target("aes,sse2")))

namespace lumoro::igehw {

namespace {

LUMORO_AES_TARGET inline __m128i spread(__m128i word) {
    __m128i shifted = _mm_slli_si128(word, 4);
    word = _mm_xor_si128(word, shifted);
    shifted = _mm_slli_si128(shifted, 4);
    word = _mm_xor_si128(word, shifted);
    shifted = _mm_slli_si128(shifted, 4);
    return _mm_xor_si128(word, shifted);
}

// The next even round key from the previous pair and the assist word.
LUMORO_AES_TARGET inline __m128i evenKey(__m128i previous, __m128i assist) {
    return _mm_xor_si128(spread(previous), _mm_shuffle_epi32(assist, 0xff));
}

LUMORO_AES_TARGET inline __m128i oddKey(__m128i even, __m128i previous) {
    const __m128i assist = _mm_aeskeygenassist_si128(even, 0x00);
    return _mm_xor_si128(spread(previous), _mm_shuffle_epi32(assist, 0xaa));
}

#define LUMORO_KEY_PAIR(index, rcon)                                                  \
    keys[index] = evenKey(keys[index - 2], _mm_aeskeygenassist_si128(keys[index - 1], rcon)); \
    keys[index + 1] = oddKey(keys[index], keys[index - 1]);

LUMORO_AES_TARGET void expandKey(const uint8_t* key, __m128i keys[15]) {
    keys[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
    keys[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + 16));
    LUMORO_KEY_PAIR(2, 0x01)
    LUMORO_KEY_PAIR(4, 0x02)
    LUMORO_KEY_PAIR(6, 0x04)
    LUMORO_KEY_PAIR(8, 0x08)
    LUMORO_KEY_PAIR(10, 0x10)
    LUMORO_KEY_PAIR(12, 0x20)
    keys[14] = evenKey(keys[12], _mm_aeskeygenassist_si128(keys[13], 0x40));
}

#undef LUMORO_KEY_PAIR

LUMORO_AES_TARGET inline __m128i encryptBlock(__m128i block, const __m128i keys[15]) {
    block = _mm_xor_si128(block, keys[0]);
    for (int round = 1; round < 14; ++round) block = _mm_aesenc_si128(block, keys[round]);
    return _mm_aesenclast_si128(block, keys[14]);
}

LUMORO_AES_TARGET inline __m128i decryptBlock(__m128i block, const __m128i keys[15]) {
    block = _mm_xor_si128(block, keys[0]);
    for (int round = 1; round < 14; ++round) block = _mm_aesdec_si128(block, keys[round]);
    return _mm_aesdeclast_si128(block, keys[14]);
}

}  // namespace

bool available() { return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse2"); }

LUMORO_AES_TARGET void run(uint8_t* data, size_t size, const uint8_t* key, uint8_t* vector, bool encrypt) {
    __m128i keys[15];
    expandKey(key, keys);
    if (!encrypt) {
        __m128i inverse[15];
        inverse[0] = keys[14];
        for (int round = 1; round < 14; ++round) inverse[round] = _mm_aesimc_si128(keys[14 - round]);
        inverse[14] = keys[0];
        for (int round = 0; round < 15; ++round) keys[round] = inverse[round];
        OPENSSL_cleanse(inverse, sizeof inverse);
    }
    // vector[0, 16): the previous cipher block; vector[16, 32): the previous plain block.
    __m128i previousCipher = _mm_loadu_si128(reinterpret_cast<const __m128i*>(vector));
    __m128i previousPlain = _mm_loadu_si128(reinterpret_cast<const __m128i*>(vector + 16));
    for (size_t at = 0; at < size; at += 16) {
        auto* block = reinterpret_cast<__m128i*>(data + at);
        const __m128i input = _mm_loadu_si128(block);
        if (encrypt) {
            const __m128i output = _mm_xor_si128(encryptBlock(_mm_xor_si128(input, previousCipher), keys), previousPlain);
            _mm_storeu_si128(block, output);
            previousCipher = output;
            previousPlain = input;
        } else {
            const __m128i output = _mm_xor_si128(decryptBlock(_mm_xor_si128(input, previousPlain), keys), previousCipher);
            _mm_storeu_si128(block, output);
            previousCipher = input;
            previousPlain = output;
        }
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(vector), previousCipher);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(vector + 16), previousPlain);
    OPENSSL_cleanse(keys, sizeof keys);
}

}  // namespace lumoro::igehw

#undef LUMORO_AES_TARGET

#else

namespace lumoro::igehw {

bool available() { return false; }
void run(uint8_t*, size_t, const uint8_t*, uint8_t*, bool) {}

}  // namespace lumoro::igehw

#endif
