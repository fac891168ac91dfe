/*
 * Turns WAV, AIFF/AIFC and raw PCM streams into interleaved float frames and lets further readers
 * be stacked on top. An opener parses the header, fills the oe_enc_opt description and installs a
 * read function with its state. Each setup function saves that pair in its own state and installs
 * its own reader, so one read call runs down the chain to the file. The clear functions cast
 * readdata to their own type unchecked, so wrappers must come off in reverse order of setup,
 * before the format is closed. Linear prediction supplies the padder's tail; the last functions
 * serve WAV output.
 */
#include "media/opusenc/AudioInput.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lumoro::opusenc {

namespace {

constexpr int kMostChannels = 255;

// State of one open stream. The WAV, AIFF and raw openers all create this type, which is why
// wav_close can serve all three.
struct wavfile {
    int channels = 0;
    int samplesize = 0;
    // Frames announced by the header or measured from the file. Zero means unknown, and
    // read_frames then goes on until the stream ends.
    int64_t totalsamples = 0;
    int64_t samplesread = 0;
    FILE* f = nullptr;
    int bigendian = 0;
    int unsigned8bit = 0;
    // Entry j is the position within a file frame from which output channel j is read.
    std::vector<int> channel_permute;
    std::vector<unsigned char> buffer;
};

// Row n - 1 serves n channels. With six channels, output 1 is read from file position 2 and output
// 5 from position 3. adjust_wav_mapping applies the same rows in the opposite direction.
const int wav_permute_matrix[8][8] = {
    {0},                      // 1.0 mono
    {0, 1},                   // 2.0 stereo
    {0, 2, 1},                // 3.0 channel ('wide') stereo
    {0, 1, 2, 3},             // 4.0 discrete quadraphonic
    {0, 2, 1, 3, 4},          // 5.0 surround
    {0, 2, 1, 4, 5, 3},       // 5.1 surround
    {0, 2, 1, 5, 6, 4, 3},    // 6.1 surround
    {0, 2, 1, 6, 7, 4, 5, 3}  // 7.1 surround (classic theater 8-track)
};

const int aiff_permute_matrix[6][6] = {
    {0},                 // mono
    {0, 1},              // stereo
    {0, 2, 1},           // 3.0
    {0, 1, 2, 3},        // quad
    {0, 2, 1, 3, 4},     // 5.0
    {0, 1, 2, 3, 4, 5},  // 5.1, left as it is
};

unsigned read_le16(const unsigned char* b) { return unsigned(b[0]) | unsigned(b[1]) << 8; }
uint32_t read_le32(const unsigned char* b) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more shifted by
    // 24 would not fit.
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
unsigned read_be16(const unsigned char* b) { return unsigned(b[0]) << 8 | unsigned(b[1]); }
uint32_t read_be32(const unsigned char* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

// Seeking by zero moves nothing but fails on a pipe, so it serves as a test.
bool seekable(FILE* f) { return std::fseek(f, 0, SEEK_CUR) == 0; }

// Skips `length` bytes: by seeking, or by reading when the stream cannot seek.
bool skip_bytes(FILE* f, int64_t length) {
    if (length <= 0) return true;
    if (seekable(f)) {
        // A length past the end leaves the position at the end: the next read fails.
        const long here = std::ftell(f);
        if (std::fseek(f, 0, SEEK_END) != 0) return false;
        const long end = std::ftell(f);
        return std::fseek(f, here + length > end ? end : long(here + length), SEEK_SET) == 0;
    }
    unsigned char block[1024];
    while (length > 0) {
        const size_t step = length > 1024 ? 1024 : size_t(length);
        // A short read is reported here at once, whereas the seeking path succeeds and leaves the
        // failure to the next read.
        if (std::fread(block, 1, step, f) != step) return false;
        length -= int64_t(step);
    }
    return true;
}

// Walks forward from the current position, which must be at a chunk header, and stops just behind
// the matching header with the chunk's length in len. Chunks passed on the way cannot be found by
// a later call.
bool find_wav_chunk(FILE* in, const char* type, uint32_t* len) {
    unsigned char buf[8];
    for (;;) {
        if (std::fread(buf, 1, 8, in) < 8) {
            std::fprintf(stderr, "Warning: Unexpected EOF reading WAV header\n");
            return false;
        }
        *len = read_le32(buf + 4);
        if (std::memcmp(buf, type, 4) == 0) return true;
        char name[5];
        std::memcpy(name, buf, 4);
        name[4] = 0;
        // Keeps unprintable bytes out of the message. Where char is signed, bytes from 0x80 up are
        // negative and fail the first test; otherwise they fail the second.
        for (int i = 0; i < 4; ++i)
            if (name[i] < 0x20 || name[i] > 0x7E) name[i] = '?';
        std::fprintf(stderr, "Skipping chunk of type \"%s\", length %u\n", name, *len);
        // Chunks are padded to an even length, so a length of 5 skips 6 bytes.
        if (!skip_bytes(in, int64_t(*len) + (*len & 1))) {
            std::fprintf(stderr, "Warning: Unexpected EOF reading WAV header\n");
            return false;
        }
    }
}

// The 80-bit IEEE extended number of an AIFF sample rate.
double read_ieee_extended(const unsigned char* b) {
    const int sign = b[0] & 0x80 ? -1 : 1;
    const int exponent = int((b[0] & 0x7F) << 8 | b[1]);
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i) mantissa = mantissa << 8 | b[2 + i];
    if (exponent == 0 && mantissa == 0) return 0;
    if (exponent == 0x7FFF) return 0;  // infinity or not a number: no rate
    // The mantissa has 64 bits with its leading one stored, hence the extra 63 beside the bias of
    // 16383. For 44100 the exponent is 16398 and the mantissa 44100 times 2 to the 48th; the shift
    // is 16398 - 16383 - 63 = -48, which gives 44100 back.
    return sign * std::ldexp(double(mantissa), exponent - 16383 - 63);
}

// Finds an AIFF chunk anywhere after the form header: at the end of the
// file the search starts once more from byte 12.
bool find_aiff_chunk(FILE* in, const char* type, uint32_t* len) {
    unsigned char buf[8];
    // Limits the search to one restart. A type that is absent would otherwise loop for ever; a
    // stream that cannot seek back gives up at the first end.
    bool restarted = false;
    for (;;) {
        if (std::fread(buf, 1, 8, in) < 8) {
            if (restarted || std::fseek(in, 12, SEEK_SET) != 0) {
                std::fprintf(stderr, "Warning: Unexpected EOF in AIFF chunk\n");
                return false;
            }
            restarted = true;
            continue;
        }
        *len = read_be32(buf + 4);
        if (std::memcmp(buf, type, 4) == 0) return true;
        const int64_t skip = int64_t(*len) + (*len & 1);
        if (!skip_bytes(in, skip)) {
            if (restarted || std::fseek(in, 12, SEEK_SET) != 0) {
                std::fprintf(stderr, "Warning: Unexpected EOF in AIFF chunk\n");
                return false;
            }
            restarted = true;
        }
    }
}

// Run by each opener before a reader is created, so the frame size computed from the channel count
// is neither zero nor unreasonably large.
bool plausible_layout(int channels, long rate) {
    if (channels <= 0 || channels > kMostChannels) {
        std::fprintf(stderr, "ERROR: Unsupported channel count %d.\nMust be 1 to %d channels.\n", channels,
                     kMostChannels);
        return false;
    }
    if (rate <= 0 || rate > 768000) {
        std::fprintf(stderr, "ERROR: Unsupported sample rate %ld.\n", rate);
        return false;
    }
    return true;
}

// The caller owns the result and passes it on through readdata. The channel order starts as the
// identity, which stays in force for channel counts the permutation tables do not cover.
wavfile* new_reader(FILE* in, int channels, int samplesize) {
    auto* wav = new wavfile;
    wav->f = in;
    wav->channels = channels;
    wav->samplesize = samplesize;
    wav->channel_permute.resize(size_t(channels));
    for (int i = 0; i < channels; ++i) wav->channel_permute[size_t(i)] = i;
    return wav;
}


}  // namespace

