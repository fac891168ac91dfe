// The dial pad's key tones: WAV players on a media core of their own, so
// tones sound before the user agent is set up and beside its calls.

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/media/MediaEndpoint.h"
#include "sipengine/media/WavPlayerPort.h"

namespace lumoro {
namespace {

constexpr unsigned kToneRate = 16000;
constexpr size_t kMaxFolder = 399;
constexpr size_t kMaxPath = 499;
constexpr unsigned kFrameMs = 20;  // the media clock's tick
constexpr unsigned kToneMs = 150;
// How long a key tone may hold the caller when the media clock stalls.
constexpr auto kToneWallLimit = std::chrono::seconds(1);

struct Tone {
    std::string name;
    int slot = -1;  // bridge slot of its player, -1 when its file did not load
};

struct TonePlayer {
    std::mutex lock;  // one tone at a time; guards everything below
    std::string folder;
    std::vector<Tone> tones;
    std::unique_ptr<media::MediaEndpoint> core;  // running while the sound port is open
};

TonePlayer& player()
{
    static TonePlayer* p = new TonePlayer();
    return *p;
}

std::string tonePath(const TonePlayer& p, const std::string& name)
{
    std::string path = p.folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return (path + name).substr(0, kMaxPath);
}

void closeLocked(TonePlayer& p)
{
    if (p.core) p.core->stop();
    p.core.reset();
    for (auto& tone : p.tones) tone.slot = -1;
}

int reopenLocked(TonePlayer& p)
{
    printfTrace("reinittoneplayer: begin\n");
    closeLocked(p);
    auto core = std::make_unique<media::MediaEndpoint>();
    media::MediaEndpointConfig config;
    config.bridgeRate = kToneRate;
    config.soundDevice = engine_open_sound_device();
    std::string error;
    if (!core->start(std::move(config), error)) {
        printfTrace("playfile():Unable to open sound device. status %d\n", 1);
        return 1;
    }
    for (auto& tone : p.tones) {
        const std::string path = tonePath(p, tone.name);
        auto port = media::WavPlayerPort::open(path, kToneRate, true, error);
        if (!port) {
            printfTrace("playfile():Unable to use WAV file %s. Status %d\n", path.c_str(), 1);
            continue;
        }
        tone.slot = core->bridge().addPort(port);
    }
    // The first tone sets the sound port's format: without it nothing is opened.
    if (p.tones.empty() || p.tones.front().slot < 0) {
        core->stop();
        for (auto& tone : p.tones) tone.slot = -1;
        printfTrace("playfile():Unable to open sound device. status %d\n", 1);
        return 1;
    }
    p.core = std::move(core);
    return 0;
}

// The tone lasts its length of the media clock, not of the wall: on a busy
// machine the clock's ticks run late, and a tone cut after 150 ms of wall time
// would lose the frames still owed.
void waitForToneFrames(const media::MediaEndpoint& core)
{
    // Eight ticks; one running at the connect may have missed it: 140 to 160 ms of tone.
    const uint64_t until = core.clockTicks() + (kToneMs + kFrameMs - 1) / kFrameMs;
    const auto limit = std::chrono::steady_clock::now() + kToneWallLimit;
    while (core.running() && core.clockTicks() < until && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

int inittoneplayer(int count, const char* folder, const char* const* names)
{
    printfTrace("inittoneplayer: begin\n");
    if (count <= 0 || !names) return 1;
    TonePlayer& p = player();
    std::lock_guard guard(p.lock);
    p.folder = std::string(folder ? folder : "").substr(0, kMaxFolder);
    p.tones.clear();
    for (int i = 0; i < count; ++i) p.tones.push_back({names[i] ? names[i] : "", -1});
    reopenLocked(p);
    return 0;
}

int reinittoneplayer()
{
    TonePlayer& p = player();
    std::lock_guard guard(p.lock);
    return reopenLocked(p);
}

int destroytoneplayer()
{
    printfTrace("destroytoneplayer(): begin\n");
    TonePlayer& p = player();
    std::lock_guard guard(p.lock);
    if (!p.core) {
        printfTrace("snd_port is NULL. Don't need to destroy\n");
        return 1;
    }
    closeLocked(p);
    p.tones.clear();
    return 0;
}

int playtone(const char* name)
{
    const std::string wanted = name ? name : "";
    printfTrace("playtone %s\n", wanted.c_str());
    TonePlayer& p = player();
    std::lock_guard guard(p.lock);
    size_t index = 0;
    while (index < p.tones.size() && p.tones[index].name != wanted) ++index;
    if (index == p.tones.size()) return 0;
    if (!p.core && reopenLocked(p) != 0) return 1;
    const int slot = p.tones[index].slot;
    if (slot < 0) return 1;
    auto& bridge = p.core->bridge();
    if (bridge.connect(slot, media::MediaEndpoint::kSoundSlot) != 0) return 1;
    waitForToneFrames(*p.core);
    if (bridge.disconnect(slot, media::MediaEndpoint::kSoundSlot) != 0) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 0;
}

int playfile(const char* path)
{
    if (!path) return 1;
    auto core = std::make_unique<media::MediaEndpoint>();
    media::MediaEndpointConfig config;
    config.bridgeRate = kToneRate;
    config.soundDevice = engine_open_sound_device();
    std::string error;
    if (!core->start(std::move(config), error)) return 1;
    auto port = media::WavPlayerPort::open(path, kToneRate, false, error);
    if (!port) {
        printfTrace("playfile():Unable to use WAV file %s. Status %d\n", path, 1);
        core->stop();
        return 1;
    }
    const int slot = core->bridge().addPort(port);
    core->bridge().connect(slot, media::MediaEndpoint::kSoundSlot);
    while (!port->finished() && core->running()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    core->stop();
    return 0;
}

}  // namespace lumoro
