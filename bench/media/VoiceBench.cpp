// Voice messages: the encoder on 60 s of 48 kHz mono at complexity 10,
// beside the same samples encoded with opus_multistream_encode_float and
// written with libogg directly; and the Opus player's render callback per
// 10 ms buffer, beside a plain copy of the same 960 bytes, with the
// allocations it makes counted.

#include <ogg/ogg.h>
#include <opus/opus_multistream.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "benchsupport/Report.h"
#include "media/opusenc/OpusEncoder.h"
#include "media/voice/AudioOutputUnit.h"
#include "media/voice/SVOpusAudioPlayerAU.h"

namespace {

// Per thread, so only allocations made on the thread that calls the render callback are counted,
// not those of other threads running at the same time.
thread_local bool countAllocations = false;
std::atomic<long> allocations{0};

}  // namespace

// Every allocation goes through malloc here, so freeing with free is right.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    // The count is raised only between the two switches of the flag in main. A size of 0 becomes 1
    // because malloc(0) may return null, while operator new must return a pointer or throw.
    if (countAllocations) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;
constexpr int kSeconds = 60;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Two sine tones of 180 and 720 Hz swell three times a second under a little noise. The noise
// starts from a fixed value and wraps in 32 bits, so every run encodes the same samples. The peak
// stays under 0.3 + 0.1 + 0.01 = 0.41 of full scale, about 13,434, so the cast to int16_t can't
// overflow.
std::vector<int16_t> speechLikeSignal() {
    std::vector<int16_t> samples(size_t(kRate) * kSeconds);
    uint32_t noise = 1;
    for (size_t i = 0; i < samples.size(); ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double t = double(i) / kRate;
        const double voice = std::sin(2 * M_PI * 180 * t) * 0.3 + std::sin(2 * M_PI * 720 * t) * 0.1;
        const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 3 * t);
        samples[i] = int16_t(std::lround((voice * envelope + (double(noise >> 16) / 65536.0 - 0.5) * 0.02) * 32767));
    }
    return samples;
}

// Writes a header of exactly 44 bytes with the samples right behind it; encodeDirectly relies on
// that offset. Numbers go out in the machine's byte order, which has to be little-endian for a WAV
// file.
void writeWav(const fs::path& path, const std::vector<int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data. For 2,880,000
    // samples that is 5,760,036.
    u32(uint32_t(36 + samples.size() * 2));
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(uint32_t(samples.size() * 2));
    out.write(reinterpret_cast<const char*>(samples.data()), long(samples.size() * 2));
}

double encodeWithTheCommand(const fs::path& in, const fs::path& out) {
    std::vector<std::string> args = {"opusenc", "--quiet", "--comp", "10", in.string(), out.string()};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must be complete before this loop and
    // must not change afterwards. The closing null pointer is not part of the count passed on.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    // A failed encode ends the program, since its time would mean nothing and the player below
    // needs the file.
    if (lumoro::opusenc::opusEncoder(int(args.size()), argv.data()) != 0) std::abort();
    return secondsSince(start);
}

// The libraries' own road: the same reading of the file, float samples,
// the multistream encoder and one Ogg page per second.
double encodeDirectly(const fs::path& in, const fs::path& out) {
    const auto start = Clock::now();
    std::ifstream file(in, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    // Skips the fixed header of writeWav; a WAV file with further chunks would not fit this. The
    // pointer leads into bytes, which must stay as it is during encoding.
    const auto* pcm = reinterpret_cast<const int16_t*>(bytes.data() + 44);
    const size_t count = (bytes.size() - 44) / 2;
    int streams = 0, coupled = 0, error = 0;
    unsigned char mapping[1];
    // Fills in streams, coupled and the one-entry mapping, which has room for just the single
    // channel asked for.
    OpusMSEncoder* encoder =
        opus_multistream_surround_encoder_create(kRate, 1, 0, &streams, &coupled, mapping, 2049, &error);
    opus_multistream_encoder_ctl(encoder, OPUS_SET_BITRATE(64000));
    opus_multistream_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(10));
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    FILE* fout = std::fopen(out.c_str(), "wb");
    std::vector<float> frame(960);
    std::vector<unsigned char> packet(4000);
    ogg_packet op{};
    ogg_page og;
    int64_t granule = 0;
    // One packet per 960 samples, 20 ms at 48 kHz, so 60 s make 3000 packets. Numbers start at 2,
    // leaving 0 and 1 to the two header packets of an Ogg Opus stream; none are written here, as
    // the result is only timed and not played.
    for (size_t at = 0, number = 2; at < count; at += 960, ++number) {
        // Samples past the end are filled with silence, because the encoder needs a full frame.
        // Dividing by 32768 brings them into -1 to just under 1.
        for (size_t i = 0; i < 960; ++i) frame[i] = at + i < count ? pcm[at + i] / 32768.0f : 0.0f;
        const int size = opus_multistream_encode_float(encoder, frame.data(), 960, packet.data(), int(packet.size()));
        granule += 960;
        op.packet = packet.data();
        op.bytes = size;
        // The granule position is the number of samples up to the end of this packet: 960 for the
        // first, 2,880,000 for the last.
        op.granulepos = granule;
        op.packetno = long(number);
        op.e_o_s = at + 960 >= count;
        ogg_stream_packetin(&os, &op);
        // Packets gather in the stream until libogg has enough for a page. After the last packet
        // the flush forces out what remains, and the loop ends once it returns 0.
        while (ogg_stream_pageout_fill(&os, &og, 255 * 255) || (op.e_o_s && ogg_stream_flush(&os, &og))) {
            std::fwrite(og.header, 1, size_t(og.header_len), fout);
            std::fwrite(og.body, 1, size_t(og.body_len), fout);
        }
    }
    // Closing comes before the time is taken, so output still held in the file's buffer is written
    // within the measurement.
    std::fclose(fout);
    ogg_stream_clear(&os);
    opus_multistream_encoder_destroy(encoder);
    return secondsSince(start);
}

