#include "foundation/AesCbcStream.h"

#include "AesCipherForKey.h"

#include <openssl/evp.h>

#include <algorithm>
#include <climits>

#include "foundation/AesHelpers.h"

namespace lumoro {

struct AesCbcStream::Context {
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    ~Context() { EVP_CIPHER_CTX_free(cipher); }
};

namespace {

// OpenSSL counts in int: larger pieces go through in slices.
constexpr size_t kMostPerCall = size_t{INT_MAX} / 2;

}  // namespace

AesCbcStream::AesCbcStream(std::unique_ptr<Context> context) : context_(std::move(context)) {}

AesCbcStream::~AesCbcStream() = default;

std::unique_ptr<AesCbcStream> AesCbcStream::withFileStoreVector(const ByteBuffer& key, Direction direction) {
    std::optional<ByteBuffer> iv = fileStoreInitVector();
    if (!iv) return nullptr;
    return withVector(key, *iv, direction);
}

std::unique_ptr<AesCbcStream> AesCbcStream::withVector(const ByteBuffer& key, const ByteBuffer& iv,
                                                       Direction direction) {
    const EVP_CIPHER* cipher = aesCbcCipherForKeySize(key.size());
    if (!cipher || iv.size() != kBlock) return nullptr;
    auto context = std::make_unique<Context>();
    const int encrypt = direction == Direction::Encrypt ? 1 : 0;
    if (!context->cipher || EVP_CipherInit_ex(context->cipher, cipher, nullptr, key.data(), iv.data(), encrypt) != 1)
        return nullptr;
    return std::unique_ptr<AesCbcStream>(new AesCbcStream(std::move(context)));
}

std::optional<size_t> AesCbcStream::update(const uint8_t* in, size_t size, uint8_t* out) {
    size_t written = 0;
    while (size > 0) {
        const size_t slice = std::min(size, kMostPerCall);
        int count = 0;
        if (EVP_CipherUpdate(context_->cipher, out + written, &count, in, static_cast<int>(slice)) != 1)
            return std::nullopt;
        written += static_cast<size_t>(count);
        in += slice;
        size -= slice;
    }
    return written;
}

std::optional<size_t> AesCbcStream::finish(uint8_t* out) {
    int count = 0;
    if (EVP_CipherFinal_ex(context_->cipher, out, &count) != 1) return std::nullopt;
    return static_cast<size_t>(count);
}

}  // namespace lumoro
