/*
 * Wraps OpenSSL in digests, AES-256 in IGE mode, modular powers and random bytes. For a message,
 * schemeKey derives a key and vector from the shared key and the message key, and encrypt pads if
 * needed and runs the cipher with them. aesEncrypt and aesDecrypt work on a copy and leave the
 * vector alone, while aesEncryptModify changes the data in place and hands the chain on through
 * the vector. All the cipher calls meet in ige, which picks the hardware path or one OpenSSL block
 * at a time. Input of the wrong size is refused with an empty optional or false before any block
 * is processed.
 */
#include "chat/engine/Crypto.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>

#include "IgeHardware.h"
#include "platform/core/Log.h"

namespace lumoro {

namespace {

// Feeds the parts to one context in order, so the result equals the digest of their concatenation
// without a joined buffer being built. A failure inside OpenSSL gives an empty result.
Bytes digest(const EVP_MD* kind, std::initializer_list<ByteView> parts) {
    Bytes out(static_cast<size_t>(EVP_MD_get_size(kind)));
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned int length = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), kind, nullptr) != 1) return {};
    // An empty view may carry a null pointer and adds nothing to the digest, so it is skipped.
    for (ByteView part : parts)
        if (!part.empty() && EVP_DigestUpdate(ctx.get(), part.data(), part.size()) != 1) return {};
    if (EVP_DigestFinal_ex(ctx.get(), out.data(), &length) != 1) return {};
    out.resize(length);
    return out;
}

// The vector may be longer than needed, as only its first kVectorSize bytes are read. Empty data
// passes, since zero is a multiple of the block size.
bool acceptable(ByteView data, ByteView key, ByteView iv) {
    return key.size() == Crypto::kKeySize && iv.size() >= Crypto::kVectorSize && data.size() % Crypto::kBlockSize == 0;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// One AES-256 key schedule in ECB without padding: one block per call (where
// the processor has no AES instructions).
CipherContext blockCipher(ByteView key, bool encrypt) {
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // With padding on, decryption would hold back a block until the final call; switched off, each
    // 16 bytes put in come straight back out.
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        return CipherContext(nullptr, EVP_CIPHER_CTX_free);
    return ctx;
}

// Both inputs are loaded before anything is stored, so out may be the same block as a or b. memcpy
// also lifts any alignment demand on the pointers.
inline void xorBlock(uint8_t* out, const uint8_t* a, const uint8_t* b) {
    uint64_t x[2], y[2];
    std::memcpy(x, a, 16);
    std::memcpy(y, b, 16);
    x[0] ^= y[0];
    x[1] ^= y[1];
    std::memcpy(out, x, 16);
}

// IGE over the data in place. vector[0, 16) is the previous cipher block,
// vector[16, 32) the previous plain block; both are left as after the last block.
// Encrypting: c = E(p ^ c_prev) ^ p_prev. Decrypting: p = D(c ^ p_prev) ^ c_prev.
bool ige(uint8_t* data, size_t size, ByteView key, uint8_t* vector, bool encrypt) {
    // The processor is asked once, on the first call, and the answer is kept for the whole
    // process.
    static const bool hardware = igehw::available();
    if (hardware) {
        igehw::run(data, size, key.data(), vector, encrypt);
        return true;
    }
    auto ctx = blockCipher(key, encrypt);
    if (!ctx) return false;
    // Swapping the two halves lets one loop serve both directions: encrypting mixes in the
    // previous cipher block first and the previous plain block after the cipher, decrypting the
    // other way round.
    uint8_t* const chainOut = encrypt ? vector : vector + 16;  // the block this direction writes
    uint8_t* const chainIn = encrypt ? vector + 16 : vector;   // the block this direction reads
    // EVP_CipherUpdate may in general write up to one block more than it is given, hence 32 bytes
    // of room for 16 of input.
    uint8_t input[16], mixed[16], transformed[32];
    for (size_t at = 0; at < size; at += 16) {
        uint8_t* block = data + at;
        // The block is overwritten below, yet its old content is the next round's chainIn, so it
        // is saved first.
        std::memcpy(input, block, 16);
        xorBlock(mixed, input, chainOut);
        int written = 0;
        if (EVP_CipherUpdate(ctx.get(), transformed, &written, mixed, 16) != 1 || written != 16) return false;
        xorBlock(block, transformed, chainIn);
        std::memcpy(chainOut, block, 16);
        std::memcpy(chainIn, input, 16);
    }
    return true;
}

// The chain runs on a local copy of the vector, so the caller's iv still holds its starting value
// afterwards.
std::optional<Bytes> igeCopy(ByteView data, ByteView key, ByteView iv, bool encrypt) {
    if (!acceptable(data, key, iv)) return std::nullopt;
    Bytes out(data.begin(), data.end());
    uint8_t vector[32];
    std::memcpy(vector, iv.data(), 32);
    if (!ige(out.data(), out.size(), key, vector, encrypt)) return std::nullopt;
    OPENSSL_cleanse(vector, sizeof vector);
    return out;
}

using Number = std::unique_ptr<BIGNUM, decltype(&BN_clear_free)>;

// Reads the bytes as a big-endian number. BN_clear_free wipes the value on release, which matters
// for a secret exponent.
Number number(ByteView bytes) {
    return Number(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr), BN_clear_free);
}

