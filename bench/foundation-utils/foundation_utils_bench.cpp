// Figures for the shared utilities: the message-list date text, inflating a
// gzip of 100 MB of zeros (time and peak memory) and AES-CBC throughput.
// Usage: foundation_utils_bench            (all figures)
//        foundation_utils_bench inflate F  (internal: inflate file F in a fresh process)

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/AesHelpers.h"
#include "foundation/DataEncoding.h"
#include "foundation/SVDateUtils.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// Times three utilities and prints a line for each. The inflate runs in a child: benchInflate
// writes a packed file and starts this same program again, and main sends that process straight to
// inflateChild. The peak memory figure is a high-water mark that does not fall when memory is
// freed, so the parent's own 100 MB buffers would otherwise hide it.
constexpr size_t kHundredMB = 100u * 1024 * 1024;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The kernel gives VmHWM in kB; + 6 skips the label and atol the blanks after it. Gives -1 when
// the line is missing.
long peakResidentKB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

void benchMessageListDate() {
    int64_t now = std::time(nullptr);
    // Done before the clock starts, so the set-up is not spread over the calls.
    initializeSVDateUtils();
    size_t totalLength = 0;
    auto start = Clock::now();
    constexpr int kCalls = 1000000;
    // Steps back 10 minutes at a time up to 4,999 x 600 s, almost 35 days, then starts over.
    // Summing the sizes and printing them keeps the calls from being optimised away.
    for (int i = 0; i < kCalls; ++i) totalLength += SVDateUtils::stringForMessageListDate(now - (i % 5000) * 600).size();
    double seconds = secondsSince(start);
    std::printf("message-list date text: %d calls in %.3f s, %.0f ns/call (checksum %zu)\n", kCalls, seconds,
                seconds * 1e9 / kCalls, totalLength);
}

int inflateChild(const char* file) {
    std::ifstream in(file, std::ios::binary);
    ByteBuffer packed((std::istreambuf_iterator<char>(in)), {});
    // Read after the packed file is loaded, so the rise from here belongs to the inflate.
    long before = peakResidentKB();
    auto start = Clock::now();
    std::optional<ByteBuffer> plain = gzipInflate(packed);
    double seconds = secondsSince(start);
    if (!plain || plain->size() != kHundredMB) {
        std::printf("inflate failed\n");
        return 1;
    }
    std::printf("gzip inflate of 100 MB of zeros (%zu bytes packed): %.3f s, %.0f MB/s, peak memory %.1f MB (%.1f MB before)\n",
                packed.size(), seconds, 100.0 / seconds, peakResidentKB() / 1024.0, before / 1024.0);
    return 0;
}

void benchInflate(const char* self) {
    std::string file = "/tmp/foundation_utils_bench_" + std::to_string(::getpid()) + ".gz";
    {
        // The block closes the file before the child opens it and frees the packed copy.
        std::optional<ByteBuffer> packed = gzipDeflate(ByteBuffer(kHundredMB, 0));
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(packed->data()), static_cast<std::streamsize>(packed->size()));
    }
    // Puts the parent's buffered lines out ahead of the child's.
    std::fflush(stdout);
    // A fresh process, so its peak memory counts the inflate alone.
    std::string command = std::string("'") + self + "' inflate '" + file + "'";
    if (std::system(command.c_str()) != 0) std::printf("inflate run failed\n");
    std::remove(file.c_str());
}

void benchAes() {
    ByteBuffer key(16, 0x5A);
    ByteBuffer plain(kHundredMB, 0x42);
    auto start = Clock::now();
    std::optional<ByteBuffer> encrypted = encryptedDataUsingAESKey1(plain, key);
    double encryptSeconds = secondsSince(start);
    start = Clock::now();
    std::optional<ByteBuffer> decrypted = decryptedDataUsingAESKey1(*encrypted, key);
    double decryptSeconds = secondsSince(start);
    // Compared after both timings are taken, so checking 100 MB does not lower either rate.
    bool same = decrypted && *decrypted == plain;
    std::printf("AES-128-CBC of 100 MB: encrypt %.0f MB/s, decrypt %.0f MB/s%s\n", 100.0 / encryptSeconds,
                100.0 / decryptSeconds, same ? "" : " (ROUND TRIP FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "inflate") == 0) return inflateChild(argv[2]);
    benchMessageListDate();
    benchInflate(argv[0]);
    benchAes();
    return 0;
}
