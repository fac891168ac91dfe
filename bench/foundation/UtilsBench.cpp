// Figures for the shared utilities, each beside the bare library call under
// it: the message-list date text (beside localtime_r and strftime), inflating
// a gzip of 100 MB of zeros (time and peak memory, beside zlib inflating into
// a buffer of the known size) and AES-128-CBC throughput (the file store's
// streamed upload and in-place download decryption beside OpenSSL's EVP
// calls on the same buffer; the whole-buffer helpers beside EVP into a
// fresh buffer).
// Usage: foundation_utils_bench            (all figures)
//        foundation_utils_bench inflate F  (internal: inflate file F in a fresh process)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <openssl/evp.h>
#include <zlib.h>

#include "benchsupport/Report.h"
#include "foundation/AesCbcStream.h"
#include "foundation/AesHelpers.h"
#include "foundation/DataEncoding.h"
#include "foundation/SVDateUtils.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kHundredMB = 100u * 1024 * 1024;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

long peakResidentKB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

void benchMessageListDate() {
    int64_t now = std::time(nullptr);
    initializeSVDateUtils();
    size_t totalLength = 0;
    auto start = Clock::now();
    constexpr int kCalls = 1000000;
    for (int i = 0; i < kCalls; ++i) totalLength += SVDateUtils::stringForMessageListDate(now - (i % 5000) * 600).size();
    const double seconds = secondsSince(start);
    // The reference: one localtime_r and one strftime per call.
    char text[64];
    start = Clock::now();
    for (int i = 0; i < kCalls; ++i) {
        const time_t when = now - (i % 5000) * 600;
        tm local{};
        localtime_r(&when, &local);
        totalLength += std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &local);
    }
    const double referenceSeconds = secondsSince(start);
    std::printf("message-list date text: %d calls (checksum %zu)\n", kCalls, totalLength);
    benchsupport::report({"foundation.message_list_date_text", seconds * 1e9 / kCalls, "ns", referenceSeconds * 1e9 / kCalls,
                          "localtime_r and strftime", benchsupport::ratioAtMost(3)});
}

// zlib inflating the whole gzip stream into a buffer of the known size,
// made before the clock starts (its pages already touched) or, `fresh`,
// inside the timed part, as a call that returns a new buffer must.
double referenceInflateSeconds(const ByteBuffer& packed, bool fresh = false) {
    auto start = Clock::now();
    ByteBuffer plain(kHundredMB);
    if (!fresh) start = Clock::now();
    z_stream stream{};
    inflateInit2(&stream, 16 + MAX_WBITS);
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = plain.data();
    stream.avail_out = static_cast<uInt>(plain.size());
    const int result = inflate(&stream, Z_FINISH);
    const double seconds = secondsSince(start);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? seconds : -1;
}

int inflateChild(const char* file) {
    std::ifstream in(file, std::ios::binary);
    ByteBuffer packed((std::istreambuf_iterator<char>(in)), {});
    long before = peakResidentKB();
    auto start = Clock::now();
    std::optional<ByteBuffer> plain = gzipInflate(packed);
    double seconds = secondsSince(start);
    if (!plain || plain->size() != kHundredMB) {
        std::printf("inflate failed\n");
        return 1;
    }
    const double referenceSeconds = referenceInflateSeconds(packed);
    std::printf("gzip inflate of 100 MB of zeros (%zu bytes packed), %.1f MB resident before\n", packed.size(),
                before / 1024.0);
    // Watched: the reference writes into memory touched before its clock,
    // while a call that returns a new buffer pays the first touch of each of
    // its pages (the figure beside a fresh buffer, below, carries the target).
    benchsupport::report({"foundation.gzip_inflate_100mb", seconds, "s", referenceSeconds,
                          "zlib into a buffer of the known size", {}});
    // Peak memory against the 100 MB the output needs at the least.
    benchsupport::report({"foundation.gzip_inflate_peak_memory", peakResidentKB() / 1024.0, "MB", 100.0 + before / 1024.0,
                          "the output and what was resident before", benchsupport::ratioAtMost(2.5)});
    // Our own part: the same inflate beside zlib writing into fresh memory
    // too (its first touch, 11-80 us a page on the shared build machines,
    // is outside our code).
    plain.reset();
    const double freshSeconds = referenceInflateSeconds(packed, true);
    benchsupport::report({"foundation.gzip_inflate_100mb_fresh", seconds, "s", freshSeconds,
                          "zlib into a fresh buffer of the known size", benchsupport::ratioAtMost(2)});
    return 0;
}

void benchInflate(const char* self) {
    std::string file = "/tmp/foundation_utils_bench_" + std::to_string(::getpid()) + ".gz";
    {
        std::optional<ByteBuffer> packed = gzipDeflate(ByteBuffer(kHundredMB, 0));
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(packed->data()), static_cast<std::streamsize>(packed->size()));
    }
    std::fflush(stdout);
    // A fresh process, so its peak memory counts the inflate alone.
    std::string command = std::string("'") + self + "' inflate '" + file + "'";
    if (std::system(command.c_str()) != 0) std::printf("inflate run failed\n");
    std::remove(file.c_str());
}

