#pragma once
// The payload of a secret-chat message: the shared key's 8-byte fingerprint
// (bytes 12 to 19 of its SHA-1), the 16-byte message key (bytes 4 to 19 of
// the SHA-1 of the plain block) and the plain block encrypted under the
// message-key scheme at offset 0. The plain block is a little-endian 32-bit
// length, the data, then random fill up to whole 16-byte blocks.

#include <cstdint>
#include <optional>

#include "chat/engine/Crypto.h"

namespace lumoro {

class SecretPayload {
public:
    static constexpr size_t kFingerprintSize = 8;
    static constexpr size_t kHeaderSize = kFingerprintSize + Crypto::kMessageKeySize;
    static constexpr size_t kLengthSize = 4;

    // The fingerprint of a shared key, as bytes and as the little-endian number.
    static Bytes fingerprint(ByteView sharedKey);
    static int64_t fingerprintNumber(ByteView sharedKey);

    // The payload of the data; none when the key is too short for the scheme.
    static std::optional<Bytes> seal(ByteView sharedKey, ByteView data);

    // The plain block without its fill (the length, then exactly that many
    // bytes), or none when the payload is short or not whole blocks, names
    // another key, carries a message key that is not the block's or a length
    // past the end. The three checks run in time that does not depend on
    // which of them fails.
    static std::optional<Bytes> open(ByteView sharedKey, ByteView payload);
};

}  // namespace lumoro
