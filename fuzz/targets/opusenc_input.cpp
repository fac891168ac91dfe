// A file handed to the Ogg Opus encoder: the reader chosen by its content
// (WAV, AIFF/AIFC) opens it and everything it holds is read, straight and
// through the downmix stage and the padder.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "media/opusenc/AudioInput.h"

namespace {
int file = -1;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    file = memfd_create("fuzz.audio", 0);
    if (file < 0) std::abort();
    // The readers' complaints go to standard error, which the runs close
    // (-close_fd_mask): closing it here as well would silence libFuzzer's
    // own statistics, which it writes to a copy of it.
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(file, 0) != 0 || pwrite(file, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    FILE* in = fdopen(dup(file), "rb");
    if (!in) std::abort();
    lumoro::opusenc::oe_enc_opt opt;
    lumoro::opusenc::input_format* format = lumoro::opusenc::open_audio_file(in, &opt);
    if (format) {
        if (opt.channels <= 0 || opt.channels > 255 || opt.rate <= 0) std::abort();
        const bool downmixed = opt.channels > 1 && lumoro::opusenc::setup_downmix(&opt, 1) > 0;
        int64_t original = 0;
        opt.extraout = 100;
        lumoro::opusenc::setup_padder(&opt, &original);
        std::vector<float> buffer(size_t(960) * size_t(opt.channels));
        // Never more frames than bytes, plus the padding.
        int64_t frames = 0;
        for (long got; (got = opt.read_samples(opt.readdata, buffer.data(), 960)) > 0;) {
            frames += got;
            if (frames > int64_t(size) + 100) std::abort();
        }
        lumoro::opusenc::clear_padder(&opt);
        if (downmixed) lumoro::opusenc::clear_downmix(&opt);
        format->close_func(opt.readdata);
    }
    std::fclose(in);
    return 0;
}