int wav_id(const unsigned char* buf, int len) {
    if (len < 12) return 0;
    // The four bytes between the two tags hold a size and are not looked at.
    return std::memcmp(buf, "RIFF", 4) == 0 && std::memcmp(buf + 8, "WAVE", 4) == 0;
}

int aiff_id(const unsigned char* buf, int len) {
    if (len < 12) return 0;
    // Both forms are accepted here; aiff_open looks at byte 11 again to tell them apart.
    return std::memcmp(buf, "FORM", 4) == 0 && std::memcmp(buf + 8, "AIF", 3) == 0 && (buf[11] == 'C' || buf[11] == 'F');
}

namespace {
int never_id(const unsigned char*, int) { return 0; }

input_format formats[] = {
    {wav_id, 12, wav_open, wav_close, "wav", "WAV file reader"},
    {aiff_id, 12, aiff_open, wav_close, "aiff", "AIFF/AIFC file reader"},
    {never_id, 4, flac_open, flac_close, "flac", "FLAC file reader"},
    {never_id, 33, flac_open, flac_close, "ogg", "Ogg FLAC file reader"},
};
// Kept out of the table because raw data has no signature to recognise. Its id_func is null, so a
// caller picks it through raw_format and calls open_func directly.
input_format raw_entry = {nullptr, 0, raw_open, wav_close, "raw", "RAW file reader"};
}  // namespace

input_format* raw_format() { return &raw_entry; }

// Bytes read for one entry are kept and topped up only when a later one needs more, so no seeking
// back is needed and pipes work too. An opener finds the stream just behind the bytes read, which
// is 12 for WAV and AIFF. After a null result the stream is not rewound.
input_format* open_audio_file(FILE* in, oe_enc_opt* opt) {
    unsigned char buf[36];
    int buf_filled = 0;
    for (auto& format : formats) {
        if (format.id_data_len > int(sizeof buf)) continue;
        if (format.id_data_len > buf_filled) {
            const size_t got = std::fread(buf + buf_filled, 1, size_t(format.id_data_len - buf_filled), in);
            buf_filled += int(got);
        }
        if (buf_filled < format.id_data_len) continue;
        if (format.id_func(buf, buf_filled) && format.open_func(in, opt, buf, buf_filled)) return &format;
    }
    return nullptr;
}

int flac_open(FILE*, oe_enc_opt*, const unsigned char*, int) { return 0; }
void flac_close(void*) {}

