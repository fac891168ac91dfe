#pragma once
// Whole-buffer AES in CBC mode with PKCS#7 padding under a caller's key
// (16, 24 or 32 bytes), and random-byte buffers.
//
// Two pairs differ in the initialisation vector: the "1" pair uses the file
// store's fixed vector (a setting shared by every client of the store) and
// gives the ciphertext alone; the other pair draws a fresh vector per
// encryption and carries it in front of the ciphertext.

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/DataEncoding.h"

namespace plat {
class UserDefaults;
}

namespace lumoro {

// Key of the user default that holds the file store's initialisation vector
// (16 characters used as their bytes).
inline constexpr const char* kFileStoreInitVectorKey = "FileStoreInitVector";

// Registers the built-in value of the vector (idempotent). Called on first
// use with the standard defaults; tests may call it on their own defaults.
void registerAesDefaults(plat::UserDefaults& defaults);

// The vector in effect: the setting's bytes, or none when the setting does
// not hold exactly 16 bytes.
std::optional<ByteBuffer> fileStoreInitVector();

std::optional<ByteBuffer> encryptedDataUsingAESKey1(const ByteBuffer& plaintext, const ByteBuffer& key);
std::optional<ByteBuffer> decryptedDataUsingAESKey1(const ByteBuffer& ciphertext, const ByteBuffer& key);
// The decryption above without buffers of its own, for large downloads:
// `size` bytes at `ciphertext` into `plaintext`, which has room for `size`
// bytes (in place when both are the same); the plain length, or none.
std::optional<size_t> decryptUsingAESKey1Into(const uint8_t* ciphertext, size_t size, const ByteBuffer& key,
                                              uint8_t* plaintext);
// The encryption above into the caller's buffer (an upload's own body):
// `size` bytes at `plaintext` into `ciphertext`, which has room for
// sealedSizeOf(size) bytes; the sealed length, or none.
std::optional<size_t> encryptUsingAESKey1Into(const uint8_t* plaintext, size_t size, const ByteBuffer& key,
                                              uint8_t* ciphertext);
// The length of the CBC/PKCS#7 encryption of `plainSize` bytes.
inline size_t sealedSizeOf(size_t plainSize) { return (plainSize / 16 + 1) * 16; }
std::optional<ByteBuffer> encryptedDataUsingAESKey(const ByteBuffer& plaintext, const ByteBuffer& key);
std::optional<ByteBuffer> decryptedDataUsingAESKey(const ByteBuffer& ivAndCiphertext, const ByteBuffer& key);

// Lower-level form for callers with their own vector (16 bytes).
std::optional<ByteBuffer> aesCbcEncrypt(const ByteBuffer& plaintext, const ByteBuffer& key, const ByteBuffer& iv);
std::optional<ByteBuffer> aesCbcDecrypt(const ByteBuffer& ciphertext, const ByteBuffer& key, const ByteBuffer& iv);

// Buffers of bytes from the system's cryptographic random generator.
ByteBuffer initWithRandomBytes(int32_t count);
void addRandomBytes(ByteBuffer& buffer, uint32_t count);
// Appends random bytes up to the next multiple of `blockSize`; answers `buffer`.
ByteBuffer& addPadding(ByteBuffer& buffer, int32_t blockSize);

}  // namespace lumoro
