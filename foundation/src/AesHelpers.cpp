#include "foundation/AesHelpers.h"

#include "AesCipherForKey.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>

#include "foundation/SecureRandom.h"
#include "platform/core/UserDefaults.h"

namespace lumoro {
namespace {

constexpr size_t kBlock = 16;
// The vector every client of the file store shares; a registered default so
// that a deployment can change it without a rebuild.
constexpr const char* kBuiltInFileStoreInitVector = "wembrotuvqhegpyx";

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// One pass over the whole input into `out`; the count of bytes written.
// Decryption writes at most the input's length (the padding block is held
// back until the final step, which removes the padding).
std::optional<size_t> runCipherInto(bool encrypt, const uint8_t* input, size_t inputSize, const ByteBuffer& key,
                                    const uint8_t* iv, uint8_t* out) {
    const EVP_CIPHER* cipher = aesCbcCipherForKeySize(key.size());
    if (!cipher || inputSize > static_cast<size_t>(INT32_MAX) - kBlock) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
    if (!context) return std::nullopt;
    if (EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), iv, encrypt ? 1 : 0) != 1) return std::nullopt;
    int written = 0;
    int finalWritten = 0;
    if (EVP_CipherUpdate(context.get(), out, &written, input, static_cast<int>(inputSize)) != 1) return std::nullopt;
    if (EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) != 1) return std::nullopt;
    return static_cast<size_t>(written + finalWritten);
}

// The output holds exactly the bytes written.
std::optional<ByteBuffer> runCipher(bool encrypt, const uint8_t* input, size_t inputSize, const ByteBuffer& key,
                                    const uint8_t* iv) {
    if (inputSize > static_cast<size_t>(INT32_MAX) - kBlock) return std::nullopt;
    ByteBuffer out(encrypt ? sealedSizeOf(inputSize) : inputSize + kBlock);
    std::optional<size_t> written = runCipherInto(encrypt, input, inputSize, key, iv, out.data());
    if (!written) return std::nullopt;
    out.resize(*written);
    return out;
}

bool readDeviceRandom(uint8_t* buffer, size_t size) {
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    size_t filled = 0;
    while (filled < size) {
        ssize_t got = ::read(fd, buffer + filled, size - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ::close(fd);
            return false;
        }
        filled += static_cast<size_t>(got);
    }
    ::close(fd);
    return true;
}

}  // namespace

void registerAesDefaults(plat::UserDefaults& defaults) {
    defaults.registerDefaults({{kFileStoreInitVectorKey, kBuiltInFileStoreInitVector}});
}

std::optional<ByteBuffer> fileStoreInitVector() {
    static std::once_flag registered;
    std::call_once(registered, [] { registerAesDefaults(plat::UserDefaults::standard()); });
    std::string text = plat::UserDefaults::standard().string(kFileStoreInitVectorKey);
    if (text.size() != kBlock) return std::nullopt;
    return ByteBuffer(text.begin(), text.end());
}

std::optional<ByteBuffer> aesCbcEncrypt(const ByteBuffer& plaintext, const ByteBuffer& key, const ByteBuffer& iv) {
    if (iv.size() != kBlock) return std::nullopt;
    return runCipher(true, plaintext.data(), plaintext.size(), key, iv.data());
}

std::optional<ByteBuffer> aesCbcDecrypt(const ByteBuffer& ciphertext, const ByteBuffer& key, const ByteBuffer& iv) {
    if (iv.size() != kBlock || ciphertext.size() < kBlock) return std::nullopt;
    return runCipher(false, ciphertext.data(), ciphertext.size(), key, iv.data());
}

std::optional<ByteBuffer> encryptedDataUsingAESKey1(const ByteBuffer& plaintext, const ByteBuffer& key) {
    std::optional<ByteBuffer> iv = fileStoreInitVector();
    if (!iv) return std::nullopt;
    return aesCbcEncrypt(plaintext, key, *iv);
}

std::optional<ByteBuffer> decryptedDataUsingAESKey1(const ByteBuffer& ciphertext, const ByteBuffer& key) {
    std::optional<ByteBuffer> iv = fileStoreInitVector();
    if (!iv) return std::nullopt;
    return aesCbcDecrypt(ciphertext, key, *iv);
}

std::optional<size_t> decryptUsingAESKey1Into(const uint8_t* ciphertext, size_t size, const ByteBuffer& key,
                                              uint8_t* plaintext) {
    std::optional<ByteBuffer> iv = fileStoreInitVector();
    if (!iv || size < kBlock || size % kBlock != 0) return std::nullopt;
    return runCipherInto(false, ciphertext, size, key, iv->data(), plaintext);
}

std::optional<size_t> encryptUsingAESKey1Into(const uint8_t* plaintext, size_t size, const ByteBuffer& key,
                                              uint8_t* ciphertext) {
    std::optional<ByteBuffer> iv = fileStoreInitVector();
    if (!iv) return std::nullopt;
    return runCipherInto(true, plaintext, size, key, iv->data(), ciphertext);
}

std::optional<ByteBuffer> encryptedDataUsingAESKey(const ByteBuffer& plaintext, const ByteBuffer& key) {
    uint8_t iv[kBlock];
    if (!readDeviceRandom(iv, kBlock)) return std::nullopt;
    std::optional<ByteBuffer> ciphertext = runCipher(true, plaintext.data(), plaintext.size(), key, iv);
    if (!ciphertext) return std::nullopt;
    ByteBuffer out(iv, iv + kBlock);
    out.insert(out.end(), ciphertext->begin(), ciphertext->end());
    return out;
}

std::optional<ByteBuffer> decryptedDataUsingAESKey(const ByteBuffer& ivAndCiphertext, const ByteBuffer& key) {
    if (ivAndCiphertext.size() < kBlock) return std::nullopt;
    return runCipher(false, ivAndCiphertext.data() + kBlock, ivAndCiphertext.size() - kBlock, key,
                     ivAndCiphertext.data());
}

ByteBuffer initWithRandomBytes(int32_t count) {
    ByteBuffer buffer;
    if (count > 0) addRandomBytes(buffer, static_cast<uint32_t>(count));
    return buffer;
}

void addRandomBytes(ByteBuffer& buffer, uint32_t count) {
    size_t start = buffer.size();
    buffer.resize(start + count);
    secureRandomBytes(buffer.data() + start, count);
}

ByteBuffer& addPadding(ByteBuffer& buffer, int32_t blockSize) {
    if (blockSize <= 0) return buffer;
    uint64_t block = static_cast<uint64_t>(blockSize);
    uint64_t missing = (block - buffer.size() % block) % block;
    addRandomBytes(buffer, static_cast<uint32_t>(missing));
    return buffer;
}

}  // namespace lumoro