// Expects the stream right behind the 12-byte RIFF header. The description is written only after
// the last check, so an answer of 0 leaves opt as it was.
int wav_open(FILE* in, oe_enc_opt* opt, const unsigned char*, int) {
    uint32_t len = 0;
    if (!find_wav_chunk(in, "fmt ", &len)) return 0;
    if (len < 16) {
        std::fprintf(stderr, "Warning: Unrecognised format chunk in WAV header\n");
        return 0;
    }
    if (len != 16 && len != 18 && len != 40)
        std::fprintf(stderr, "Warning: INVALID format chunk in wav header.\n Trying to read anyway (may not work)...\n");
    unsigned char buf[40] = {};
    // Only the first 40 bytes are decoded. A length of 41 reads 40 and then skips 2, the remaining
    // byte and the pad; a shorter chunk leaves the rest of buf zero.
    const size_t want = len > 40 ? 40 : len;
    if (std::fread(buf, 1, want, in) < want) {
        std::fprintf(stderr, "Warning: Unexpected EOF reading WAV header\n");
        return 0;
    }
    // Whatever the chunk holds beyond 40 bytes, and its pad byte.
    if (!skip_bytes(in, int64_t(len) - int64_t(want) + (len & 1))) {
        std::fprintf(stderr, "Warning: Unexpected EOF reading WAV header\n");
        return 0;
    }
    unsigned format = read_le16(buf);
    const int channels = int(read_le16(buf + 2));
    const long samplerate = long(read_le32(buf + 4));
    const unsigned align = read_le16(buf + 12);
    const int samplesize = int(read_le16(buf + 14));
    int validbits = samplesize;
    // The extensible form keeps its real format code at byte 24, so the full 40 bytes are required
    // before going on.
    if (format == 0xFFFE) {
        if (len < 40) {
            std::fprintf(stderr, "ERROR: Extended WAV format header invalid (too small)\n");
            return 0;
        }
        validbits = int(read_le16(buf + 18));
        // Zero or an impossible count falls back to the container size. A 24-bit container with 20
        // valid bits reports 20 in opt but is still read as 24.
        if (validbits == 0 || validbits > samplesize) validbits = samplesize;
        const uint32_t mask = read_le32(buf + 20);
        // The mask only selects a message. The channel order is set further down from the channel
        // count alone.
        switch (mask) {
        case 0: case 1: case 3: case 51: case 55: case 63: case 1807: case 1599:
            break;
        case 1539:
            std::fprintf(stderr, "WARNING: WAV file uses side surround instead of rear for quadraphonic;\n"
                                 "remapping side speakers to rear in encoding.\n");
            break;
        case 1551:
            std::fprintf(stderr, "WARNING: WAV file uses side surround instead of rear for 5.1;\n"
                                 "remapping side speakers to rear in encoding.\n");
            break;
        case 319:
            std::fprintf(stderr, "WARNING: WAV file uses rear surround instead of side for 6.1;\n"
                                 "remapping rear speakers to side in encoding.\n");
            break;
        case 255:
            std::fprintf(stderr, "WARNING: WAV file is a 7.1 'Widescreen' channel mapping;\n"
                                 "remapping speakers to Vorbis 7.1 format.\n");
            break;
        default:
            std::fprintf(stderr, "WARNING: Unknown WAV surround channel mask: %u\n"
                                 "Blindly mapping speakers using default SMPTE/ITU ordering.\n", mask);
            break;
        }
        format = read_le16(buf + 24);
    }
    // Leaves the stream at the first sample byte, where the read function has to start.
    if (!find_wav_chunk(in, "data", &len)) return 0;

    int bytespersample = 0;
    audio_read_func read = nullptr;
    if (format == 1) {
        bytespersample = samplesize / 8;
        read = wav_read;
    } else if (format == 3) {
        // A 32-bit float carries 24 significant bits, and that is the depth reported; the samples
        // themselves take 4 bytes.
        validbits = 24;
        bytespersample = 4;
        read = wav_ieee_read;
    } else {
        std::fprintf(stderr, "ERROR: Unsupported WAV file type.\nMust be standard PCM or type 3 floating point PCM.\n");
        return 0;
    }
    if (!plausible_layout(channels, samplerate)) return 0;
    // Only a warning, because the frame size is computed from channels and sample size instead:
    // 16-bit stereo gives 4 bytes whatever the header claims.
    if (align != unsigned(channels * bytespersample))
        std::fprintf(stderr, "Warning: WAV 'block alignment' value is incorrect, ignoring.\n"
                             "The software that created this file is incorrect.\n");
    // The first comparison refuses sizes that are not whole bytes: 20 bits gives 2 bytes, and 16
    // does not equal 20.
    const bool sizeOk = samplesize == bytespersample * 8 &&
                        (format == 3 ? samplesize == 32 : (samplesize == 8 || samplesize == 16 || samplesize == 24));
    if (!sizeOk) {
        std::fprintf(stderr, "ERROR: Unsupported WAV sample size.\n"
                             "Must be 8, 16, or 24 bit PCM or 32 bit floating point PCM.\n");
        return 0;
    }
    opt->rate = samplerate;
    opt->channels = channels;
    opt->samplesize = validbits;
    auto* wav = new_reader(in, channels, samplesize);
    // WAV stores 8-bit samples unsigned around 128, unlike its wider, signed ones.
    wav->unsigned8bit = samplesize == 8;
    wav->bigendian = 0;
    const int64_t frameBytes = int64_t(channels) * bytespersample;
    // A length is believed only when it exceeds four frames and stays below 0x7FFF0000. For 16-bit
    // stereo, 400 bytes mean 100 frames, while 16 bytes or fewer are measured from the file
    // instead. The 0x7FFFFFFF that write_wav_header puts in is also above the limit and so gets
    // measured.
    if (len > uint64_t(frameBytes) * 4 && len < (1U << 31) - 65536 && !opt->ignorelength) {
        wav->totalsamples = int64_t(len) / frameBytes;
    } else if (!opt->ignorelength && seekable(in)) {
        const long pos = std::ftell(in);
        std::fseek(in, 0, SEEK_END);
        const long end = std::ftell(in);
        wav->totalsamples = end > pos ? (end - pos) / frameBytes : 0;
        // Goes back to the first sample, since measuring moved the stream to its end.
        std::fseek(in, pos, SEEK_SET);
    } else {
        wav->totalsamples = 0;
    }
    opt->total_samples_per_channel = wav->totalsamples;
    // Above eight channels the identity order from new_reader stays.
    if (channels <= 8)
        for (int i = 0; i < channels; ++i) wav->channel_permute[size_t(i)] = wav_permute_matrix[channels - 1][i];
    opt->read_samples = read;
    opt->readdata = wav;
    return 1;
}

