#pragma once
// AES in CBC mode with PKCS#7 padding over a text handed in pieces: the
// same bytes as the whole-buffer encryption and decryption of AesHelpers,
// for bodies too large to hold whole (an upload read from its file, a
// download decrypted from its file).

#include <cstdint>
#include <memory>
#include <optional>

#include "foundation/DataEncoding.h"

namespace lumoro {

class AesCbcStream {
public:
    static constexpr size_t kBlock = 16;
    enum class Direction { Encrypt, Decrypt };

    // Under the file store's fixed vector, as encryptedDataUsingAESKey1 and
    // decryptedDataUsingAESKey1 do; nothing when the key or the vector
    // setting cannot be used.
    static std::unique_ptr<AesCbcStream> withFileStoreVector(const ByteBuffer& key,
                                                             Direction direction = Direction::Encrypt);
    // Under a vector of the caller's (16 bytes); nothing when either is unusable.
    static std::unique_ptr<AesCbcStream> withVector(const ByteBuffer& key, const ByteBuffer& iv,
                                                    Direction direction = Direction::Encrypt);

    ~AesCbcStream();
    AesCbcStream(const AesCbcStream&) = delete;
    AesCbcStream& operator=(const AesCbcStream&) = delete;

    // Runs `size` bytes into `out`, which has room for `size` + kBlock;
    // answers the bytes written (whole blocks; the rest is held for later,
    // and a decryption holds back its last block until the end).
    std::optional<size_t> update(const uint8_t* in, size_t size, uint8_t* out);
    // The held bytes into `out` (room for kBlock): an encryption's last block
    // with its padding, a decryption's last plain bytes without it; none
    // when a decryption's padding is wrong or its length no whole blocks.
    std::optional<size_t> finish(uint8_t* out);

    // The length of the encryption of `plainSize` bytes.
    static uint64_t sealedSize(uint64_t plainSize) { return (plainSize / kBlock + 1) * kBlock; }

    struct Context;

private:
    explicit AesCbcStream(std::unique_ptr<Context> context);
    std::unique_ptr<Context> context_;
};

}  // namespace lumoro
