#pragma once
// The primitives of secret chats and encrypted file transfers, on OpenSSL 3:
// SHA-1 and MD5 digests, byte-wise XOR, AES-256 in IGE mode (built on
// unpadded AES-256-ECB), the message-key scheme that derives an AES key and
// vector from a shared key and a message key, and modular powers on big
// numbers. No state between calls; any thread.
//
// Big numbers travel as unsigned big-endian bytes of minimal length (zero is
// the empty string). AES keys and IGE vectors are 32 bytes; AES data must be
// whole 16-byte blocks, otherwise the operation refuses it.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

#include "schema/SerializedData.h"

namespace lumoro {

using ByteView = std::span<const uint8_t>;

class Crypto {
public:
    static constexpr size_t kBlockSize = 16;
    static constexpr size_t kKeySize = 32;
    static constexpr size_t kVectorSize = 32;
    static constexpr size_t kMessageKeySize = 16;
    // The message-key scheme reads this much of the shared key from its offset.
    static constexpr size_t kSchemeKeySpan = 128;

    static Bytes sha1(ByteView data);
    // SHA-1 of the parts in order.
    static Bytes shaL1(std::initializer_list<ByteView> parts);
    static Bytes md5(ByteView data);
    // A copy of a whose byte i is XORed with byte i of b below both lengths.
    static Bytes xorAB(ByteView a, ByteView b);

    // AES-256-IGE with a 32-byte vector (the previous cipher block, then the
    // previous plain block); the caller's vector is not changed. None for a
    // wrong key or vector size or data that is not whole blocks.
    static std::optional<Bytes> aesEncrypt(ByteView data, ByteView key, ByteView iv);
    static std::optional<Bytes> aesDecrypt(ByteView data, ByteView key, ByteView iv);
    // In place on data, with the vector left as IGE's state after the last
    // block, so consecutive parts of one stream chain as one run. False (and
    // nothing changed) on the same refusals.
    static bool aesEncryptModify(Bytes& data, ByteView key, Bytes& iv, bool encrypt);

    // The AES key and vector of the message-key scheme at offset x of the
    // shared key; none when the key is shorter than x + 128 bytes or the
    // message key is not 16 bytes.
    struct SchemeKey {
        Bytes key;
        Bytes iv;
    };
    static std::optional<SchemeKey> schemeKey(int32_t x, ByteView authKey, ByteView msgKey);
    // Encrypting pads a copy of the data with random bytes to whole blocks;
    // decrypting takes whole blocks unchanged.
    static std::optional<Bytes> encrypt(int32_t x, ByteView data, ByteView authKey, ByteView msgKey, bool encrypt);

    // The 32-bit fingerprint of a file key and vector: MD5(key ‖ iv) bytes
    // 0 to 3 XOR bytes 4 to 7, read little-endian.
    static int32_t fileKeyFingerprint(ByteView key, ByteView iv);

    // a to the power b modulo p, constant-time in the exponent; none for an
    // empty or zero modulus.
    static std::optional<Bytes> exp(ByteView a, ByteView b, ByteView p);

    // data followed by random bytes up to a multiple of 16.
    static Bytes addPadding(ByteView data);
    static Bytes randomBytes(size_t count);
    // Equal lengths and bytes, in time that depends on the length only.
    static bool constantTimeEqual(ByteView a, ByteView b);
};

}  // namespace lumoro