// Expects the stream right behind the 12-byte form header, which buf still holds. As in wav_open,
// opt is changed only once nothing can fail any more.
int aiff_open(FILE* in, oe_enc_opt* opt, const unsigned char* buf, int) {
    const bool aifc = buf[11] == 'C';
    uint32_t len = 0;
    if (!find_aiff_chunk(in, "COMM", &len)) {
        std::fprintf(stderr, "Warning: No common chunk found in AIFF file\n");
        return 0;
    }
    if (len < 18) {
        std::fprintf(stderr, "Warning: Truncated common chunk in AIFF header\n");
        return 0;
    }
    unsigned char comm[22] = {};
    // Channels take 2 bytes, the frame count 4, the sample size 2 and the rate 10, together 18.
    // AIFC adds a four-byte compression code.
    const size_t want = aifc ? 22 : 18;
    if (aifc && len < 22) {
        std::fprintf(stderr, "Warning: AIFF-C header truncated.\n");
        return 0;
    }
    if (std::fread(comm, 1, want, in) < want) {
        std::fprintf(stderr, "Warning: Unexpected EOF reading AIFF header\n");
        return 0;
    }
    const int channels = int(read_be16(comm));
    const uint32_t frames = read_be32(comm + 2);
    const int samplesize = int(read_be16(comm + 6));
    const double rate = read_ieee_extended(comm + 8);
    int bigendian = 1;
    // Both accepted codes hold plain PCM and differ only in byte order: NONE is big endian, sowt
    // little endian.
    if (aifc) {
        if (std::memcmp(comm + 18, "NONE", 4) == 0) bigendian = 1;
        else if (std::memcmp(comm + 18, "sowt", 4) == 0) bigendian = 0;
        else {
            std::fprintf(stderr, "Warning: Can't handle compressed AIFF-C (%c%c%c%c)\n", comm[18], comm[19], comm[20],
                         comm[21]);
            return 0;
        }
    }
    if (!find_aiff_chunk(in, "SSND", &len)) {
        std::fprintf(stderr, "Warning: No SSND chunk found in AIFF file\n");
        return 0;
    }
    // The chunk opens with two four-byte numbers, the offset and the block size, so 7 bytes or
    // fewer cannot hold them.
    if (len <= 7) {
        std::fprintf(stderr, "Warning: Corrupted SSND chunk in AIFF header\n");
        return 0;
    }
    unsigned char ssnd[8];
    if (std::fread(ssnd, 1, 8, in) < 8) {
        std::fprintf(stderr, "Warning: Unexpected EOF reading AIFF header\n");
        return 0;
    }
    const uint32_t offset = read_be32(ssnd);
    const uint32_t blocksize = read_be32(ssnd + 4);
    if (blocksize != 0 || (samplesize != 8 && samplesize != 16)) {
        std::fprintf(stderr, "ERROR: Unsupported AIFF/AIFC file.\nMust be 8 or 16 bit PCM.\n");
        return 0;
    }
    // The range is tested as a double first, because converting one that does not fit a long is
    // undefined; the cast runs only when the test passes. A rate read as 0 is refused here too.
    if (!(rate >= 1 && rate <= 768000) || !plausible_layout(channels, long(rate))) {
        if (!(rate >= 1 && rate <= 768000)) std::fprintf(stderr, "ERROR: Unsupported sample rate.\n");
        return 0;
    }
    // The first sample may lie offset bytes behind these two numbers.
    if (!skip_bytes(in, offset)) {
        std::fprintf(stderr, "Warning: Unexpected EOF reading AIFF header\n");
        return 0;
    }
    opt->rate = long(rate);
    opt->channels = channels;
    opt->samplesize = samplesize;
    opt->total_samples_per_channel = frames;
    auto* aiff = new_reader(in, channels, samplesize);
    aiff->totalsamples = frames;
    aiff->bigendian = bigendian;
    // AIFF stores 8-bit samples signed.
    aiff->unsigned8bit = 0;
    if (channels > 3)
        std::fprintf(stderr, "WARNING: AIFF[-C] files with more than three channels use\n"
                             "speaker locations incompatible with Vorbis surround definitions.\n"
                             "Not performing channel location mapping.\n");
    if (channels <= 6)
        for (int i = 0; i < channels; ++i) aiff->channel_permute[size_t(i)] = aiff_permute_matrix[channels - 1][i];
    opt->read_samples = wav_read;
    opt->readdata = aiff;
    return 1;
}

