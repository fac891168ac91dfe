// Media core figures on loopback: mouth-to-ear latency of a call, CPU per
// call with Opus and echo cancelling, and a soak of one call (memory and
// lost frames). Usage: sipmedia_bench [--soak-seconds N] [--calls N]
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sipengine/media/CallAudio.h"
#include "sipengine/media/MediaEndpoint.h"

using namespace lumoro::media;
using Clock = std::chrono::steady_clock;

namespace {

// Sends one loud 10 ms click every second; remembers when it went out.
class ClickPort : public MediaPort {
public:
    std::string name() const override { return "click"; }
    // Frames are silent except each 50th, whose first half is a square wave of 8 samples per
    // period. With 20 ms frames that makes 10 ms of sound once a second, the first after one
    // second. The result is true for silence too, so the stream never pauses between clicks.
    bool getFrame(PcmBuffer& frame) override
    {
        std::fill(frame.begin(), frame.end(), 0);
        if (++frames_ % 50 == 0) {
            for (size_t i = 0; i < frame.size() / 2; ++i) frame[i] = (i % 8 < 4) ? 20000 : -20000;
            // Taken when the frame is produced, so the measured delay includes everything after
            // this port. It is atomic because DetectPort reads it from the receiving endpoint.
            sentAt = Clock::now();
            ++clicks;
        }
        return true;
    }
    void putFrame(const PcmBuffer&) override {}
    std::atomic<Clock::time_point> sentAt{};
    std::atomic<int> clicks{0};

private:
    int frames_ = 0;
};

// Notes when a click arrives.
class DetectPort : public MediaPort {
public:
    std::string name() const override { return "detect"; }
    // This port only listens and has no audio to give.
    bool getFrame(PcmBuffer&) override { return false; }
    // Counts a click on the change from quiet to loud, so one that spreads over two frames gives
    // one latency. The delay is taken from the latest sentAt, so it holds for delays shorter than
    // the second between clicks.
    void putFrame(const PcmBuffer& frame) override
    {
        const bool loud = frameEnergy(frame) > 3000;
        if (loud && !inClick_ && source) {
            latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - source->sentAt.load()).count());
        }
        inClick_ = loud;
    }
    // Not owned: the ClickPort has to live as long as frames arrive here. latency keeps both ports
    // in local shared pointers for that.
    ClickPort* source = nullptr;
    std::vector<double> latenciesMs;

private:
    bool inClick_ = false;
};

// Puts the session lines that SDP requires in front of a media section, since localSection gives
// only the section itself. The address is loopback because both ends run in this process.
std::string session(const std::string& media)
{
    return "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n" + media;
}

// Both ends of one call. The CallAudio objects are built on the endpoints, so callers declare the
// endpoints first and the calls are destroyed before them.
struct Call {
    std::unique_ptr<CallAudio> a, b;
};

// Runs a whole offer and answer without any signalling: a describes itself, b answers that text,
// then each end gets its own description first and the peer's second. The flag is true for a, the
// offering end. On failure the text is left in error and the caller must not use the slots.
bool connectCall(MediaEndpoint& ea, MediaEndpoint& eb, Call& call, std::string& error)
{
    call.a = std::make_unique<CallAudio>(ea, CallAudioOptions{});
    call.b = std::make_unique<CallAudio>(eb, CallAudioOptions{});
    if (!call.a->open(error) || !call.b->open(error)) return false;
    int status = 0;
    const std::string offer = session(call.a->localSection("", "sendrecv", status));
    const std::string answer = session(call.b->localSection(offer, "sendrecv", status));
    if (status) return error = "negotiation failed", false;
    return call.b->update(answer, offer, false, error) && call.a->update(offer, answer, true, error);
}

// The general setting comes first and the wanted codec's second; swapped, the first could
// overwrite the 200. Callers apply it to the offering end only, before connectCall, because the
// answer is made from that offer.
void onlyCodec(MediaEndpoint& endpoint, const char* prefix)
{
    endpoint.codecs().setPriority("", 0);
    endpoint.codecs().setPriority(prefix, 200);
}

// User plus system time of all threads in the process, so media threads count as well. For example
// 1 s + 0 s and 500000 + 250000 us give 1.75.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long rssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // For "VmRSS:   12345 kB" the text after the sixth character goes to stol, which skips the
        // blanks and stops before the unit, giving 12345.
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

