#pragma once
// The Ogg Opus identification header (RFC 7845 section 5.1): its values,
// the writer and the reader that checks every field before trusting it.

#include <cstdint>

namespace lumoro::opusenc {

struct OpusHeader {
    int version = 0;
    int channels = 0;
    int preskip = 0;
    uint32_t input_sample_rate = 0;
    int gain = 0;
    int channel_mapping = 0;
    int nb_streams = 0;
    int nb_coupled = 0;
    unsigned char stream_map[255] = {};
};

// Bytes written, 0 when the capacity is below 19 or runs out.
int opus_header_to_packet(const OpusHeader* h, unsigned char* packet, int len);
// 1 for a valid packet, 0 otherwise.
int opus_header_parse(const unsigned char* packet, int len, OpusHeader* h);

}  // namespace lumoro::opusenc