// With no header to parse, the caller must have set channels, rate, samplesize and endianness in
// opt. An unsupported sample size shows up later, when wav_read answers 0 frames.
int raw_open(FILE* in, oe_enc_opt* opt, const unsigned char*, int) {
    if (!plausible_layout(opt->channels, opt->rate)) return 0;
    auto* wav = new_reader(in, opt->channels, opt->samplesize);
    wav->bigendian = opt->endianness;
    wav->unsigned8bit = opt->samplesize == 8;
    wav->totalsamples = 0;
    opt->total_samples_per_channel = 0;
    opt->read_samples = wav_read;
    opt->readdata = wav;
    return 1;
}

// Frees the state only; the FILE stays open and remains the caller's.
void wav_close(void* readdata) { delete static_cast<wavfile*>(readdata); }

namespace {

// Reads up to `samples` frames of raw bytes; answers the frames read.
long read_frames(wavfile* wav, int samples, int sampleByteCount) {
    if (samples <= 0) return 0;
    int64_t wanted = samples;
    // Stops at the known count, so chunks behind the samples are not read as sound. With 1000
    // frames in all and 960 already read, a request for 960 gets 40.
    if (wav->totalsamples > 0) {
        const int64_t left = wav->totalsamples - wav->samplesread;
        if (left <= 0) return 0;
        if (wanted > left) wanted = left;
    }
    const size_t frameBytes = size_t(wav->channels) * size_t(sampleByteCount);
    wav->buffer.resize(size_t(wanted) * frameBytes);
    const size_t got = std::fread(wav->buffer.data(), 1, wav->buffer.size(), wav->f);
    // An incomplete frame at the end is dropped: 10 bytes of 4-byte frames give 2 frames.
    const long frames = long(got / frameBytes);
    wav->samplesread += frames;
    return frames;
}

}  // namespace

long wav_read(void* readdata, float* buffer, int samples) {
    auto* wav = static_cast<wavfile*>(readdata);
    const int sampbyte = wav->samplesize / 8;
    // Must come before read_frames: a size below 8 bits makes sampbyte zero, and the frame size
    // would then be a zero divisor.
    if (wav->samplesize != 8 && wav->samplesize != 16 && wav->samplesize != 24) {
        std::fprintf(stderr, "Internal error: attempt to read unsupported bitdepth %d\n", wav->samplesize);
        return 0;
    }
    if (wav->samplesize == 24 && wav->bigendian) {
        std::fprintf(stderr, "Big endian 24 bit PCM data is not currently supported, aborting.\n");
        return 0;
    }
    const long frames = read_frames(wav, samples, sampbyte);
    const int channels = wav->channels;
    // Taken after read_frames, whose resize can move the buffer.
    const unsigned char* buf = wav->buffer.data();
    for (long i = 0; i < frames; ++i) {
        for (int j = 0; j < channels; ++j) {
            const unsigned char* s = buf + (size_t(i) * size_t(channels) + size_t(wav->channel_permute[size_t(j)])) *
                                               size_t(sampbyte);
            float value = 0;
            switch (wav->samplesize) {
            case 8:
                // Unsigned 0, 128 and 255 become -1, 0 and about 0.992; signed bytes are only
                // divided.
                value = wav->unsigned8bit ? (int(s[0]) - 128) / 128.0f : int8_t(s[0]) / 128.0f;
                break;
            case 16:
                // The cast to int16_t restores the sign: 0x8000 becomes -32768 and so -1.0.
                value = int16_t(wav->bigendian ? read_be16(s) : read_le16(s)) / 32768.0f;
                break;
            case 24: {
                // The three bytes go into the top of the word and are shifted back down, which
                // extends the sign: FF FF FF becomes 0xFFFFFF00 and then -1.
                int32_t v = int32_t(uint32_t(s[0]) << 8 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 24) >> 8;
                value = float(v) / 8388608.0f;
                break;
            }
            }
            buffer[size_t(i) * size_t(channels) + size_t(j)] = value;
        }
    }
    return frames;
}

// Passes the file's floats on as they are, without scaling or clipping, so values beyond 1 are
// possible.
long wav_ieee_read(void* readdata, float* buffer, int samples) {
    auto* wav = static_cast<wavfile*>(readdata);
    const long frames = read_frames(wav, samples, 4);
    const int channels = wav->channels;
    for (long i = 0; i < frames; ++i)
        for (int j = 0; j < channels; ++j) {
            float value;
            // Copied bytewise, since the byte buffer may not be read through a float pointer.
            std::memcpy(&value, wav->buffer.data() + (size_t(i) * size_t(channels) +
                                                      size_t(wav->channel_permute[size_t(j)])) * 4, 4);
            buffer[size_t(i) * size_t(channels) + size_t(j)] = value;
        }
    return frames;
}

// ---- downmix ----