ByteView part(ByteView bytes, size_t offset, size_t length) { return bytes.subspan(offset, length); }

}  // namespace

Bytes Crypto::sha1(ByteView data) { return digest(EVP_sha1(), {data}); }

Bytes Crypto::shaL1(std::initializer_list<ByteView> parts) { return digest(EVP_sha1(), parts); }

Bytes Crypto::md5(ByteView data) { return digest(EVP_md5(), {data}); }

// The result has the length of a; where b is shorter, the remaining bytes of a stay as they are.
Bytes Crypto::xorAB(ByteView a, ByteView b) {
    Bytes out(a.begin(), a.end());
    for (size_t i = 0; i < out.size() && i < b.size(); ++i) out[i] ^= b[i];
    return out;
}

std::optional<Bytes> Crypto::aesEncrypt(ByteView data, ByteView key, ByteView iv) { return igeCopy(data, key, iv, true); }

std::optional<Bytes> Crypto::aesDecrypt(ByteView data, ByteView key, ByteView iv) { return igeCopy(data, key, iv, false); }

// On success iv holds the chain state after the last block, so a long stream can be passed in
// pieces: two calls of 16 bytes give the same output as one call of 32. Pieces must come in order
// and be whole blocks.
bool Crypto::aesEncryptModify(Bytes& data, ByteView key, Bytes& iv, bool encrypt) {
    if (!acceptable(data, key, iv)) return false;
    // In place: parts are large, and the cipher can only fail while it is
    // set up, before the first block is touched.
    uint8_t vector[kVectorSize];
    std::memcpy(vector, iv.data(), kVectorSize);
    if (!ige(data.data(), data.size(), key, vector, encrypt)) return false;
    std::memcpy(iv.data(), vector, kVectorSize);
    OPENSSL_cleanse(vector, sizeof vector);
    return true;
}

// x is the offset in authKey where the derivation starts; the four digests read the 128 bytes from
// there on. The size test comes first because subspan does no checking of its own.
std::optional<Crypto::SchemeKey> Crypto::schemeKey(int32_t x, ByteView authKey, ByteView msgKey) {
    if (x < 0 || authKey.size() < static_cast<size_t>(x) + kSchemeKeySpan || msgKey.size() != kMessageKeySize)
        return std::nullopt;
    const size_t at = static_cast<size_t>(x);
    const Bytes a = shaL1({msgKey, part(authKey, at, 32)});
    const Bytes b = shaL1({part(authKey, at + 32, 16), msgKey, part(authKey, at + 48, 16)});
    const Bytes c = shaL1({part(authKey, at + 64, 32), msgKey});
    const Bytes d = shaL1({msgKey, part(authKey, at + 96, 32)});
    SchemeKey scheme;
    // The key takes 8 + 12 + 12 = 32 bytes from a, b and c; the vector takes 12 + 8 + 4 + 8 = 32
    // from a, b, c and d.
    scheme.key.insert(scheme.key.end(), a.begin(), a.begin() + 8);
    scheme.key.insert(scheme.key.end(), b.begin() + 8, b.begin() + 20);
    scheme.key.insert(scheme.key.end(), c.begin() + 4, c.begin() + 16);
    scheme.iv.insert(scheme.iv.end(), a.begin() + 8, a.begin() + 20);
    scheme.iv.insert(scheme.iv.end(), b.begin(), b.begin() + 8);
    scheme.iv.insert(scheme.iv.end(), c.begin() + 16, c.begin() + 20);
    scheme.iv.insert(scheme.iv.end(), d.begin(), d.begin() + 8);
    return scheme;
}

