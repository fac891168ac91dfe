/*
 * Turns data into the byte string that a secret chat carries, and back again. seal() puts the
 * length before the data, hashes that plain block into a message key, encrypts the block under the
 * shared key and the message key, and lays out fingerprint, message key and encrypted bytes in
 * that order. open() splits the same layout, decrypts it, and accepts the result if length,
 * message key and fingerprint all agree. Nothing is kept between calls.
 */
#include "chat/engine/SecretPayload.h"

#include <openssl/crypto.h>

namespace lumoro {

namespace {

constexpr size_t kMessageKeyOffset = 4;  // of the plain block's SHA-1

Bytes messageKeyOf(ByteView plainBlock) {
    const Bytes digest = Crypto::sha1(plainBlock);
    return Bytes(digest.begin() + kMessageKeyOffset, digest.begin() + kMessageKeyOffset + Crypto::kMessageKeySize);
}

uint32_t littleEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

// 1 when value <= limit, 0 otherwise, without a branch on either.
uint64_t notAbove(uint64_t value, uint64_t limit) { return ((limit - value) >> 63) ^ 1; }

}  // namespace

Bytes SecretPayload::fingerprint(ByteView sharedKey) {
    const Bytes digest = Crypto::sha1(sharedKey);
    return Bytes(digest.begin() + 12, digest.begin() + 20);
}

int64_t SecretPayload::fingerprintNumber(ByteView sharedKey) {
    const Bytes bytes = fingerprint(sharedKey);
    uint64_t value = 0;
    // The first fingerprint byte becomes the lowest eight bits, so bytes 01 02 followed by six
    // zeros give 513.
    for (size_t i = 0; i < kFingerprintSize; ++i) value |= uint64_t{bytes[i]} << (8 * i);
    return static_cast<int64_t>(value);
}

std::optional<Bytes> SecretPayload::seal(ByteView sharedKey, ByteView data) {
    // The length prefix and the data together must not exceed INT32_MAX bytes.
    if (data.size() > INT32_MAX - kLengthSize) return std::nullopt;
    Bytes plain(kLengthSize);
    const auto length = static_cast<uint32_t>(data.size());
    for (size_t i = 0; i < kLengthSize; ++i) plain[i] = static_cast<uint8_t>(length >> (8 * i));
    plain.insert(plain.end(), data.begin(), data.end());
    const Bytes messageKey = messageKeyOf(plain);
    auto encrypted = Crypto::encrypt(0, plain, sharedKey, messageKey, true);
    OPENSSL_cleanse(plain.data(), plain.size());
    if (!encrypted) return std::nullopt;
    Bytes payload = fingerprint(sharedKey);
    payload.insert(payload.end(), messageKey.begin(), messageKey.end());
    payload.insert(payload.end(), encrypted->begin(), encrypted->end());
    return payload;
}

std::optional<Bytes> SecretPayload::open(ByteView sharedKey, ByteView payload) {
    // At least one cipher block must follow the header, so that there is plain text to read the
    // length from.
    if (payload.size() < kHeaderSize + Crypto::kBlockSize || (payload.size() - kHeaderSize) % Crypto::kBlockSize != 0)
        return std::nullopt;
    const ByteView fingerprintPart = payload.subspan(0, kFingerprintSize);
    const ByteView messageKey = payload.subspan(kFingerprintSize, Crypto::kMessageKeySize);
    auto plain = Crypto::encrypt(0, payload.subspan(kHeaderSize), sharedKey, messageKey, false);
    if (!plain) return std::nullopt;

    // Every check is computed before any is looked at; the block hashed for
    // the message key is cut to the stated length, clamped into the block.
    const uint64_t room = plain->size() - kLengthSize;
    const uint64_t stated = littleEndian32(plain->data());
    const uint64_t lengthFits = notAbove(stated, room);
    // With a 32-byte block and a 4-byte length, room is 28: a stated 10 is hashed as 10, while a
    // stated 100 gives lengthFits 0 and is hashed as 28, so the view stays inside the block.
    const uint64_t hashed = stated * lengthFits + room * (lengthFits ^ 1);
    const Bytes expectedKey = messageKeyOf(ByteView(plain->data(), kLengthSize + hashed));
    const uint64_t keyMatches = CRYPTO_memcmp(expectedKey.data(), messageKey.data(), Crypto::kMessageKeySize) == 0;
    const Bytes ownFingerprint = fingerprint(sharedKey);
    const uint64_t fingerprintMatches =
        CRYPTO_memcmp(ownFingerprint.data(), fingerprintPart.data(), kFingerprintSize) == 0;
    if ((lengthFits & keyMatches & fingerprintMatches) == 0) {
        OPENSSL_cleanse(plain->data(), plain->size());
        return std::nullopt;
    }
    // Wiped before the resize, which would leave the bytes after the data in the vector's memory.
    // The returned block still starts with its length bytes.
    OPENSSL_cleanse(plain->data() + kLengthSize + stated, plain->size() - kLengthSize - stated);
    plain->resize(kLengthSize + stated);
    return plain;
}

}  // namespace lumoro
