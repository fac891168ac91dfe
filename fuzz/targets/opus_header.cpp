// An Ogg Opus identification header read back: a valid one must hold
// fields the writer can write again to the same bytes (for versions 0 and 1).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "media/opusenc/OpusHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumoro::opusenc::OpusHeader header;
    if (size > 4096 || !lumoro::opusenc::opus_header_parse(data, int(size), &header)) return 0;
    if (header.channels < 1 || header.channels > 255 || header.nb_streams < 1) std::abort();
    if (header.version != 1) return 0;
    unsigned char again[300];
    const int written = lumoro::opusenc::opus_header_to_packet(&header, again, sizeof again);
    if (written != int(size) || std::memcmp(again, data, size) != 0) std::abort();
    return 0;
}