// Only the encrypting side pads. Decrypted output still ends with the padding, so the caller needs
// the real length from elsewhere.
std::optional<Bytes> Crypto::encrypt(int32_t x, ByteView data, ByteView authKey, ByteView msgKey, bool encrypt) {
    auto scheme = schemeKey(x, authKey, msgKey);
    if (!scheme) return std::nullopt;
    std::optional<Bytes> out = encrypt ? aesEncrypt(addPadding(data), scheme->key, scheme->iv)
                                       : aesDecrypt(data, scheme->key, scheme->iv);
    OPENSSL_cleanse(scheme->key.data(), scheme->key.size());
    OPENSSL_cleanse(scheme->iv.data(), scheme->iv.size());
    return out;
}

int32_t Crypto::fileKeyFingerprint(ByteView key, ByteView iv) {
    Bytes joined(key.begin(), key.end());
    joined.insert(joined.end(), iv.begin(), iv.end());
    const Bytes digest = md5(joined);
    OPENSSL_cleanse(joined.data(), joined.size());
    const Bytes folded = xorAB(ByteView(digest).subspan(0, 4), ByteView(digest).subspan(4, 4));
    // Assembled low byte first, whatever the machine's byte order. If the digest begins 01 02 03
    // 04 10 20 30 40, the fold is 11 22 33 44 and the value 0x44332211.
    const uint32_t value = uint32_t{folded[0]} | uint32_t{folded[1]} << 8 | uint32_t{folded[2]} << 16 |
                           uint32_t{folded[3]} << 24;
    return static_cast<int32_t>(value);
}

std::optional<Bytes> Crypto::exp(ByteView a, ByteView b, ByteView p) {
    Number base = number(a), power = number(b), modulus = number(p);
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
    Number result(BN_new(), BN_clear_free);
    if (!base || !power || !modulus || !ctx || !result) return std::nullopt;
    if (BN_is_zero(modulus.get())) {
        LUM_LOG_ERROR("a modular power with a zero modulus was refused");
        return std::nullopt;
    }
    // The secret exponent must not steer the timing. OpenSSL's constant-time
    // ladder needs an odd modulus, which every prime but 2 is; an even one
    // (no key exchange uses it) takes the plain path.
    if (BN_is_odd(modulus.get())) BN_set_flags(power.get(), BN_FLG_CONSTTIME);
    if (BN_mod_exp(result.get(), base.get(), power.get(), modulus.get(), ctx.get()) != 1) return std::nullopt;
    // The output is big-endian without leading zeros, so it can be shorter than the modulus, and a
    // zero result is empty. A caller that needs a fixed width must pad it on the left.
    Bytes out(static_cast<size_t>(BN_num_bytes(result.get())));
    BN_bn2bin(result.get(), out.data());
    return out;
}

Bytes Crypto::addPadding(ByteView data) {
    Bytes out(data.begin(), data.end());
    // With 16-byte blocks, 20 bytes get 12 more. The outer remainder turns a fill of 16 into 0, so
    // data that already fits grows by nothing.
    const size_t fill = (kBlockSize - out.size() % kBlockSize) % kBlockSize;
    const Bytes random = randomBytes(fill);
    out.insert(out.end(), random.begin(), random.end());
    return out;
}

Bytes Crypto::randomBytes(size_t count) {
    Bytes out(count);
    if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1) LUM_LOG_ERROR("the random source failed");
    return out;
}

// The lengths must match before the bytes are read; after that the time taken does not depend on
// where the bytes differ.
bool Crypto::constantTimeEqual(ByteView a, ByteView b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace lumoro
