// How soon a sound that starts while the sound device is closed is heard:
// a media core on PortAudio over ALSA's default device, a null PulseAudio
// sink (testsupport::NullAudioSink), the sink's monitor recorded by parec.
// Each round connects a loud port to the sound device and times the first
// loud sample on the monitor: with the device closed (opened by the need),
// beside the same with the device still open from the round before. Both
// carry the monitor's own delay.
//
//   sipengine_sound_open_bench [rounds]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "benchsupport/Report.h"
#include "sipengine/media/MediaEndpoint.h"
#include "sipengine/media/PortAudioDevice.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/NullAudioSink.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro::media;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kLinger = std::chrono::milliseconds(300);

class LoudPort : public MediaPort {
public:
    std::string name() const override { return "loud"; }
    // A 500 Hz square wave at 16 kHz: loud in every frame.
    bool getFrame(PcmBuffer& frame) override
    {
        for (size_t i = 0; i < frame.size(); ++i) frame[i] = (i / 16) % 2 ? int16_t(12000) : int16_t(-12000);
        return true;
    }
    void putFrame(const PcmBuffer&) override {}
};

size_t sizeOf(const std::filesystem::path& file)
{
    std::error_code failed;
    const auto size = std::filesystem::file_size(file, failed);
    return failed ? 0 : size_t(size);
}

// Milliseconds from the connection to the first loud sample on the monitor; -1 when none came.
double heardAfter(MediaEndpoint& core, int loud, const std::filesystem::path& monitor)
{
    const size_t from = sizeOf(monitor);
    const auto start = Clock::now();
    core.bridge().connect(loud, MediaEndpoint::kSoundSlot);
    const bool heard = testsupport::waitFor([&] { return testsupport::NullAudioSink::loudSamples(monitor, from, 6000) > 0; }, 5);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    core.bridge().disconnect(loud, MediaEndpoint::kSoundSlot);
    return heard ? ms : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    testsupport::NullAudioSink sink;
    if (!sink.start()) {
        std::fprintf(stderr, "sipengine_sound_open_bench: %s\n", sink.error().c_str());
        return 1;
    }
    for (const std::string& entry : sink.environment()) putenv(strdup(entry.c_str()));  // before ALSA's configuration is read
    testsupport::TempDir dir;
    std::string error;
    if (!sink.recordMonitor(dir / "monitor.raw", error)) {
        std::fprintf(stderr, "sipengine_sound_open_bench: %s\n", error.c_str());
        return 1;
    }
    if (PortAudioDevice::devices().empty()) {
        std::fprintf(stderr, "sipengine_sound_open_bench: PortAudio lists no device\n");
        return 1;
    }
    MediaEndpoint core;
    MediaEndpointConfig config;
    config.soundDevice = std::make_unique<PortAudioDevice>(-1, -1);
    config.soundLinger = kLinger;
    if (!core.start(std::move(config), error)) {
        std::fprintf(stderr, "sipengine_sound_open_bench: %s\n", error.c_str());
        return 1;
    }
    const int loud = core.bridge().addPort(std::make_shared<LoudPort>());
    std::vector<double> closed, open;
    for (int round = 0; round < rounds; ++round) {
        // Closed: the device has been let go since the last sound (no stream on the sink).
        if (!testsupport::waitFor([&] { return sink.playingStreams() == 0; }, 10)) {
            std::fprintf(stderr, "sipengine_sound_open_bench: the device stayed open\n");
            return 1;
        }
        const double cold = heardAfter(core, loud, dir / "monitor.raw");
        // Open: at once again, within the linger.
        const double warm = heardAfter(core, loud, dir / "monitor.raw");
        if (cold < 0 || warm < 0) {
            std::fprintf(stderr, "sipengine_sound_open_bench: nothing heard in round %d (%zu bytes recorded)\n", round,
                         sizeOf(dir / "monitor.raw"));
            return 1;
        }
        closed.push_back(cold);
        open.push_back(warm);
    }
    core.stop();
    std::printf("%d rounds; the device closes %lld ms after the last need here (3 s in the program)\n", rounds,
                static_cast<long long>(kLinger.count()));
    benchsupport::report({"sipengine.sound_heard_from_closed_device", median(closed), "ms", median(open),
                          "the same sound with the device already open", benchsupport::valueAtMost(100)});
    return 0;
}