namespace {

struct downmix {
    audio_read_func real_reader = nullptr;
    void* real_readdata = nullptr;
    std::vector<float> bufs;
    // One row for each input channel, one weight in it for each output channel.
    std::vector<float> matrix;
    int in_channels = 0;
    int out_channels = 0;
};

// Indexed by input channel count minus 2, then input channel, then left or right. The channels
// stand in the order the readers deliver after permuting, so with three channels the middle row is
// the centre, spread equally over both sides.
const float stupid_matrix[7][8][2] = {
    {{1, 0}, {0, 1}},
    {{1, 0}, {0.7071f, 0.7071f}, {0, 1}},
    {{1, 0}, {0, 1}, {0.866f, 0.5f}, {0.5f, 0.866f}},
    {{1, 0}, {0.7071f, 0.7071f}, {0, 1}, {0.866f, 0.5f}, {0.5f, 0.866f}},
    {{1, 0}, {0.7071f, 0.7071f}, {0, 1}, {0.866f, 0.5f}, {0.5f, 0.866f}, {0.7071f, 0.7071f}},
    {{1, 0}, {0.7071f, 0.7071f}, {0, 1}, {0.866f, 0.5f}, {0.5f, 0.866f}, {0.6123f, 0.6123f}, {0.7071f, 0.7071f}},
    {{1, 0}, {0.7071f, 0.7071f}, {0, 1}, {0.866f, 0.5f}, {0.5f, 0.866f}, {0.866f, 0.5f}, {0.5f, 0.866f},
     {0.7071f, 0.7071f}},
};

constexpr int kDownmixFrames = 4096;

}  // namespace

// Answers the new channel count, or 0 with opt untouched. Wrappers copy opt->channels at setup, so
// those stacked on top of this one work with the reduced count.
int setup_downmix(oe_enc_opt* opt, int out_channels) {
    const int c = opt->channels;
    // Past this test there are at least 2 input channels, so c - 2 below cannot go negative.
    if (out_channels >= c || out_channels > 2 || c <= 0 || out_channels <= 0) {
        std::fprintf(stderr, "Downmix must actually downmix and only knows mono/stereo out.\n");
        return 0;
    }
    if (out_channels == 2 && c >= 9) {
        std::fprintf(stderr, "Downmix only knows how to mix >8ch to mono.\n");
        return 0;
    }
    auto* d = new downmix;
    d->bufs.assign(size_t(c) * kDownmixFrames, 0.0f);
    d->matrix.assign(size_t(c) * size_t(out_channels), 0.0f);
    d->in_channels = c;
    d->out_channels = out_channels;
    float sum = 0;
    for (int k = 0; k < c; ++k)
        for (int j = 0; j < out_channels; ++j) {
            float weight;
            // No table row exists beyond eight channels, so they are averaged evenly into mono.
            if (c > 8) weight = 1.0f / float(c);
            else if (out_channels == 2) weight = stupid_matrix[c - 2][k][j];
            else weight = stupid_matrix[c - 2][k][0] + stupid_matrix[c - 2][k][1];
            d->matrix[size_t(k) * size_t(out_channels) + size_t(j)] = weight;
            sum += weight;
        }
    // Scales the weights so that those of one output add up to about 1 and a full-scale input does
    // not overflow. Stereo to mono turns 1 and 1 into 0.5 each; three channels to stereo sum to
    // 3.4142, so the left weight of 1 becomes about 0.586.
    for (float& weight : d->matrix) weight = weight / sum * float(out_channels);
    d->real_reader = opt->read_samples;
    d->real_readdata = opt->readdata;
    opt->read_samples = read_downmix;
    opt->readdata = d;
    opt->channels = out_channels;
    return out_channels;
}

long read_downmix(void* data, float* buffer, int samples) {
    auto* d = static_cast<downmix*>(data);
    // bufs holds 4096 input frames, so a larger request is cut and answered short. A caller that
    // takes a short answer for the end must not ask for more.
    if (samples > kDownmixFrames) samples = kDownmixFrames;
    const long in_samples = d->real_reader(d->real_readdata, d->bufs.data(), samples);
    for (long i = 0; i < in_samples; ++i)
        for (int j = 0; j < d->out_channels; ++j) {
            float sum = 0;
            for (int k = 0; k < d->in_channels; ++k)
                sum += d->bufs[size_t(i) * size_t(d->in_channels) + size_t(k)] *
                       d->matrix[size_t(k) * size_t(d->out_channels) + size_t(j)];
            buffer[size_t(i) * size_t(d->out_channels) + size_t(j)] = sum;
        }
    return in_samples;
}

void clear_downmix(oe_enc_opt* opt) {
    auto* d = static_cast<downmix*>(opt->readdata);
    opt->read_samples = d->real_reader;
    opt->readdata = d->real_readdata;
    // Gives back the input channel count as well, which setup_downmix had replaced.
    opt->channels = d->in_channels;
    delete d;
}

// ---- padder ----

namespace {

// Lengthens the stream by extra frames once the reader below runs short.
struct padder {
    audio_read_func real_reader = nullptr;
    void* real_readdata = nullptr;
    int64_t* original_samples = nullptr;
    int channels = 0;
    // Counts frames, not floats, already copied from lpc_out.
    int lpc_ptr = -1;  // -1: no short read yet
    const int64_t* extra_source = nullptr;  // the description's extra output, set by the encoder later
    int64_t extra_samples = 0;
    std::vector<float> lpc_out;
};

constexpr int kLpcOrder = 32;
constexpr int kLpcInput = 64;

}  // namespace

