#include "sipengine/engine/SoundDevices.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "EngineState.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/media/PortAudioDevice.h"

namespace lumoro {
namespace {

constexpr int kMaxSoundDevices = 10;

struct DeviceState {
    std::mutex lock;
    SoundDeviceCatalog catalog;
    int capture = -1;   // the default capture device
    int playback = -2;  // the default playback device
};

DeviceState& devices()
{
    static DeviceState* s = new DeviceState();
    return *s;
}

SoundDeviceCatalog builtInCatalog()
{
    SoundDeviceCatalog catalog;
    catalog.list = [] { return media::PortAudioDevice::devices(); };
    catalog.open = [](int capture, int playback) -> std::unique_ptr<media::SoundDevice> {
        // A machine without a sound card still makes and takes calls, silently.
        if (media::PortAudioDevice::devices().empty()) return std::make_unique<media::NullSoundDevice>();
        return std::make_unique<media::PortAudioDevice>(capture < 0 ? -1 : capture, playback < 0 ? -1 : playback);
    };
    return catalog;
}

std::vector<media::SoundDeviceInfo> listDevices()
{
    std::function<std::vector<media::SoundDeviceInfo>()> list;
    {
        std::lock_guard guard(devices().lock);
        if (!devices().catalog.list) devices().catalog = builtInCatalog();
        list = devices().catalog.list;
    }
    auto found = list();
    if (found.size() > size_t(kMaxSoundDevices)) found.resize(kMaxSoundDevices);
    return found;
}

bool agentSetUp() { return engine::state().is_uac_setup.load() != 0; }

// Levels are given as tenfold factors; the bridge takes the factor.
float factorOf(float level) { return level / 10.0f; }

std::vector<int> callSlots(media::ConferenceBridge& bridge)
{
    std::vector<int> slots;
    for (const auto& port : bridge.ports()) {
        if (port.name.find("sip:") != std::string::npos) slots.push_back(port.slot);
    }
    return slots;
}

const char* deviceName(int index, const char* what, std::string& holder)
{
    threadCheck();
    printfTrace("%s() \n", what);
    if (!agentSetUp()) {
        printfTrace("%s(): uac is not setup. return \n", what);
        holder.clear();
        return holder.c_str();
    }
    const auto found = listDevices();
    holder = index >= 0 && index < int(found.size()) ? found[size_t(index)].name.substr(0, 63) : std::string();
    printfTrace("%s(): device name: %s\n", what, holder.c_str());
    return holder.c_str();
}

int deviceCount(const char* what)
{
    threadCheck();
    printfTrace("%s()\n", what);
    if (!agentSetUp()) {
        printfTrace("%s(): uac is not setup. return 0...\n", what);
        return 0;
    }
    const int count = int(listDevices().size());
    printfTrace("%s(): device count: %d\n", what, count);
    return count;
}

}  // namespace

void engine_set_sound_device_catalog(SoundDeviceCatalog catalog)
{
    std::lock_guard guard(devices().lock);
    devices().catalog = catalog.list && catalog.open ? std::move(catalog) : builtInCatalog();
}

std::unique_ptr<media::SoundDevice> engine_open_sound_device()
{
    std::function<std::unique_ptr<media::SoundDevice>(int, int)> open;
    int capture = -1, playback = -2;
    {
        std::lock_guard guard(devices().lock);
        if (!devices().catalog.open) devices().catalog = builtInCatalog();
        open = devices().catalog.open;
        capture = devices().capture;
        playback = devices().playback;
    }
    auto device = open(capture, playback);
    return device ? std::move(device) : std::make_unique<media::NullSoundDevice>();
}

int adjustspeakerlevel(float level)
{
    printfTrace("adjustspeakerlevel(): incoming audio level . %f\n", double(level));
    if (level < 20) level = 20;
    media::MediaEndpoint* core = engine::mediaEndpoint();
    if (!core) return 0;
    auto& bridge = core->bridge();
    for (const auto& port : bridge.ports()) printfTrace("port name: %s\n", port.name.c_str());
    for (int slot : callSlots(bridge)) {
        printfTrace("SIP incoming Port ID: %d\n", slot);
        bridge.setTxLevel(slot, factorOf(level));
    }
    return bridge.setTxLevel(media::MediaEndpoint::kSoundSlot, factorOf(level)) == 0 ? 1 : 0;
}

int adjustmiclevel(float level)
{
    printfTrace("adjustmiclevel(): mic level . %f\n", double(level));
    media::MediaEndpoint* core = engine::mediaEndpoint();
    if (!core) return 0;
    return core->bridge().setRxLevel(media::MediaEndpoint::kSoundSlot, factorOf(level)) == 0 ? 1 : 0;
}

namespace {

// Mute takes every call off the speaker and out of the other calls; the
// microphone still reaches the calls.
int switchAllCalls(bool mute)
{
    printfTrace(mute ? "mute_all_by_conf\n" : "unmute_all_by_conf\n");
    media::MediaEndpoint* core = engine::mediaEndpoint();
    if (!core) return 0;
    auto& bridge = core->bridge();
    const auto slots = callSlots(bridge);
    for (int slot : slots) {
        if (mute) bridge.disconnect(slot, media::MediaEndpoint::kSoundSlot);
        else bridge.connect(slot, media::MediaEndpoint::kSoundSlot);
        for (int other : slots) {
            if (other == slot) continue;
            if (mute) bridge.disconnect(slot, other);
            else bridge.connect(slot, other);
        }
    }
    return 0;
}

}  // namespace

int mute_all_by_conf() { return switchAllCalls(true); }
int unmute_all_by_conf() { return switchAllCalls(false); }

int getMicCount() { return deviceCount("getMicCount"); }
int getSndDeviceCount() { return deviceCount("getSndDeviceCount"); }

// A name stays valid until the same operation is called again on this thread.
const char* getMicName(int index)
{
    static thread_local std::string holder;
    return deviceName(index, "getMicName", holder);
}

const char* getSndDeviceName(int index)
{
    static thread_local std::string holder;
    return deviceName(index, "getSndDeviceName", holder);
}

void setMicAndPlaybackDevice(int micIndex, int playbackIndex)
{
    if (!agentSetUp()) return;
    const int count = int(listDevices().size());
    std::lock_guard guard(devices().lock);
    if (micIndex >= 0 && micIndex < count) devices().capture = micIndex;
    if (playbackIndex >= 0 && playbackIndex < count) devices().playback = playbackIndex;
}

int getAudioDeviceCount() { return int(listDevices().size()); }

int getAudioDeviceInfo(int index, int* inputCount, int* outputCount, char* name)
{
    const auto found = listDevices();
    media::SoundDeviceInfo info;
    if (index >= 0 && index < int(found.size())) info = found[size_t(index)];
    if (inputCount) *inputCount = info.inputChannels;
    else std::printf("getAudioDeviceInfo, input_count is null\n");
    if (outputCount) *outputCount = info.outputChannels;
    else std::printf("getAudioDeviceInfo, output_count is null\n");
    const std::string cutName = info.name.substr(0, 63);
    std::printf("getAudioDeviceInfo, %d. %s (in=%d, out=%d)\n", index, cutName.c_str(), info.inputChannels,
                info.outputChannels);
    if (name) std::memcpy(name, cutName.c_str(), cutName.size() + 1);
    return 0;
}

int setAudioDevIndex(int captureIndex, int playbackIndex)
{
    std::printf("setAudioDevIndex, cap_dev: %d,  play_dev: %d\n", captureIndex, playbackIndex);
    std::lock_guard guard(devices().lock);
    devices().capture = captureIndex;
    devices().playback = playbackIndex;
    return 0;
}

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

int set_default_snd_device()
{
    int capture = -1, playback = -1;
    for (const auto& device : listDevices()) {
        if (device.name.empty()) {
            printfTrace("invalid data\n");
            continue;
        }
        if (startsWith(device.name, "Built-in Microph") || device.name == "\xe5\x86\x85\xe5\xbb\xba\xe9\xba\xa6\xe5\x85\x8b\xe9\xa3\x8e")
            capture = device.index;
        if (startsWith(device.name, "Built-in Output") || device.name == "\xe5\x86\x85\xe5\xbb\xba\xe8\xbe\x93\xe5\x87\xba")
            playback = device.index;
    }
    // Without a built-in device the earlier choice stays.
    std::lock_guard guard(devices().lock);
    if (capture >= 0) devices().capture = capture;
    if (playback >= 0) devices().playback = playback;
    return 0;
}

int getMicId()
{
    threadCheck();
    printfTrace("getMicId:\n");
    std::lock_guard guard(devices().lock);
    return devices().capture;
}

int getSndDeviceId()
{
    threadCheck();
    printfTrace("getSndDeviceId:\n");
    std::lock_guard guard(devices().lock);
    return devices().playback;
}

}  // namespace lumoro
