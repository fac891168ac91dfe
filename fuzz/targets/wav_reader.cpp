// A WAV file (a ring tone, a prompt) played into the bridge to its end,
// and once more from the start as a looping player does.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "sipengine/media/WavPlayerPort.h"

namespace {

int file = -1;
std::string path;

size_t playToEnd(lumoro::media::WavPlayerPort& port, size_t most) {
    lumoro::media::PcmBuffer frame;
    size_t frames = 0;
    while (frames <= most && port.getFrame(frame)) {
        if (frame.size() != 16000 / 50) std::abort();
        ++frames;
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    file = memfd_create("fuzz.wav", 0);
    if (file < 0) std::abort();
    path = "/proc/self/fd/" + std::to_string(file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    std::string error;
    auto player = lumoro::media::WavPlayerPort::open(path, 16000, false, error);
    if (!player) return 0;
    // 20 ms of the file per frame, at least one sample per frame: never more frames than bytes.
    const size_t frames = playToEnd(*player, size);
    if (frames > size || !player->finished()) std::abort();

    auto looping = lumoro::media::WavPlayerPort::open(path, 16000, true, error);
    if (!looping) std::abort();
    lumoro::media::PcmBuffer frame;
    for (size_t i = 0; i < frames + 2 && looping->getFrame(frame); ++i) {
    }
    return 0;
}
