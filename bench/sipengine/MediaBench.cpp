// Media core figures on loopback: mouth-to-ear latency of a call, CPU per
// call with Opus and echo cancelling (beside two baresip agents in an Opus
// call, measured in the same run), and a soak of one call (memory, beside the
// baresip agents' over the same time, and lost frames).
// Usage: sipengine_media_bench [--soak-seconds N] [--calls N]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "benchsupport/Report.h"
#include "sipengine/media/CallAudio.h"
#include "testsupport/Baresip.h"
#include "sipengine/media/MediaEndpoint.h"

using namespace lumoro::media;
using Clock = std::chrono::steady_clock;

namespace {

// Sends one loud 10 ms click every second; remembers when it went out.
class ClickPort : public MediaPort {
public:
    std::string name() const override { return "click"; }
    bool getFrame(PcmBuffer& frame) override
    {
        std::fill(frame.begin(), frame.end(), 0);
        if (++frames_ % 50 == 0) {
            for (size_t i = 0; i < frame.size() / 2; ++i) frame[i] = (i % 8 < 4) ? 20000 : -20000;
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
    bool getFrame(PcmBuffer&) override { return false; }
    void putFrame(const PcmBuffer& frame) override
    {
        const bool loud = frameEnergy(frame) > 3000;
        if (loud && !inClick_ && source) {
            latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - source->sentAt.load()).count());
        }
        inClick_ = loud;
    }
    ClickPort* source = nullptr;
    std::vector<double> latenciesMs;

private:
    bool inClick_ = false;
};

std::string session(const std::string& media)
{
    return "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n" + media;
}

struct Call {
    std::unique_ptr<CallAudio> a, b;
};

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

void onlyCodec(MediaEndpoint& endpoint, const char* prefix)
{
    endpoint.codecs().setPriority("", 0);
    endpoint.codecs().setPriority(prefix, 200);
}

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
    a.bridge().connect(a.bridge().addPort(click), call.a->slot());
    b.bridge().connect(call.b->slot(), b.bridge().addPort(detect));
    std::this_thread::sleep_for(std::chrono::seconds(6));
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
    std::printf("mouth-to-ear %-5s: clicks %zu, min %.1f ms, max %.1f ms\n", codec, l.size(), l.front(), l.back());
    // No other agent can be driven to play and detect the clicks the same
    // way: the target is the usual one-way budget of a telephone call.
    benchsupport::report({std::string("sipengine.mouth_to_ear_") + codec, l[l.size() / 2], "ms", std::nullopt, "",
                          benchsupport::valueAtMost(150)});
}

// CPU seconds a process has used so far, from /proc.
double processCpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) return 0;
    std::istringstream fields(text.substr(nameEnd + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) {
            system = std::stoull(field);
            break;
        }
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

long processRssKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Two baresip agents in one Opus call, the reference.
struct BaresipCall {
    testsupport::Baresip caller{{.user = "a", .codecModules = {"opus"}}};
    testsupport::Baresip callee{{.user = "b", .codecModules = {"opus"}}};
    bool start()
    {
        if (!caller.start() || !callee.start()) {
            std::printf("baresip: %s%s\n", caller.error().c_str(), callee.error().c_str());
            return false;
        }
        caller.command("dial", callee.uri());
        return caller.waitForLog("Call established", 15);
    }
    double cpuSeconds() { return processCpuSeconds(caller.pid()) + processCpuSeconds(callee.pid()); }
    long rssKb() { return processRssKb(caller.pid()) + processRssKb(callee.pid()); }
};

// CPU of one side of a baresip Opus call in % of a core, over 10 s; nothing when it cannot run.
std::optional<double> baresipCpuPerCall()
{
    BaresipCall call;
    if (!call.start()) return std::nullopt;
    const double cpu0 = call.cpuSeconds();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double cpu = call.cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    return 100.0 * cpu / wall / 2;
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
    const double cpu0 = cpuSeconds();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    for (auto& call : list) call.a->close(), call.b->close();
    a.stop();
    b.stop();
    // Both ends of every call run in this process: half of it is one call's side.
    std::printf("cpu per call: opus, echo cancelling and noise suppression on, %d calls\n", calls);
    // Debian's baresip has no echo canceller: its side does less work.
    benchsupport::report({"sipengine.cpu_per_call_side", 100.0 * cpu / wall / calls / 2, "% of a core",
                          baresipCpuPerCall(), "baresip's side of an Opus call (no echo cancelling)",
                          benchsupport::ratioAtMost(2)});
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
    BaresipCall reference;
    const bool referenceRuns = reference.start();
    std::this_thread::sleep_for(std::chrono::seconds(std::min(seconds, 10)));
    const long rssStart = rssKb();
    const long referenceStart = referenceRuns ? reference.rssKb() : 0;
    long rssMax = rssStart;
    for (int t = 10; t < seconds; t += 10) {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        rssMax = std::max(rssMax, rssKb());
    }
    const long rssEnd = rssKb();
    const long referenceEnd = referenceRuns ? reference.rssKb() : 0;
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
    using benchsupport::report;
    // Memory must stay flat: growth over the soak, within 1 MB, beside two baresip agents over the same time.
    std::optional<double> referenceGrowth;
    if (referenceRuns) referenceGrowth = double(referenceEnd - referenceStart);
    report({"sipengine.soak_memory_growth", double(rssEnd - rssStart), "kB", referenceGrowth,
            "two baresip agents in a call over the same time", benchsupport::valueAtMost(1024)});
    // Frames the jitter buffer had to conceal, of those played; loopback loses none.
    const double played = double(std::max<unsigned long long>(1, stats.framesPlayed));
    report({"sipengine.soak_concealed_frames", 100.0 * double(stats.framesConcealed) / played, "%", std::nullopt, "",
            benchsupport::valueAtMost(1)});
}

}  // namespace

int main(int argc, char** argv)
{
    int soakSeconds = 600;
    int calls = 4;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--soak-seconds")) soakSeconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--calls")) calls = std::atoi(argv[++i]);
    }
    latency("PCMA");
    latency("opus");
    cpuPerCall(calls);
    soak(soakSeconds);
    return 0;
}