// OpenSSL's EVP calls over the whole buffer, as the helpers make them, into
// an output made before the clock starts or, `fresh`, inside the timed part
// (as the helpers, which return a new buffer, must).
double referenceAesSeconds(const ByteBuffer& input, const ByteBuffer& key, bool encrypt, bool fresh = false) {
    const unsigned char iv[16] = {};
    auto start = Clock::now();
    ByteBuffer out(input.size() + 16);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0, last = 0;
    if (!fresh) start = Clock::now();
    EVP_CipherInit_ex(context, EVP_aes_128_cbc(), nullptr, key.data(), iv, encrypt ? 1 : 0);
    EVP_CipherUpdate(context, out.data(), &written, input.data(), static_cast<int>(input.size()));
    EVP_CipherFinal_ex(context, out.data() + written, &last);
    const double seconds = secondsSince(start);
    EVP_CIPHER_CTX_free(context);
    return seconds;
}

// The file store's own uses: a download is decrypted in place in the reply's
// buffer (decryptUsingAESKey1Into); a file is encrypted as it is uploaded,
// piece by piece into one staging buffer used again for every piece
// (AesCbcStream, pieces of the streamed upload's size).
constexpr size_t kUploadPiece = 256 * 1024;

// Seconds spent encrypting (the staging buffer's making included); each
// piece is checked against `expected` off the clock. Negative on a failure
// or a mismatch.
double streamedEncryptSeconds(const ByteBuffer& plain, const ByteBuffer& key, const ByteBuffer& expected) {
    auto start = Clock::now();
    std::unique_ptr<AesCbcStream> stream = AesCbcStream::withFileStoreVector(key);
    ByteBuffer staging(kUploadPiece + AesCbcStream::kBlock);
    double seconds = 0;
    size_t sealedSoFar = 0;
    auto matches = [&](size_t written) {
        const bool same = sealedSoFar + written <= expected.size() &&
                          std::equal(staging.begin(), staging.begin() + static_cast<std::ptrdiff_t>(written),
                                     expected.begin() + static_cast<std::ptrdiff_t>(sealedSoFar));
        sealedSoFar += written;
        return same;
    };
    for (size_t at = 0; stream && at < plain.size(); at += kUploadPiece) {
        const size_t piece = std::min(kUploadPiece, plain.size() - at);
        std::optional<size_t> written = stream->update(plain.data() + at, piece, staging.data());
        seconds += secondsSince(start);
        if (!written || !matches(*written)) return -1;
        start = Clock::now();
    }
    std::optional<size_t> last = stream ? stream->finish(staging.data()) : std::nullopt;
    seconds += secondsSince(start);
    if (!last || !matches(*last) || sealedSoFar != expected.size()) return -1;
    return seconds;
}

void benchAes() {
    ByteBuffer key(16, 0x5A);
    ByteBuffer plain(kHundredMB, 0x42);
    // The whole-buffer helpers, which answer a new buffer.
    auto start = Clock::now();
    std::optional<ByteBuffer> encrypted = encryptedDataUsingAESKey1(plain, key);
    const double wholeEncryptSeconds = secondsSince(start);
    start = Clock::now();
    std::optional<ByteBuffer> decrypted = decryptedDataUsingAESKey1(*encrypted, key);
    const double wholeDecryptSeconds = secondsSince(start);
    if (!decrypted || *decrypted != plain) {
        std::printf("AES-128-CBC round trip failed\n");
        return;
    }
    decrypted.reset();
    // The file store's paths: the streamed upload, timed without the copy
    // kept for the check, and the download's decryption in place.
    const double encryptSeconds = streamedEncryptSeconds(plain, key, *encrypted);
    ByteBuffer reply = *encrypted;
    start = Clock::now();
    std::optional<size_t> plainLength = decryptUsingAESKey1Into(reply.data(), reply.size(), key, reply.data());
    const double decryptSeconds = secondsSince(start);
    if (encryptSeconds < 0 || plainLength != plain.size() ||
        !std::equal(plain.begin(), plain.end(), reply.begin())) {
        std::printf("AES-128-CBC of the file store's paths failed\n");
        return;
    }
    const double referenceEncrypt = referenceAesSeconds(plain, key, true);
    const double referenceDecrypt = referenceAesSeconds(ByteBuffer(encrypted->begin() + 16, encrypted->end()), key, false);
    benchsupport::report({"foundation.aes128_cbc_encrypt", 100.0 / encryptSeconds, "MB/s", 100.0 / referenceEncrypt,
                          "OpenSSL EVP on the same buffer", benchsupport::ratioAtLeast(0.8)});
    benchsupport::report({"foundation.aes128_cbc_decrypt", 100.0 / decryptSeconds, "MB/s", 100.0 / referenceDecrypt,
                          "OpenSSL EVP on the same buffer", benchsupport::ratioAtLeast(0.8)});
    // The whole-buffer helpers, beside EVP writing into fresh memory as well.
    const double freshEncrypt = referenceAesSeconds(plain, key, true, true);
    const double freshDecrypt =
        referenceAesSeconds(ByteBuffer(encrypted->begin() + 16, encrypted->end()), key, false, true);
    benchsupport::report({"foundation.aes128_cbc_encrypt_fresh", 100.0 / wholeEncryptSeconds, "MB/s",
                          100.0 / freshEncrypt, "OpenSSL EVP into a fresh buffer", benchsupport::ratioAtLeast(0.8)});
    benchsupport::report({"foundation.aes128_cbc_decrypt_fresh", 100.0 / wholeDecryptSeconds, "MB/s",
                          100.0 / freshDecrypt, "OpenSSL EVP into a fresh buffer", benchsupport::ratioAtLeast(0.8)});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "inflate") == 0) return inflateChild(argv[2]);
    benchMessageListDate();
    benchInflate(argv[0]);
    benchAes();
    return 0;
}
