#pragma once
// AES in CBC mode with PKCS#7 padding over a text handed in pieces: the
// same bytes as the whole-buffer encryption of AesHelpers, for bodies too
// large to hold whole.

#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/DataEncoding.h"

namespace lumoro {

class AesCbcEncryptStream {
public:
    static constexpr size_t kBlock = 16;

    // Under the file store's fixed vector, as encryptedDataUsingAESKey1 does;
    // nothing when the key or the vector setting cannot be used.
    static std::unique_ptr<AesCbcEncryptStream> withFileStoreVector(const ByteBuffer& key);
    // Under a vector of the caller's (16 bytes); nothing when either is unusable.
    static std::unique_ptr<AesCbcEncryptStream> withVector(const ByteBuffer& key, const ByteBuffer& iv);

    ~AesCbcEncryptStream();
    AesCbcEncryptStream(const AesCbcEncryptStream&) = delete;
    AesCbcEncryptStream& operator=(const AesCbcEncryptStream&) = delete;

    // Encrypts `size` bytes into `out`, which has room for `size` + kBlock;
    // answers the bytes written (whole blocks; the rest is held for later).
    std::optional<size_t> update(const uint8_t* in, size_t size, uint8_t* out);
    // The held bytes and the padding into `out` (room for kBlock): the last block.
    std::optional<size_t> finish(uint8_t* out);

    // The length of the encryption of `plainSize` bytes.
    static uint64_t sealedSize(uint64_t plainSize) { return (plainSize / kBlock + 1) * kBlock; }

    struct Context;

private:
    explicit AesCbcEncryptStream(std::unique_ptr<Context> context);
    std::unique_ptr<Context> context_;
};

}  // namespace lumoro