// Keeps a pointer into opt, so opt must stay at its address until clear_padder. original_samples
// may be null; otherwise it must live equally long.
void setup_padder(oe_enc_opt* opt, int64_t* original_samples) {
    auto* d = new padder;
    d->real_reader = opt->read_samples;
    d->real_readdata = opt->readdata;
    d->original_samples = original_samples;
    d->channels = opt->channels;
    d->extra_source = &opt->extraout;
    opt->read_samples = read_padder;
    opt->readdata = d;
}

void clear_padder(oe_enc_opt* opt) {
    auto* d = static_cast<padder*>(opt->readdata);
    opt->read_samples = d->real_reader;
    opt->readdata = d->real_readdata;
    delete d;
}

long read_padder(void* data, float* buffer, int samples) {
    auto* d = static_cast<padder*>(data);
    long in_samples = d->real_reader(d->real_readdata, buffer, samples);
    // Counts real frames only, before padding is added to in_samples.
    if (d->original_samples) *d->original_samples += in_samples;
    if (in_samples < samples) {
        if (d->lpc_ptr < 0) {
            // Read at the first short read rather than at setup, because the value arrives in
            // between. Zero or less means no padding.
            d->extra_samples = *d->extra_source > 0 ? *d->extra_source : 0;
            d->lpc_out.assign(size_t(d->extra_samples) * size_t(d->channels), 0.0f);
            // Prediction needs more than 64 frames in the last block, which also leaves room for
            // the 32 it starts from. After a shorter block the zeros assigned above remain and the
            // tail is silence.
            if (in_samples > kLpcInput && d->extra_samples > 0) {
                std::vector<float> lpc(kLpcOrder);
                // Channels are interleaved, so each one is analysed and continued separately, with
                // the channel count as stride.
                for (int i = 0; i < d->channels; ++i) {
                    vorbis_lpc_from_data(buffer + i, lpc.data(), int(in_samples), kLpcOrder, d->channels);
                    vorbis_lpc_predict(lpc.data(), buffer + i + (in_samples - kLpcOrder) * d->channels, kLpcOrder,
                                       d->lpc_out.data() + i, long(d->extra_samples), d->channels);
                }
            }
            d->lpc_ptr = 0;
        }
        // The tail may span several calls. With requests of 960, a last block of 700 and 312 extra
        // frames, this call adds 260 and answers 960; the next adds the remaining 52, and then 0
        // follows.
        const int64_t extra = std::min<int64_t>(int64_t(samples) - in_samples, d->extra_samples);
        if (extra > 0) {
            std::memcpy(buffer + in_samples * d->channels, d->lpc_out.data() + size_t(d->lpc_ptr) * size_t(d->channels),
                        size_t(extra) * size_t(d->channels) * sizeof(float));
            d->lpc_ptr += int(extra);
            d->extra_samples -= extra;
            in_samples += long(extra);
        }
    }
    return in_samples;
}

// ---- scaler ----

namespace {
struct scaler {
    audio_read_func real_reader = nullptr;
    void* real_readdata = nullptr;
    float scale_factor = 1;
    int channels = 0;
};
}  // namespace

// Copies the channel count at setup, so a downmix must already be in place if it is to sit below
// this one.
void setup_scaler(oe_enc_opt* opt, float scale) {
    auto* d = new scaler;
    d->real_reader = opt->read_samples;
    d->real_readdata = opt->readdata;
    d->scale_factor = scale;
    d->channels = opt->channels;
    opt->read_samples = read_scaler;
    opt->readdata = d;
}

long read_scaler(void* data, float* buffer, int samples) {
    auto* d = static_cast<scaler*>(data);
    const long in_samples = d->real_reader(d->real_readdata, buffer, samples);
    // in_samples counts frames, so the loop covers frames times channels floats, scaled in place
    // in the caller's buffer.
    for (long i = 0; i < in_samples * d->channels; ++i) buffer[i] *= d->scale_factor;
    return in_samples;
}

void clear_scaler(oe_enc_opt* opt) {
    auto* d = static_cast<scaler*>(opt->readdata);
    opt->read_samples = d->real_reader;
    opt->readdata = d->real_readdata;
    delete d;
}

// ---- linear prediction ----

