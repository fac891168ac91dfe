#include "media/opusenc/OpusHeader.h"

#include <cstring>

namespace lumoro::opusenc {

namespace {

struct Packet {
    unsigned char* data;
    int maxlen;
    int pos;
};

bool write_bytes(Packet& p, const unsigned char* bytes, int count) {
    if (p.pos > p.maxlen - count) return false;
    std::memcpy(p.data + p.pos, bytes, size_t(count));
    p.pos += count;
    return true;
}
bool write_u8(Packet& p, unsigned value) {
    const unsigned char byte = value & 0xFF;
    return write_bytes(p, &byte, 1);
}
bool write_u16(Packet& p, unsigned value) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>(value >> 8)};
    return write_bytes(p, bytes, 2);
}
bool write_u32(Packet& p, uint32_t value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return write_bytes(p, bytes, 4);
}

struct Reader {
    const unsigned char* data;
    int maxlen;
    int pos;
    bool u8(unsigned char& value) {
        if (pos > maxlen - 1) return false;
        value = data[pos++];
        return true;
    }
    bool u16(uint16_t& value) {
        if (pos > maxlen - 2) return false;
        value = uint16_t(data[pos] | data[pos + 1] << 8);
        pos += 2;
        return true;
    }
    bool u32(uint32_t& value) {
        if (pos > maxlen - 4) return false;
        value = uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 | uint32_t(data[pos + 2]) << 16 |
                uint32_t(data[pos + 3]) << 24;
        pos += 4;
        return true;
    }
};

}  // namespace

int opus_header_to_packet(const OpusHeader* h, unsigned char* packet, int len) {
    if (len < 19) return 0;
    Packet p{packet, len, 0};
    if (!write_bytes(p, reinterpret_cast<const unsigned char*>("OpusHead"), 8)) return 0;
    if (!write_u8(p, 1)) return 0;  // the version written is always 1
    if (!write_u8(p, unsigned(h->channels))) return 0;
    if (!write_u16(p, unsigned(h->preskip))) return 0;
    if (!write_u32(p, h->input_sample_rate)) return 0;
    if (!write_u16(p, unsigned(h->gain) & 0xFFFF)) return 0;
    if (!write_u8(p, unsigned(h->channel_mapping))) return 0;
    if (h->channel_mapping != 0) {
        if (!write_u8(p, unsigned(h->nb_streams))) return 0;
        if (!write_u8(p, unsigned(h->nb_coupled))) return 0;
        for (int i = 0; i < h->channels; ++i)
            if (!write_u8(p, h->stream_map[i])) return 0;
    }
    return p.pos;
}

int opus_header_parse(const unsigned char* packet, int len, OpusHeader* h) {
    if (len < 19 || std::memcmp(packet, "OpusHead", 8) != 0) return 0;
    Reader r{packet, len, 8};
    unsigned char ch = 0;
    uint16_t shortval = 0;
    if (!r.u8(ch)) return 0;
    h->version = ch;
    if ((h->version & 240) != 0) return 0;  // only major version 0 is known
    if (!r.u8(ch) || ch == 0) return 0;
    h->channels = ch;
    if (!r.u16(shortval)) return 0;
    h->preskip = shortval;
    if (!r.u32(h->input_sample_rate)) return 0;
    if (!r.u16(shortval)) return 0;
    h->gain = int16_t(shortval);
    if (!r.u8(ch)) return 0;
    h->channel_mapping = ch;
    if (h->channel_mapping != 0) {
        if (!r.u8(ch) || ch < 1) return 0;
        h->nb_streams = ch;
        if (!r.u8(ch) || ch > h->nb_streams || ch + h->nb_streams > 255) return 0;
        h->nb_coupled = ch;
        for (int i = 0; i < h->channels; ++i) {
            if (!r.u8(h->stream_map[i])) return 0;
            if (h->stream_map[i] >= h->nb_streams + h->nb_coupled && h->stream_map[i] != 255) return 0;
        }
    } else {
        if (h->channels > 2) return 0;
        h->nb_streams = 1;
        h->nb_coupled = h->channels > 1;
        h->stream_map[0] = 0;
        h->stream_map[1] = 1;
    }
    // Versions 0 and 1 end exactly after their fields; later ones may carry more.
    if ((h->version == 0 || h->version == 1) && r.pos != len) return 0;
    return 1;
}

}  // namespace lumoro::opusenc