// A unit that only keeps the callback: the benchmark calls it itself.
struct HeldUnit : lumoro::AudioOutputUnit {
    // Static because the player owns the unit made by the factory, and main has no other way to
    // reach the callback. This allows for one playing unit at a time.
    static inline lumoro::AudioRenderCallback callback = nullptr;
    static inline void* context = nullptr;
    static inline std::atomic<bool> started{false};
    int enableOutput() override { return 0; }
    int setStreamFormat(unsigned, unsigned, unsigned) override { return 0; }
    int setRenderCallback(lumoro::AudioRenderCallback c, void* x) override {
        callback = c;
        context = x;
        return 0;
    }
    int initialize() override { return 0; }
    int start() override {
        // Set when the player starts the unit; main waits for it before it uses the callback and
        // context.
        started = true;
        return 0;
    }
    int stop() override { return 0; }
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("lumoro-voice-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path wav = dir / "speech.wav";
    writeWav(wav, speechLikeSignal());

    // The fastest of three runs counts on each side, since other work on the machine only adds
    // time. The two sides take turns, and both start above any real time.
    double ours = 1e9, direct = 1e9;
    for (int run = 0; run < 3; ++run) {
        direct = std::min(direct, encodeDirectly(wav, dir / "direct.opus"));
        ours = std::min(ours, encodeWithTheCommand(wav, dir / "ours.opus"));
    }
    std::printf("60 s of 48 kHz mono at complexity 10: opusEncoder %.3f s, the libraries directly %.3f s\n", ours,
                direct);
    benchsupport::report({"media.opus_encode_60s", ours, "s", direct,
                          "opus_multistream_encode_float and libogg directly on the same samples",
                          benchsupport::ratioAtMost(1.1)});

    // The render callback: 10 ms buffers from a playing Opus file.
    lumoro::AudioOutputUnit::setFactory([] { return std::make_unique<HeldUnit>(); });
    auto player = lumoro::SVOpusAudioPlayerAU::initWithPath((dir / "ours.opus").string());
    player->play();
    while (!HeldUnit::started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // 480 samples are 10 ms at 48 kHz, or 960 bytes. The buffer list points into out, so out must
    // not be resized while the callback writes to it.
    std::vector<int16_t> out(480), source(480, 7);
    lumoro::AudioBufferList list;
    list.count = 1;
    list.buffers[0] = {1, 960, out.data()};
    uint32_t flags = 0;
    std::vector<double> render, copy;
    // allocatingCalls counts calls, however many allocations each one made. 3000 calls spend 3000
    // / 40 + 3 = 78 buffers, so the limit of 1.05 lets 81 calls allocate but not 82.
    long total = 0, allocatingCalls = 0, mostInOneCall = 0;
    constexpr int kCalls = 3000;
    for (int i = 0; i < kCalls; ++i) {
        allocations = 0;
        countAllocations = true;
        const auto start = Clock::now();
        HeldUnit::callback(HeldUnit::context, &flags, nullptr, 0, 480, &list);
        const double took = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        // Switched off before push_back, whose own growth would otherwise be counted against the
        // callback.
        countAllocations = false;
        render.push_back(took);
        total += allocations;
        if (allocations > 0) ++allocatingCalls;
        mostInOneCall = std::max<long>(mostInOneCall, allocations);
        const auto copyStart = Clock::now();
        std::memcpy(out.data(), source.data(), 960);
        copy.push_back(std::chrono::duration<double, std::micro>(Clock::now() - copyStart).count());
        // Real time would leave 10 ms; a little is enough for the refills.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    player->stop();
    // A 38,400-byte ring buffer lasts 40 calls of 960 bytes; the first call
    // spends the three empty ones.
    const double spentBuffers = kCalls / 40.0 + 3;
    const double p99 = percentile(render, 0.99), copyP99 = percentile(copy, 0.99);
    std::printf("render callback per 10 ms buffer: p99 %.2f us (a plain copy: %.2f us); %ld allocations in %d calls, "
                "in %ld calls, at most %ld in one; about %.0f buffers spent\n",
                p99, copyP99, total, kCalls, allocatingCalls, mostInOneCall, spentBuffers);
    benchsupport::report({"media.opus_render_p99_us", p99, "us", copyP99, "a plain copy of the same 960 bytes",
                          benchsupport::valueBelow(50)});
    // Only a call that spends a buffer allocates: the queued refill step.
    benchsupport::report({"media.opus_render_allocating_calls_per_spent_buffer", double(allocatingCalls) / spentBuffers,
                          "calls", std::nullopt, "", benchsupport::valueAtMost(1.05)});
    fs::remove_all(dir);
    return 0;
}