float vorbis_lpc_from_data(const float* data, float* lpci, int n, int m, int stride) {
    std::vector<double> aut(size_t(m) + 1), lpc(size_t(m), 0.0);
    // aut[j] sums the products of samples j frames apart. A lag of n or more stays zero, because
    // the inner loop does not run.
    for (int j = m; j >= 0; --j) {
        double d = 0;
        for (int i = j; i < n; ++i) d += double(data[i * stride]) * double(data[(i - j) * stride]);
        aut[size_t(j)] = d;
    }
    double error = aut[0] * (1.0 + 1e-10);
    // For silence aut[0] is 0, so the error of 0 is below the epsilon of 1e-10 and all
    // coefficients stay zero, which predicts silence. The same test ends the recursion before it
    // divides by a vanishing error.
    const double epsilon = 1e-9 * aut[0] + 1e-10;
    for (int i = 0; i < m; ++i) {
        if (error < epsilon) {
            for (int k = i; k < m; ++k) lpc[size_t(k)] = 0;
            break;
        }
        // Levinson-Durbin recursion: each round derives one new coefficient from the error left so
        // far and then corrects the earlier ones.
        double r = -aut[size_t(i) + 1];
        for (int j = 0; j < i; ++j) r -= lpc[size_t(j)] * aut[size_t(i - j)];
        r /= error;
        lpc[size_t(i)] = r;
        int j = 0;
        for (; j < i / 2; ++j) {
            // The coefficients are corrected in mirrored pairs, and each needs the other's old
            // value, hence the copy.
            const double tmp = lpc[size_t(j)];
            lpc[size_t(j)] += r * lpc[size_t(i - 1 - j)];
            lpc[size_t(i - 1 - j)] += r * tmp;
        }
        // With an odd i the middle coefficient is its own mirror: for i = 3 the loop pairs 0 with
        // 2, and 1 is left for this line.
        if (i & 1) lpc[size_t(j)] += lpc[size_t(j)] * r;
        error *= 1.0 - r * r;
    }
    // Fades the coefficients by 0.99, 0.9801 and so on, down to about 0.72 for the 32nd, so that a
    // long prediction dies away instead of ringing on.
    double g = 0.99;
    double damp = g;
    for (int j = 0; j < m; ++j) {
        lpc[size_t(j)] *= damp;
        damp *= g;
    }
    for (int j = 0; j < m; ++j) lpci[j] = float(lpc[size_t(j)]);
    return float(error);
}

// Continues a signal by n frames from its last m. prime must point at the oldest of those m
// frames, since the newest has to stand directly before the first predicted one; a null prime
// starts from silence.
void vorbis_lpc_predict(const float* coeff, const float* prime, int m, float* data, long n, int stride) {
    std::vector<float> work(size_t(m) + size_t(n), 0.0f);
    if (prime)
        for (int i = 0; i < m; ++i) work[size_t(i)] = prime[i * stride];
    for (long i = 0; i < n; ++i) {
        float y = 0;
        // Subtracted because vorbis_lpc_from_data yields negated weights, and coeff[0] belongs to
        // the newest sample. With a single coefficient of -0.9 and a last sample of 0.5, the next
        // is 0.45.
        for (int j = 0; j < m; ++j) y -= work[size_t(i) + size_t(j)] * coeff[m - 1 - j];
        // Predicted samples go back into work, so later ones build on them.
        work[size_t(i) + size_t(m)] = y;
        data[i * stride] = y;
    }
}

// ---- WAV output ----

namespace {
void put_le16(unsigned char* b, unsigned v) {
    b[0] = v & 0xFF;
    b[1] = (v >> 8) & 0xFF;
}
void put_le32(unsigned char* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = (v >> (8 * i)) & 0xFF;
}
}  // namespace

// Writes a header for 16-bit PCM and answers the format chunk's size, 16 or 40, or -1 when the
// write falls short. The header itself takes 44 or 68 bytes.
int write_wav_header(FILE* file, int rate, int mapping_family, int channels) {
    const bool extensible = mapping_family == 1 && channels >= 3 && channels <= 8;
    const int format_size = extensible ? 40 : 16;
    unsigned char header[68] = {};
    unsigned char* p = header;
    std::memcpy(p, "RIFF", 4);
    // Stands in for a length, here and in the data chunk; this function does not know how many
    // samples will follow.
    put_le32(p + 4, 0x7FFFFFFF);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    put_le32(p + 16, uint32_t(format_size));
    p += 20;
    put_le16(p, extensible ? 0xFFFE : 1);
    put_le16(p + 2, unsigned(channels));
    put_le32(p + 4, uint32_t(rate));
    // Bytes per second at 2 bytes a sample: 48000 stereo gives 192000, with a block of 4 bytes in
    // the next field.
    put_le32(p + 8, uint32_t(2 * channels * rate));
    put_le16(p + 12, unsigned(2 * channels));
    put_le16(p + 14, 16);
    p += 16;
    if (extensible) {
        static const uint32_t masks[8] = {1, 3, 7, 51, 55, 63, 1807, 1599};
        static const unsigned char pcm_guid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        // The extension counts 22 bytes behind this field: 2 for the valid bits, 4 for the mask
        // and 16 for the format id.
        put_le16(p, 22);
        put_le16(p + 2, 16);
        put_le32(p + 4, masks[channels - 1]);
        std::memcpy(p + 8, pcm_guid, 16);
        p += 24;
    }
    std::memcpy(p, "data", 4);
    put_le32(p + 4, 0x7FFFFFFF);
    p += 8;
    const size_t size = size_t(p - header);
    return std::fwrite(header, 1, size, file) == size ? format_size : -1;
}

// Rearranges the map for WAV channel order in place. stream_map must hold at least channels
// entries; other mapping families and counts outside 1 to 8 leave it unchanged.
void adjust_wav_mapping(int mapping_family, int channels, unsigned char* stream_map) {
    if (mapping_family != 1 || channels > 8 || channels < 1) return;
    unsigned char new_map[8];
    // Writes through the table instead of reading through it, which inverts the order the reader
    // uses. Six entries 0 1 2 3 4 5 become 0 2 1 5 3 4. The separate array keeps entries from
    // being overwritten before they are read.
    for (int i = 0; i < channels; ++i) new_map[wav_permute_matrix[channels - 1][i]] = stream_map[i];
    std::memcpy(stream_map, new_map, size_t(channels));
}

}  // namespace lumoro::opusenc
