// Figures of the secret-chat crypto and the video sender:
//  - AES-256-IGE over 1 MiB parts with the running vector, beside OpenSSL's
//    AES-256-CBC encryption of the same bytes (both serial by nature), MB/s;
//  - a video message (length, first frame, thumbnail) from a 60 s 1080p
//    clip, beside `ffmpeg -frames:v 1` writing the first frame of the same clip.
// Runs against a private, temporary HOME. `chat_crypto_bench [parts]`.
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "benchsupport/Report.h"
#include "chat/engine/Crypto.h"
#include "chat/engine/VideoSenderItem.h"
#include "schema/Schema.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;
using Clock = std::chrono::steady_clock;

namespace {

// Both rate functions multiply by this constant, not by data.size(), so the buffer passed to them
// must be exactly 1,048,576 bytes or the MB/s figure is wrong.
constexpr size_t kPart = 1 << 20;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Encrypts one part again and again, the vector carrying on from call to call. A megabyte here is
// 1,000,000 bytes: 64 parts are 67.1 MB, so 0.1 s gives about 671.
double igeRate(const Bytes& data, int parts) {
    const Bytes key = Crypto::randomBytes(32);
    Bytes vector = Crypto::randomBytes(32);
    Bytes part(data.size());
    const auto start = Clock::now();
    for (int i = 0; i < parts; ++i) {
        // The encryption overwrites its buffer, so the plain bytes are copied back each round;
        // that copy is inside the timed span.
        std::copy(data.begin(), data.end(), part.begin());
        if (!Crypto::aesEncryptModify(part, key, vector, true)) std::abort();
    }
    return double(parts) * kPart / 1e6 / secondsSince(start);
}

// One context serves all the parts, so the chain runs on from part to part as in igeRate. Output
// goes to a separate buffer, so no copy is needed between rounds.
double cbcRate(const Bytes& data, int parts) {
    const Bytes key = Crypto::randomBytes(32), iv = Crypto::randomBytes(16);
    Bytes out(data.size() + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
    // A part is 65,536 whole blocks of 16 bytes, so nothing is left to pad and no final call
    // follows.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    const auto start = Clock::now();
    for (int i = 0; i < parts; ++i) {
        int written = 0;
        EVP_EncryptUpdate(ctx, out.data(), &written, data.data(), static_cast<int>(data.size()));
    }
    const double rate = double(parts) * kPart / 1e6 / secondsSince(start);
    EVP_CIPHER_CTX_free(ctx);
    return rate;
}

int run(const std::string& command) { return std::system(command.c_str()); }

}  // namespace

int main(int argc, char** argv) {
    // Zero, a negative number or text that atoi reads as 0 becomes 1 part.
    const int parts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 64;
    testsupport::makeSandbox("lumoro-chat-crypto-bench");
    const std::filesystem::path folder = testsupport::sandboxHome();
    const Bytes data = Crypto::randomBytes(kPart);
    // Warm-up: the result is dropped, which keeps first-use costs out of the reported rate.
    igeRate(data, 2);
    benchsupport::report({"chat.ige_rate", igeRate(data, parts), "MB/s", cbcRate(data, parts),
                          "OpenSSL AES-256-CBC encryption", benchsupport::ratioAtLeast(0.5)});

    const std::string clip = (folder / "clip.mp4").string();
    if (run("ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=60 -c:v libx264 -preset ultrafast "
            "-y '" + clip + "'") != 0)
        return 1;
    auto dialog = TL_conversation::create(TL_peerUser::create(5), 0, 0, 0, nullptr, 0, 0, 0);
    auto start = Clock::now();
    auto sender = VideoSenderItem::initWithPath(clip, dialog);
    const double ours = secondsSince(start) * 1000;
    // Checked after the clock is read, so the check adds nothing to the figure.
    if (!sender || sender->message()->media->video->duration != 60) return 1;
    start = Clock::now();
    // The reference time includes starting the shell and ffmpeg and writing the PNG.
    if (run("ffmpeg -v error -i '" + clip + "' -frames:v 1 -y '" + (folder / "frame.png").string() + "'") != 0) return 1;
    const double reference = secondsSince(start) * 1000;
    benchsupport::report({"chat.video_message", ours, "ms", reference, "ffmpeg -frames:v 1 on the same clip",
                          benchsupport::ratioAtMost(1.5)});
    testsupport::removeSandbox();
    return 0;
}