void latency(const char* codec)
{
    MediaEndpoint a, b;
    std::string error;
    a.start({}, error);
    b.start({}, error);
    onlyCodec(a, codec);
    Call call;
    if (!connectCall(a, b, call, error)) {
        std::printf("latency %s: %s\n", codec, error.c_str());
        return;
    }
    auto click = std::make_shared<ClickPort>();
    auto detect = std::make_shared<DetectPort>();
    detect->source = click.get();
    // The path is click port, a's call, loopback, b's call, detect port; each connect carries
    // sound one way only.
    a.bridge().connect(a.bridge().addPort(click), call.a->slot());
    b.bridge().connect(call.b->slot(), b.bridge().addPort(detect));
    std::this_thread::sleep_for(std::chrono::seconds(6));
    // Calls are closed and endpoints stopped before latenciesMs is read and sorted, so no frame
    // should still be adding to it.
    call.a->close();
    call.b->close();
    a.stop();
    b.stop();
    auto& l = detect->latenciesMs;
    if (l.empty()) {
        std::printf("latency %-5s: no click detected\n", codec);
        return;
    }
    std::sort(l.begin(), l.end());
    std::printf("mouth-to-ear %-5s: clicks %zu, median %.1f ms, min %.1f ms, max %.1f ms\n", codec, l.size(), l[l.size() / 2],
                l.front(), l.back());
}

void cpuPerCall(int calls)
{
    MediaEndpointConfig ca, cb;
    ca.echoCancel = ca.noiseSuppress = cb.echoCancel = cb.noiseSuppress = true;
    MediaEndpoint a, b;
    std::string error;
    a.start(std::move(ca), error);
    b.start(std::move(cb), error);
    onlyCodec(a, "opus");
    std::vector<Call> list(calls);
    for (auto& call : list) {
        if (!connectCall(a, b, call, error)) {
            std::printf("cpu: %s\n", error.c_str());
            return;
        }
        // Each call hears the microphone (through the echo canceller) and feeds the speaker.
        a.bridge().connect(MediaEndpoint::kSoundSlot, call.a->slot());
        a.bridge().connect(call.a->slot(), MediaEndpoint::kSoundSlot);
        b.bridge().connect(MediaEndpoint::kSoundSlot, call.b->slot());
        b.bridge().connect(call.b->slot(), MediaEndpoint::kSoundSlot);
    }
    // Both clocks start after the last call is connected, which leaves set-up out. With 4 calls, 2
    // s of CPU time in 10 s give 100 x 2 / 10 / 4 / 2 = 2.5 % per side.
    const double cpu0 = cpuSeconds();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    for (auto& call : list) call.a->close(), call.b->close();
    a.stop();
    b.stop();
    // Both ends of every call run in this process: half of it is one call's side.
    std::printf("cpu per call (opus, echo cancelling and noise suppression on, one side): %.2f %% of a core (%d calls)\n",
                100.0 * cpu / wall / calls / 2, calls);
}

void soak(int seconds)
{
    MediaEndpoint a, b;
    std::string error;
    a.start({}, error);
    b.start({}, error);
    onlyCodec(a, "opus");
    Call call;
    if (!connectCall(a, b, call, error)) {
        std::printf("soak: %s\n", error.c_str());
        return;
    }
    auto click = std::make_shared<ClickPort>();
    a.bridge().connect(a.bridge().addPort(click), call.a->slot());
    // The first reading comes after a warm-up of up to 10 s, so start-up allocations don't look
    // like growth. The loop then continues from t = 10: 600 s means 10 s plus 59 rounds of 10 s.
    std::this_thread::sleep_for(std::chrono::seconds(std::min(seconds, 10)));
    const long rssStart = rssKb();
    long rssMax = rssStart;
    for (int t = 10; t < seconds; t += 10) {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        rssMax = std::max(rssMax, rssKb());
    }
    const long rssEnd = rssKb();
    // Read from b, the end that receives the clicks, and before close while the stream is still
    // there.
    const auto stats = call.b->stream()->stats();
    call.a->close();
    call.b->close();
    a.stop();
    b.stop();
    std::printf("soak %d s (opus): rss %ld kB -> %ld kB (max %ld kB); packets %llu received, %llu lost; frames played %llu, "
                "concealed %llu, jitter buffer lost %llu, discarded %llu\n",
                seconds, rssStart, rssEnd, rssMax, static_cast<unsigned long long>(stats.rtp.received),
                static_cast<unsigned long long>(stats.rtp.lost), static_cast<unsigned long long>(stats.framesPlayed),
                static_cast<unsigned long long>(stats.framesConcealed), static_cast<unsigned long long>(stats.jitter.lost),
                static_cast<unsigned long long>(stats.jitter.discarded));
}

}  // namespace

int main(int argc, char** argv)
{
    int soakSeconds = 600;
    int calls = 4;
    // An option counts only when a value follows it, and the inner ++i steps over that value.
    // Other arguments are ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--soak-seconds")) soakSeconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--calls")) calls = std::atoi(argv[++i]);
    }
    latency("PCMA");
    latency("opus");
    cpuPerCall(calls);
    soak(soakSeconds);
    std::printf("reference client: not measured (no comparable client is installed or driven in this run)\n");
    return 0;
}
