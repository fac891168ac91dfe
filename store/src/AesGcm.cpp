#include "store/AesGcm.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace lumoro::aesgcm {
namespace {

constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

}  // namespace

std::optional<std::vector<uint8_t>> randomBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) return std::nullopt;
    return bytes;
}

std::optional<std::vector<uint8_t>> seal(const std::vector<uint8_t>& key, const std::string& plaintext,
                                         const std::string& associatedData) {
    if (key.size() != kKeySize) return std::nullopt;
    auto nonce = randomBytes(kNonceSize);
    if (!nonce) return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::vector<uint8_t> sealed(*nonce);
    sealed.resize(kNonceSize + plaintext.size() + kTagSize);
    int length = 0;
    int total = 0;
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce->data()) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const uint8_t*>(associatedData.data()),
                          static_cast<int>(associatedData.size())) != 1 ||
        EVP_EncryptUpdate(context.get(), sealed.data() + kNonceSize, &length,
                          reinterpret_cast<const uint8_t*>(plaintext.data()), static_cast<int>(plaintext.size())) != 1)
        return std::nullopt;
    total = length;
    if (EVP_EncryptFinal_ex(context.get(), sealed.data() + kNonceSize + total, &length) != 1) return std::nullopt;
    total += length;
    if (EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, sealed.data() + kNonceSize + total) != 1)
        return std::nullopt;
    sealed.resize(kNonceSize + total + kTagSize);
    return sealed;
}

std::optional<std::string> open(const std::vector<uint8_t>& key, const std::vector<uint8_t>& sealed,
                                const std::string& associatedData) {
    if (key.size() != kKeySize || sealed.size() < kNonceSize + kTagSize) return std::nullopt;
    size_t cipherSize = sealed.size() - kNonceSize - kTagSize;
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string plaintext(cipherSize, '\0');
    std::vector<uint8_t> tag(sealed.end() - kTagSize, sealed.end());
    int length = 0;
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) != 1 ||
        EVP_DecryptUpdate(context.get(), nullptr, &length, reinterpret_cast<const uint8_t*>(associatedData.data()),
                          static_cast<int>(associatedData.size())) != 1 ||
        EVP_DecryptUpdate(context.get(), reinterpret_cast<uint8_t*>(plaintext.data()), &length,
                          sealed.data() + kNonceSize, static_cast<int>(cipherSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1)
        return std::nullopt;
    int total = length;
    if (EVP_DecryptFinal_ex(context.get(), reinterpret_cast<uint8_t*>(plaintext.data()) + total, &length) != 1)
        return std::nullopt;
    plaintext.resize(static_cast<size_t>(total + length));
    return plaintext;
}

}  // namespace lumoro::aesgcm
