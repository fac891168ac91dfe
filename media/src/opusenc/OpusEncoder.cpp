/*
 * Runs one opusenc command line from options to a finished Ogg Opus file. Options are gathered
 * first, then the input is opened and wrapped in reader stages: optional downmix, padder, optional
 * resampler. The resampler replaces the read function and its data in the shared oe_enc_opt, so
 * the encode loop reads through the same two fields with or without it. Blocks read are encoded to
 * packets, queued in the Ogg stream and written in pages limited by size and delay. Run holds the
 * resources, and its finish method takes the stages off from the outermost inwards.
 */
#include "media/opusenc/OpusEncoder.h"

#include <getopt.h>
#include <ogg/ogg.h>
#include <opus/opus.h>
#include <opus/opus_multistream.h>
#include <speex/speex_resampler.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "media/opusenc/AudioInput.h"
#include "media/opusenc/OpusComments.h"
#include "media/opusenc/OpusHeader.h"
#include "media/opusenc/PictureTag.h"

namespace lumoro::opusenc {

namespace {

constexpr const char* kEncoderName = "lumoro opusenc";
// Fill target handed to the Ogg page calls: 65025 bytes is the largest body a page can carry, 255
// segments of 255 bytes, so a page is not closed early at libogg's smaller default.
constexpr int kPageFill = 255 * 255;
constexpr int kRestrictedLowDelay = 2051;
constexpr int kAudio = 2049;

void usage() {
    std::printf("Usage: opusenc [options] input_file output_file.opus\n\n");
    std::printf("Encodes input_file into output_file using Opus.\n");
    std::printf("It can read the WAV, AIFF, or raw files.\n\n");
    std::printf("input_file can be:\n  filename.wav      file\n  -                 stdin\n\n");
    std::printf("output_file can be:\n  filename.opus     compressed file\n  -                 stdout\n\n");
    std::printf("General options:\n");
    std::printf(" -h, --help         This help\n");
    std::printf(" -V, --version      Version information\n");
    std::printf(" --quiet            Quiet mode\n\n");
    std::printf("Encoding options:\n");
    std::printf(" --bitrate n.nnn    Target bitrate in kbit/sec (6-256/channel)\n");
    std::printf(" --vbr              Use variable bitrate encoding (default)\n");
    std::printf(" --cvbr             Use constrained variable bitrate encoding\n");
    std::printf(" --hard-cbr         Use hard constant bitrate encoding\n");
    std::printf(" --comp n           Encoding complexity (0-10, default: 10 (slowest))\n");
    std::printf(" --framesize n      Maximum frame size in milliseconds\n");
    std::printf("                      (2.5, 5, 10, 20, 40, 60, default: 20)\n");
    std::printf(" --expect-loss      Percentage packet loss to expect (default: 0)\n");
    std::printf(" --downmix-mono     Downmix to mono\n");
    std::printf(" --downmix-stereo   Downmix to stereo (if >2 channels)\n");
    std::printf(" --no-downmix       Never downmix\n");
    std::printf(" --max-delay n      Maximum container delay in milliseconds\n");
    std::printf("                      (0-1000, default: 1000)\n\n");
    std::printf("Diagnostic options:\n");
    std::printf(" --serial n         Forces a specific stream serial number\n");
    std::printf(" --save-range file  Saves check values for every frame to a file\n");
    std::printf(" --set-ctl-int x=y  Pass the encoder control x with value y (advanced)\n");
    std::printf("                      Preface with s: to direct the ctl to multistream s\n");
    std::printf("                      This may be used multiple times\n\n");
    std::printf("Metadata options:\n");
    std::printf(" --title title      Set the track title comment\n");
    std::printf(" --artist artist    Set the artist comment field\n");
    std::printf(" --album album      Set the album or collection title field\n");
    std::printf(" --genre genre      Set the genre comment field\n");
    std::printf(" --date YYYY-MM-DD  Set the date comment field\n");
    std::printf(" --comment tag=val  Add the given string as an extra comment\n");
    std::printf(" --picture filename|fields\n");
    std::printf("                    Set the album art (this may be used multiple times)\n");
    std::printf("                    Fields: [TYPE]|[MIME-TYPE]|[DESCRIPTION]|[WIDTHxHEIGHTxDEPTH[/COLORS]]|FILENAME\n");
    std::printf("                      TYPE is 0..20 (default 3, front cover); at most one picture of\n");
    std::printf("                      type 1 (32x32 PNG icon) and one of type 2 (icon) per file.\n");
    std::printf("                      MIME-TYPE \"-->\" means FILENAME is a URL, stored and not fetched.\n");
    std::printf(" --padding n        Extra bytes to reserve for metadata (default: 512)\n");
    std::printf(" --discard-comments Don't keep metadata when transcoding\n");
    std::printf(" --discard-pictures Don't keep pictures when transcoding\n\n");
    std::printf("Input options:\n");
    std::printf(" --raw              Interpret input as raw PCM data without headers\n");
    std::printf(" --raw-bits n       Set bits/sample for raw input (default: 16)\n");
    std::printf(" --raw-rate n       Set sampling rate for raw input (default: 48000)\n");
    std::printf(" --raw-chan n       Set number of channels for raw input (default: 2)\n");
    std::printf(" --raw-endianness n 1 for big endian, 0 for little (default: 0)\n");
    std::printf(" --ignorelength     Always ignore the datalength in Wave headers\n");
}

void version() { std::printf("opusenc (%s) using %s\n", kEncoderName, opus_get_version_string()); }

// Returns the bytes written from header and body together. A short write shows as a smaller sum,
// which the caller compares with header_len + body_len.
int oe_write_page(const ogg_page* page, FILE* fp) {
    int written = int(std::fwrite(page->header, 1, size_t(page->header_len), fp));
    written += int(std::fwrite(page->body, 1, size_t(page->body_len), fp));
    return written;
}

// Takes whole hours and minutes off the total and leaves the rest as seconds; the separators
// depend on what is still to come. 3725 gives " 1 hour, 2 minutes, and 5 seconds", 3720 gives " 1
// hour and 2 minutes", and 0 prints nothing.
void print_time(double seconds) {
    const long long hours = (long long)(seconds / 3600);
    seconds -= double(hours) * 3600.;
    const long long minutes = (long long)(seconds / 60);
    seconds -= double(minutes) * 60.;
    if (hours) {
        std::fprintf(stderr, " %lld hour%s%s", hours, hours > 1 ? "s" : "",
                     minutes && !(seconds > 0) ? " and" : minutes || seconds > 0 ? "," : "");
    }
    if (minutes) {
        std::fprintf(stderr, "%s%lld minute%s%s", hours ? " " : " ", minutes, minutes > 1 ? "s" : "",
                     !(seconds > 0) ? "" : hours ? ", and" : " and");
    }
    if (seconds > 0)
        std::fprintf(stderr, " %0.4g second%s", seconds, seconds != 1 ? "s" : "");
}

// Rate conversion to the coding rate (speexdsp), as a reader stage.
struct Resampler {
    // The stage below, saved so that read_resampled can pull from it and clear_resample can put it
    // back.
    audio_read_func real_reader = nullptr;
    void* real_readdata = nullptr;
    SpeexResamplerState* state = nullptr;
    int channels = 0;
    std::vector<float> input;
    size_t input_frames = 0;  // frames waiting in `input`
    // Set once the stage below returns a short block; it is not read again after that.
    bool ended = false;
    bool flushed = false;
};

constexpr int kResampleBlock = 1024;

// Fills buffer with up to samples frames, counted per channel, refilling input whenever it is
// empty. The loop goes on until the request is met or nothing more comes out of the drained
// filter. A result below samples therefore means the end of the sound, which the encode loop
// relies on.
long read_resampled(void* data, float* buffer, int samples) {
    auto* d = static_cast<Resampler*>(data);
    long out_total = 0;
    while (out_total < samples) {
        if (d->input_frames == 0 && !d->ended) {
            // Reading only into an empty buffer lets the new block start at index 0. With 3000
            // frames of input the blocks are 1024, 1024 and 952, and the last, being short, sets
            // ended.
            const long got = d->real_reader(d->real_readdata, d->input.data(), kResampleBlock);
            d->input_frames = size_t(got);
            if (got < kResampleBlock) d->ended = true;
        }
        if (d->input_frames == 0 && d->ended) {
            if (d->flushed) break;
            // Drain what the filter holds back.
            const int latency = speex_resampler_get_input_latency(d->state);
            // The filter delays its output by its latency, so that many frames of silence push the
            // last real samples out. setup_resample sizes input to hold them.
            std::fill(d->input.begin(), d->input.begin() + long(latency) * d->channels, 0.0f);
            d->input_frames = size_t(latency);
            d->flushed = true;
        }
        spx_uint32_t in_len = spx_uint32_t(d->input_frames);
        spx_uint32_t out_len = spx_uint32_t(samples - out_total);
        speex_resampler_process_interleaved_float(d->state, d->input.data(), &in_len,
                                                  buffer + out_total * d->channels, &out_len);
        // Frames the filter did not take move to the front, where its next call starts reading.
        // The ranges can overlap, hence memmove.
        std::memmove(d->input.data(), d->input.data() + size_t(in_len) * size_t(d->channels),
                     (d->input_frames - in_len) * size_t(d->channels) * sizeof(float));
        d->input_frames -= in_len;
        out_total += long(out_len);
        if (in_len == 0 && out_len == 0) break;
    }
    return out_total;
}

// Puts the resampler on top of the current reader and sets opt->rate to the new rate. On failure
// opt is left as it was, so clear_resample must be called only after a true return.
bool setup_resample(oe_enc_opt* opt, int quality, long out_rate) {
    auto* d = new Resampler;
    int error = 0;
    d->state = speex_resampler_init(spx_uint32_t(opt->channels), spx_uint32_t(opt->rate), spx_uint32_t(out_rate),
                                    quality, &error);
    if (!d->state) {
        std::fprintf(stderr, "Error: cannot resample: %s\n", speex_resampler_strerror(error));
        delete d;
        return false;
    }
    // Drops the filter's leading delay from the output so the sound starts in place; the zeros
    // queued at the end in read_resampled make up for it.
    speex_resampler_skip_zeros(d->state);
    d->channels = opt->channels;
    d->input.assign(size_t(std::max(kResampleBlock, speex_resampler_get_input_latency(d->state))) *
                        size_t(opt->channels), 0.0f);
    d->real_reader = opt->read_samples;
    d->real_readdata = opt->readdata;
    opt->read_samples = read_resampled;
    opt->readdata = d;
    opt->rate = out_rate;
    return true;
}

// Undoes setup_resample, except that opt->rate keeps the coding rate. opt->readdata must still be
// the Resampler, so a stage put on later has to be removed first.
void clear_resample(oe_enc_opt* opt) {
    auto* d = static_cast<Resampler*>(opt->readdata);
    opt->read_samples = d->real_reader;
    opt->readdata = d->real_readdata;
    speex_resampler_destroy(d->state);
    delete d;
}

// One --set-ctl-int request, kept until the encoder exists. Target -1 means the whole multistream
// encoder, otherwise the value is the index of one stream.
struct CtlInt {
    int target;
    int request;
    int value;
};

// What one run holds, released in one place however it ends.
struct Run {
    FILE* fin = nullptr;
    FILE* fout = nullptr;
    FILE* frange = nullptr;
    std::string outFile;
    // True once this run has opened a named output file; only then may finish delete outFile.
    bool outIsFile = false;
    input_format* in_format = nullptr;
    oe_enc_opt inopt;
    bool downmixed = false;
    bool padded = false;
    bool resampled = false;
    OpusMSEncoder* st = nullptr;
    bool streamInit = false;
    ogg_stream_state os{};
    std::vector<unsigned char> packet;
    std::vector<float> input;

    // Releases everything; a failed run removes its output file.
    int finish(bool failed) {
        // Call finish once: the pointers are not reset, so a second call would release them again.
        // The result is an exit status, 1 for failure and 0 for success.
        if (st) opus_multistream_encoder_destroy(st);
        if (streamInit) ogg_stream_clear(&os);
        // The stages come off in the reverse of the order they went on, because clear_resample
        // takes whatever readdata points to as its own. Only after that does readdata belong to
        // the input format again, for close_func.
        if (resampled) clear_resample(&inopt);
        if (padded) clear_padder(&inopt);
        if (downmixed) clear_downmix(&inopt);
        if (in_format && inopt.readdata) in_format->close_func(inopt.readdata);
        if (fin && fin != stdin) std::fclose(fin);
        if (fout && fout != stdout) std::fclose(fout);
        if (frange) std::fclose(frange);
        if (failed && outIsFile) std::remove(outFile.c_str());
        return failed ? 1 : 0;
    }
};

// Accepts a decimal integer that uses up the whole text: empty text, trailing characters as in
// 12x, and values beyond 32 bits fail. value is changed only on success.
bool parse_int(const char* text, int& value) {
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    value = int(parsed);
    return true;
}

// Unlike parse_int, this writes value even when it returns false, so callers put their own
// fallback in afterwards. Infinity and NaN are refused.
bool parse_double(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == 0 && std::isfinite(value);
}

// Reads the coding mode from the top bits of a packet's first byte. 0xFC has the top bit set and
// gives MDCT; 0x78 has it clear with both next bits set and gives HYB; 0x08 gives LP.
const char* mode_name(const unsigned char toc) {
    if (toc & 0x80) return "MDCT";
    return (toc & 0x60) == 0x60 ? "HYB" : "LP";
}

const char* bandwidth_name(int bandwidth) {
    switch (bandwidth) {
    case OPUS_BANDWIDTH_NARROWBAND: return "NB";
    case OPUS_BANDWIDTH_MEDIUMBAND: return "MB";
    case OPUS_BANDWIDTH_WIDEBAND: return "WB";
    case OPUS_BANDWIDTH_SUPERWIDEBAND: return "SWB";
    default: return "FB";
    }
}

// One line of the range file: per stream the frame offsets and sizes, the
// mode, bandwidth, stereo flag, samples per frame and the final range.
void write_range_line(FILE* frange, OpusMSEncoder* st, int streams, int frame_size_48k, const unsigned char* packet,
                      int bytes) {
    std::fprintf(frange, "%d, %d, ", frame_size_48k, bytes);
    const unsigned char* data = packet;
    opus_int32 left = bytes;
    for (int s = 0; s < streams; ++s) {
        OpusEncoder* oe = nullptr;
        opus_uint32 range = 0;
        // The final range is the encoder's state after its latest packet, so this has to run
        // before the next encode call.
        if (opus_multistream_encoder_ctl(st, OPUS_MULTISTREAM_GET_ENCODER_STATE(s, &oe)) == OPUS_OK && oe)
            opus_encoder_ctl(oe, OPUS_GET_FINAL_RANGE(&range));
        if (s) std::fprintf(frange, ", ");
        const unsigned char* frames[48];
        opus_int16 sizes[48];
        int payload_offset = 0;
        // Every stream but the last is self-delimited: its length is read
        // here from the packet itself (the library has no public reader).
        const int count = s == streams - 1 ? opus_packet_parse(data, left, nullptr, frames, sizes, &payload_offset)
                                           : -1;
        std::fprintf(frange, "[[%d", int(data - packet) + std::max(0, payload_offset));
        for (int f = 0; f < count; ++f) std::fprintf(frange, ", %d", sizes[f]);
        std::fprintf(frange, "], %s, %s, %c, %d, %u]", left > 0 ? mode_name(data[0]) : "LP",
                     left > 0 ? bandwidth_name(opus_packet_get_bandwidth(data)) : "NB",
                     left > 0 && opus_packet_get_nb_channels(data) == 2 ? 'S' : 'M',
                     left > 0 ? opus_packet_get_samples_per_frame(data, 48000) : 0, unsigned(range));
    }
    std::fprintf(frange, "\n");
}

}  // namespace

int opusEncoder(int argc, char** argv) {
    // A null flag and value 0 make getopt_long return 0 for each long option, so the scan tells
    // them apart by option_index and name. The all-null entry ends the table.
    static const option long_options[] = {
        {"quiet", no_argument, nullptr, 0},       {"bitrate", required_argument, nullptr, 0},
        {"hard-cbr", no_argument, nullptr, 0},    {"vbr", no_argument, nullptr, 0},
        {"cvbr", no_argument, nullptr, 0},        {"comp", required_argument, nullptr, 0},
        {"complexity", required_argument, nullptr, 0}, {"framesize", required_argument, nullptr, 0},
        {"expect-loss", required_argument, nullptr, 0}, {"downmix-mono", no_argument, nullptr, 0},
        {"downmix-stereo", no_argument, nullptr, 0}, {"no-downmix", no_argument, nullptr, 0},
        {"max-delay", required_argument, nullptr, 0}, {"serial", required_argument, nullptr, 0},
        {"save-range", required_argument, nullptr, 0}, {"set-ctl-int", required_argument, nullptr, 0},
        {"help", no_argument, nullptr, 0},        {"raw", no_argument, nullptr, 0},
        {"raw-bits", required_argument, nullptr, 0}, {"raw-rate", required_argument, nullptr, 0},
        {"raw-chan", required_argument, nullptr, 0}, {"raw-endianness", required_argument, nullptr, 0},
        {"ignorelength", no_argument, nullptr, 0}, {"rate", required_argument, nullptr, 0},
        {"version", no_argument, nullptr, 0},     {"version-short", no_argument, nullptr, 0},
        {"comment", required_argument, nullptr, 0}, {"artist", required_argument, nullptr, 0},
        {"title", required_argument, nullptr, 0}, {"album", required_argument, nullptr, 0},
        {"date", required_argument, nullptr, 0},  {"genre", required_argument, nullptr, 0},
        {"picture", required_argument, nullptr, 0}, {"padding", required_argument, nullptr, 0},
        {"discard-comments", no_argument, nullptr, 0}, {"discard-pictures", no_argument, nullptr, 0},
        {nullptr, 0, nullptr, 0}};

    Run run;
    oe_enc_opt& inopt = run.inopt;
    inopt.channels = 2;
    inopt.rate = 48000;
    inopt.samplesize = 16;
    inopt.endianness = 0;
    inopt.rawmode = 0;
    inopt.ignorelength = 0;

    bool quiet = false;
    // -1 stands for not given; step 7 then works a rate out from the streams and the sample rate.
    opus_int32 bitrate = -1;
    bool with_hard_cbr = false, with_cvbr = false;
    int complexity = 10;
    // In 48 kHz samples, 960 being 20 ms, until step 4 scales it to the coding rate.
    int frame_size = 960;
    int expect_loss = 0;
    // 0 leaves the choice to step 2, -1 forbids downmixing, and 1 or 2 is the wanted channel
    // count.
    int downmix = 0;
    int max_ogg_delay = 48000;
    int comment_padding = 512;
    int seen_file_icons = 0;
    std::vector<CtlInt> ctl_ints;
    std::string range_file;
    // Process id and time vary the seed, so two runs are unlikely to share a serial number, which
    // is what tells logical Ogg streams apart.
    std::srand(unsigned(((getpid() & 65535) << 15) ^ std::time(nullptr)));
    int serialno = std::rand();

    CommentBlock comments;
    if (!comment_init(comments, opus_get_version_string())) return 1;
    const std::string encoder_comment = std::string(kEncoderName) + " using " + opus_get_version_string();
    if (!comment_add(comments, "ENCODER", encoder_comment.c_str())) return 1;

    std::string encoder_options;
    bool options_full = false;
    // Collects options as text for the ENCODER_OPTIONS comment, such as "--bitrate 96 --cvbr". The
    // first entry that would bring the text to 1024 characters or more ends the collection for
    // good, so the text never has a gap in the middle.
    auto record_option = [&](const char* name, const char* argument) {
        if (options_full) return;
        std::string entry = std::string(encoder_options.empty() ? "" : " ") + "--" + name;
        if (argument) entry += std::string(" ") + argument;
        if (encoder_options.size() + entry.size() >= 1024) {
            options_full = true;
            return;
        }
        encoder_options += entry;
    };

    optind = 0;  // a fresh scan for every call
    opterr = 1;
    for (;;) {
        int option_index = 0;
        const int c = getopt_long(argc, argv, "hV", long_options, &option_index);
        if (c == -1) break;
        if (c == 'h') {
            usage();
            return 0;
        }
        if (c == 'V') {
            version();
            return 0;
        }
        if (c != 0) {
            usage();
            return 1;
        }
        const std::string name = long_options[option_index].name;
        const char* arg = optarg;
        // Cleared for options that describe the raw input, name a file to write or carry metadata,
        // so they stay out of ENCODER_OPTIONS.
        bool recorded = true;
        if (name == "quiet") {
            quiet = true;
        } else if (name == "bitrate") {
            double kbps = 0;
            // Text that is no number becomes 0, which step 7 refuses as below 500 bits/s. Negative
            // values become 0 too, since -1 would read as not given. Large values are capped
            // before the cast, which could not hold them; 96 gives 96000.
            if (!parse_double(arg, kbps)) kbps = 0;
            const double bits = kbps * 1000.;
            bitrate = bits > 2e9 ? INT32_MAX : bits < 0 ? 0 : opus_int32(bits);
        } else if (name == "hard-cbr") {
            // The three rate modes exclude one another, and the last one on the command line wins.
            with_hard_cbr = true;
            with_cvbr = false;
        } else if (name == "vbr") {
            with_hard_cbr = with_cvbr = false;
        } else if (name == "cvbr") {
            with_cvbr = true;
            with_hard_cbr = false;
        } else if (name == "comp" || name == "complexity") {
            if (!parse_int(arg, complexity) || complexity < 0 || complexity > 10) {
                std::fprintf(stderr, "Invalid complexity: %s\n", arg);
                std::fprintf(stderr, "Complexity must be 0-10.\n");
                return 1;
            }
        } else if (name == "framesize") {
            // The text must match exactly, so 20.0 is refused. Each size is the duration at 48
            // kHz: 2.5 ms is 120 samples, 60 ms is 2880.
            static const char* texts[] = {"2.5", "5", "10", "20", "40", "60"};
            static const int sizes[] = {120, 240, 480, 960, 1920, 2880};
            int chosen = -1;
            for (int i = 0; i < 6; ++i)
                if (std::strcmp(arg, texts[i]) == 0) chosen = sizes[i];
            if (chosen < 0) {
                std::fprintf(stderr, "Invalid framesize: %s\n", arg);
                std::fprintf(stderr, "Framesize must be 2.5, 5, 10, 20, 40, or 60.\n");
                return 1;
            }
            frame_size = chosen;
        } else if (name == "expect-loss") {
            if (!parse_int(arg, expect_loss) || expect_loss < 0 || expect_loss > 100) {
                std::fprintf(stderr, "Invalid expect-loss: %s\n", arg);
                std::fprintf(stderr, "Expected loss is a percent and must be 0-100.\n");
                return 1;
            }
        } else if (name == "downmix-mono") {
            downmix = 1;
        } else if (name == "downmix-stereo") {
            downmix = 2;
        } else if (name == "no-downmix") {
            downmix = -1;
        } else if (name == "max-delay") {
            double ms = -1;
            // A failed parse gives -48 samples and falls to the range check. 20.5 ms makes 984
            // samples, and 1000 ms the limit of 48000.
            if (!parse_double(arg, ms)) ms = -1;
            const double samples = std::floor(ms * 48.);
            if (samples < 0 || samples > 48000) {
                std::fprintf(stderr, "Invalid max-delay: %s\n", arg);
                std::fprintf(stderr, "max-delay 0-1000 ms.\n");
                return 1;
            }
            max_ogg_delay = int(samples);
        } else if (name == "serial") {
            serialno = std::atoi(arg);
        } else if (name == "save-range") {
            recorded = false;
            if (run.frange) std::fclose(run.frange);
            run.frange = std::fopen(arg, "w");
            if (!run.frange) {
                std::perror(arg);
                std::fprintf(stderr, "Could not open save-range file: %s\n", arg);
                std::fprintf(stderr, "Must provide a writable file name.\n");
                return run.finish(true);
            }
            range_file = arg;
        } else if (name == "set-ctl-int") {
            const size_t len = std::strlen(arg);
            const char* eq = std::strchr(arg, '=');
            if (len < 3 || !eq || eq == arg || eq == arg + len - 1) {
                std::fprintf(stderr, "Invalid set-ctl-int: %s\n", arg);
                std::fprintf(stderr, "Syntax is --set-ctl-int intX=intY or\n");
                std::fprintf(stderr, "Syntax is --set-ctl-int intS:intX=intY\n");
                return run.finish(true);
            }
            const char* colon = std::strchr(arg, ':');
            int target = -1;
            const char* request_text = arg;
            // Only a colon before the equals sign names a stream. 1:4002=64000 gives target 1,
            // request 4002 and value 64000, each atoi stopping at the separator; without the 1:
            // part the target stays -1.
            if (colon && colon < eq) {
                target = std::atoi(arg);
                request_text = colon + 1;
            }
            const int request = std::atoi(request_text);
            // Odd requests are libopus getters that write through a pointer, while step 8 passes a
            // plain int.
            if (request & 1) {
                std::fprintf(stderr, "Invalid set-ctl-int: %s\n", arg);
                std::fprintf(stderr, "libopus set CTL values are even.\n");
                return run.finish(true);
            }
            ctl_ints.push_back({target, request, std::atoi(eq + 1)});
        } else if (name == "help") {
            usage();
            return run.finish(false);
        } else if (name == "version" || name == "version-short") {
            version();
            return run.finish(false);
        } else if (name == "raw") {
            recorded = false;
            inopt.rawmode = 1;
        } else if (name == "raw-bits") {
            recorded = false;
            inopt.rawmode = 1;
            int bits = 0;
            if (!parse_int(arg, bits) || (bits != 8 && bits != 16 && bits != 24)) {
                std::fprintf(stderr, "Invalid bit-depth: %s\n", arg);
                std::fprintf(stderr, "--raw-bits must be one of 8,16, or 24\n");
                return run.finish(true);
            }
            inopt.samplesize = bits;
        } else if (name == "raw-rate") {
            recorded = false;
            inopt.rawmode = 1;
            inopt.rate = std::atol(arg);
        } else if (name == "raw-chan") {
            recorded = false;
            inopt.rawmode = 1;
            inopt.channels = std::atoi(arg);
        } else if (name == "raw-endianness") {
            recorded = false;
            inopt.rawmode = 1;
            inopt.endianness = std::atoi(arg);
        } else if (name == "ignorelength") {
            inopt.ignorelength = 1;
        } else if (name == "rate") {
            // accepted, no effect
        } else if (name == "comment") {
            recorded = false;
            if (!std::strchr(arg, '=')) {
                std::fprintf(stderr, "Invalid comment: %s\n", arg);
                std::fprintf(stderr, "Comments must be of the form name=value\n");
                return run.finish(true);
            }
            if (!comment_add(comments, nullptr, arg)) return run.finish(true);
        } else if (name == "artist" || name == "title" || name == "album" || name == "date" || name == "genre") {
            recorded = false;
            // The option name doubles as the tag, so --title X is stored as title=X.
            if (!comment_add(comments, name.c_str(), arg)) return run.finish(true);
        } else if (name == "picture") {
            recorded = false;
            const char* error_message = nullptr;
            // The returned text is freed here once comment_add has copied it into the block.
            // seen_file_icons is declared outside the loop, so the same variable reaches the
            // parser for each picture.
            char* picture = parse_picture_argument(arg, &error_message, &seen_file_icons);
            if (!picture) {
                std::fprintf(stderr, "Error parsing picture option: %s\n", error_message);
                return run.finish(true);
            }
            const bool added = comment_add(comments, "METADATA_BLOCK_PICTURE", picture);
            std::free(picture);
            if (!added) return run.finish(true);
        } else if (name == "padding") {
            comment_padding = std::atoi(arg);
        } else if (name == "discard-comments" || name == "discard-pictures") {
            // No input format read here carries comments.
        }
        if (recorded) record_option(name.c_str(), long_options[option_index].has_arg ? arg : nullptr);
    }
    if (argc - optind != 2) {
        usage();
        return run.finish(true);
    }
    const char* inFile = argv[optind];
    const char* outFile = argv[optind + 1];
    // Added after the scan so the text covers the whole command line, and before step 12 pads the
    // block.
    if (!encoder_options.empty() && !comment_add(comments, "ENCODER_OPTIONS", encoder_options.c_str()))
        return run.finish(true);

    // 1. The input and its reader.
    if (std::strcmp(inFile, "-") == 0) {
        run.fin = stdin;
    } else {
        run.fin = std::fopen(inFile, "rb");
        if (!run.fin) {
            std::perror(inFile);
            return run.finish(true);
        }
    }
    if (inopt.rawmode) {
        run.in_format = raw_format();
        if (!run.in_format->open_func(run.fin, &inopt, nullptr, 0)) {
            std::fprintf(stderr, "Error parsing input file: %s\n", inFile);
            // With no reader open, finish must not call close_func.
            run.in_format = nullptr;
            return run.finish(true);
        }
    } else {
        run.in_format = open_audio_file(run.fin, &inopt);
        if (!run.in_format) {
            std::fprintf(stderr, "Error parsing input file: %s\n", inFile);
            return run.finish(true);
        }
    }

    // 2. Downmix.
    if (downmix == 0 && inopt.channels > 2 && bitrate > 0 && bitrate < 16000 * inopt.channels) {
        // Reached only when no downmix option was given and a bitrate was. Six channels at 64
        // kbit/s fall under 6 * 16000 = 96000 and go to stereo; more than eight go to mono.
        if (!quiet) std::fprintf(stderr, "Notice: Surround bitrate less than 16kbit/sec/channel, downmixing.\n");
        downmix = inopt.channels > 8 ? 1 : 2;
    }
    // Only a real reduction is set up: asking for stereo from stereo changes nothing. This has to
    // come before chan is read below, which sizes the encoder and the sample buffer.
    if (downmix > 0 && downmix < inopt.channels) run.downmixed = setup_downmix(&inopt, downmix) > 0;

    // 3. The padder counts the input before padding.
    const long rate = inopt.rate;
    // rate and chan are taken after the downmix and before the resampler, which overwrites
    // inopt.rate. The header and the final granule position need the input rate.
    const int chan = inopt.channels;
    inopt.skip = 0;
    int64_t original_samples = 0;
    // original_samples is filled through this pointer as the input is read, so its value is
    // complete only when the encode loop has reached the end.
    setup_padder(&inopt, &original_samples);
    run.padded = true;

    // 4. The coding rate.
    opus_int32 coding_rate = 48000;
    // Picks the lowest of five Opus rates that is not below the input rate, and 48000 for anything
    // higher. 44100 goes to 48000, 22050 to 24000 and 11025 to 12000.
    if (rate > 24000) coding_rate = 48000;
    else if (rate > 16000) coding_rate = 24000;
    else if (rate > 12000) coding_rate = 16000;
    else if (rate > 8000) coding_rate = 12000;
    else coding_rate = 8000;
    // Keeps the duration while changing the unit: 960 at a coding rate of 16000 becomes 960 / 3 =
    // 320, still 20 ms.
    frame_size = frame_size / (48000 / coding_rate);
    if (rate != coding_rate) {
        if (complexity != 10 && !quiet) {
            std::fprintf(stderr, "Notice: Using resampling with complexity<10.\n");
            std::fprintf(stderr, "Opusenc is fastest with 48, 24, 16, 12, or 8kHz input.\n\n");
        }
        // Goes over the padder, so the padder still works at the input rate. Complexity 10 also
        // selects the resampler's top quality, 10; anything lower gets 5.
        if (!setup_resample(&inopt, complexity == 10 ? 10 : 5, coding_rate)) return run.finish(true);
        run.resampled = true;
    }

    // 5. Identification header values.
    OpusHeader header;
    header.channels = chan;
    // Mapping 0 covers mono and stereo, 1 the surround layouts of three to eight channels, and 255
    // channels without a defined layout.
    header.channel_mapping = chan > 8 ? 255 : chan > 2;
    header.input_sample_rate = uint32_t(rate);
    header.gain = inopt.gain;

    // 6. The encoder.
    const int application = frame_size < 480 / (48000 / coding_rate) ? kRestrictedLowDelay : kAudio;
    int ret = OPUS_OK;
    // Fills in the stream count, the coupled count and the channel map of the header, so the
    // header packet can be built only after this. Packets under 10 ms use the low-delay mode: at
    // 48000, a frame of 240 is below 480 and does, one of 960 does not.
    run.st = opus_multistream_surround_encoder_create(coding_rate, chan, header.channel_mapping, &header.nb_streams,
                                                      &header.nb_coupled, header.stream_map, application, &ret);
    if (ret != OPUS_OK || !run.st) {
        std::fprintf(stderr, "Error cannot create encoder: %s\n", opus_strerror(ret));
        run.st = nullptr;
        return run.finish(true);
    }
    // The longest --framesize is 60 ms, three 20 ms frames of at most 1275 bytes in each stream,
    // with 7 bytes more per stream. A single stream gives 3832.
    const int max_frame_bytes = (1275 * 3 + 7) * header.nb_streams;
    try {
        run.packet.resize(size_t(max_frame_bytes));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Error allocating packet buffer.\n");
        return run.finish(true);
    }

    // 7. Bitrate.
    if (bitrate < 0) {
        // Stereo at 48000 Hz has one stream, and it is coupled: (96000 * (48 + 16) + 32) / 64 =
        // 96000 bits/s. At 16000 Hz the factor is 17 + 16 = 33 and the result 49500. The kilohertz
        // part is held between 8 and 48 before 16 is added, so lower input rates get fewer bits,
        // and 44100 counts as 48000.
        const long r = rate >= 44100 ? 48000 : rate;
        bitrate = opus_int32(((64000 * header.nb_streams + 32000 * header.nb_coupled) *
                                  (std::min(48L, std::max(8L, (r + 1000) / 1000)) + 16) + 32) / 64);
    }
    // Catches unit mistakes such as 96000 typed for 96: 96000000 is far above the 2048000 allowed
    // for stereo. Values between 256 and 1024 kbit/s per channel pass and are cut to 256 below.
    if (bitrate > 1024000 * chan || bitrate < 500) {
        std::fprintf(stderr, "Error: Bitrate %d bits/sec is insane.\nDid you mistake bits for kilobits?\n", bitrate);
        std::fprintf(stderr, "--bitrate values from 6-256 kbit/sec per channel are meaningful.\n");
        return run.finish(true);
    }
    bitrate = std::min(chan * 256000, bitrate);

    // 8. Encoder controls.
    if ((ret = opus_multistream_encoder_ctl(run.st, OPUS_SET_BITRATE(bitrate))) != OPUS_OK) {
        std::fprintf(stderr, "Error OPUS_SET_BITRATE returned: %s\n", opus_strerror(ret));
        return run.finish(true);
    }
    if ((ret = opus_multistream_encoder_ctl(run.st, OPUS_SET_VBR(!with_hard_cbr))) != OPUS_OK) {
        std::fprintf(stderr, "Error OPUS_SET_VBR returned: %s\n", opus_strerror(ret));
        return run.finish(true);
    }
    if (!with_hard_cbr &&
        (ret = opus_multistream_encoder_ctl(run.st, OPUS_SET_VBR_CONSTRAINT(with_cvbr ? 1 : 0))) != OPUS_OK) {
        std::fprintf(stderr, "Error OPUS_SET_VBR_CONSTRAINT returned: %s\n", opus_strerror(ret));
        return run.finish(true);
    }
    if ((ret = opus_multistream_encoder_ctl(run.st, OPUS_SET_COMPLEXITY(complexity))) != OPUS_OK) {
        std::fprintf(stderr, "Error OPUS_SET_COMPLEXITY returned: %s\n", opus_strerror(ret));
        return run.finish(true);
    }
    if ((ret = opus_multistream_encoder_ctl(run.st, OPUS_SET_PACKET_LOSS_PERC(expect_loss))) != OPUS_OK) {
        std::fprintf(stderr, "Error OPUS_SET_PACKET_LOSS_PERC returned: %s\n", opus_strerror(ret));
        return run.finish(true);
    }
    // Tells the encoder how many bits of each input sample carry meaning, held to the range 8 to
    // 24. It is a hint, so a refusal brings a warning and the run goes on.
    const int lsb_depth = std::max(8, std::min(24, inopt.samplesize));
    if ((ret = opus_multistream_encoder_ctl(run.st, OPUS_SET_LSB_DEPTH(lsb_depth))) != OPUS_OK)
        std::fprintf(stderr, "Warning OPUS_SET_LSB_DEPTH returned: %s\n", opus_strerror(ret));
    // Applied after the standard controls, so a user's request overrides them, and before the
    // look-ahead is read, which a request may change.
    for (const CtlInt& ctl : ctl_ints) {
        if (ctl.target == -1) {
            if ((ret = opus_multistream_encoder_ctl(run.st, ctl.request, ctl.value)) != OPUS_OK) {
                std::fprintf(stderr, "Error opus_multistream_encoder_ctl(st,%d,%d) returned: %s\n", ctl.request,
                             ctl.value, opus_strerror(ret));
                return run.finish(true);
            }
        } else if (ctl.target >= 0 && ctl.target < header.nb_streams) {
            OpusEncoder* oe = nullptr;
            opus_multistream_encoder_ctl(run.st, OPUS_MULTISTREAM_GET_ENCODER_STATE(ctl.target, &oe));
            if (!oe || (ret = opus_encoder_ctl(oe, ctl.request, ctl.value)) != OPUS_OK) {
                std::fprintf(stderr, "Error opus_encoder_ctl(st[%d],%d,%d) returned: %s\n", ctl.target, ctl.request,
                             ctl.value, opus_strerror(oe ? ret : OPUS_INTERNAL_ERROR));
                return run.finish(true);
            }
        } else {
            std::fprintf(stderr, "Error --set-ctl-int target stream %d is higher than the maximum stream number %d.\n",
                         ctl.target, header.nb_streams - 1);
            return run.finish(true);
        }
    }

    // 9. Look-ahead and pre-skip.
    opus_int32 lookahead = 0;
    if ((ret = opus_multistream_encoder_ctl(run.st, OPUS_GET_LOOKAHEAD(&lookahead))) != OPUS_OK) {
        std::fprintf(stderr, "Error OPUS_GET_LOOKAHEAD returned: %s\n", opus_strerror(ret));
        return run.finish(true);
    }
    // Look-ahead comes in samples at the coding rate, while preskip is counted at 48 kHz and
    // extraout at the input rate. With a coding rate of 48000 and 44100 Hz input, 312 samples give
    // a preskip of 312 and an extraout of 312 * 0.91875, cut to 286. They are set before the first
    // read in step 14.
    inopt.skip += lookahead;
    header.preskip = inopt.skip * (48000 / coding_rate);
    inopt.extraout = int64_t(header.preskip * (double(rate) / 48000.));

    // 10. The set-up.
    if (!quiet) {
        std::fprintf(stderr, "Encoding using %s", opus_get_version_string());
        std::fprintf(stderr, application == kRestrictedLowDelay ? " (low-delay)\n"
                             : application == kAudio             ? " (audio)\n"
                             : application == 2048               ? " (VoIP)\n"
                                                                 : " (unknown)\n");
        std::fprintf(stderr, "-----------------------------------------------------\n");
        std::fprintf(stderr, "   Input: %0.6gkHz %d channel%s\n", double(rate) / 1000., chan, chan < 2 ? "" : "s");
        std::fprintf(stderr, "  Output: %d channel%s (", header.channels, header.channels < 2 ? "" : "s");
        if (header.nb_coupled > 0) std::fprintf(stderr, "%d coupled", header.nb_coupled * 2);
        if (header.nb_streams - header.nb_coupled > 0)
            std::fprintf(stderr, "%s%d uncoupled", header.nb_coupled > 0 ? ", " : "",
                         header.nb_streams - header.nb_coupled);
        std::fprintf(stderr, ")\n          %0.2gms packets, %0.6gkbit/sec%s\n", frame_size / (coding_rate / 1000.),
                     bitrate / 1000., with_hard_cbr ? " CBR" : with_cvbr ? " CVBR" : " VBR");
        std::fprintf(stderr, " Preskip: %d\n", header.preskip);
        if (run.frange) std::fprintf(stderr, "         Writing final range file %s\n", range_file.c_str());
        std::fprintf(stderr, "\n");
    }

    // 11. The output and the Ogg stream.
    if (std::strcmp(outFile, "-") == 0) {
        run.fout = stdout;
    } else {
        // Opening with wb empties an existing file, so it waits until the encoder settings have
        // passed. outIsFile follows only on success, so a failed open removes nothing.
        run.fout = std::fopen(outFile, "wb");
        if (!run.fout) {
            std::perror(outFile);
            return run.finish(true);
        }
        run.outFile = outFile;
        run.outIsFile = true;
    }
    if (ogg_stream_init(&run.os, serialno) == -1) {
        std::fprintf(stderr, "Error: stream init failed\n");
        return run.finish(true);
    }
    run.streamInit = true;

    // 12. Header packets.
    int64_t bytes_written = 0, pages_out = 0;
    // Writes the page out and counts it; false, said on the error stream, when the output took less of it.
    const auto writePage = [&](const ogg_page& page, const char* what) {
        const int written = oe_write_page(&page, run.fout);
        if (written != page.header_len + page.body_len) {
            std::fprintf(stderr, "Error: failed writing %s to output stream\n", what);
            return false;
        }
        bytes_written += written;
        ++pages_out;
        return true;
    };
    {
        unsigned char header_data[100];
        const int packet_size = opus_header_to_packet(&header, header_data, sizeof header_data);
        ogg_packet op{};
        op.packet = header_data;
        op.bytes = packet_size;
        op.b_o_s = 1;
        op.e_o_s = 0;
        op.granulepos = 0;
        op.packetno = 0;
        // ogg_stream_packetin copies the packet, so op and its buffer can be used again at once.
        ogg_stream_packetin(&run.os, &op);
        ogg_page og;
        // Flushing puts the identification header alone on the first page, as Ogg Opus requires.
        while (ogg_stream_flush(&run.os, &og))
            if (!writePage(og, "header")) return run.finish(true);
        // The last change to the block: an entry added after this would land behind the zeros,
        // where a reader does not look for it.
        if (!comment_pad(comments, comment_padding)) return run.finish(true);
        op.packet = reinterpret_cast<unsigned char*>(comments.bytes.data());
        op.bytes = long(comments.bytes.size());
        op.b_o_s = 0;
        op.packetno = 1;
        ogg_stream_packetin(&run.os, &op);
        // The comment packet may fill several pages. Flushing them all makes the audio start on a
        // fresh page.
        while (ogg_stream_flush(&run.os, &og))
            if (!writePage(og, "header")) return run.finish(true);
    }

    // 13. The sample buffer.
    try {
        // One full frame, interleaved; the encoder is given this many samples each time, even at
        // the end.
        run.input.assign(size_t(frame_size) * size_t(chan), 0.0f);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Error: couldn't allocate sample buffer.\n");
        return run.finish(true);
    }

    // 14. The encode loop.
    const time_t start_time = std::time(nullptr);
    time_t last_spin = start_time;
    int last_spin_len = 0;
    int spin = 0;
    int64_t total_bytes = 0, nb_encoded = 0;
    int peak_bytes = 0, min_bytes = max_frame_bytes;
    // Both in 48 kHz samples: the end of the latest packet encoded, and the end of the last packet
    // completed on a page handed out. Their difference is the sound still waiting to be written.
    int64_t enc_granulepos = 0, last_granulepos = 0;
    // Lacing segments queued but not yet taken out, used to foresee when a page's 255 run out.
    int last_segments = 0;
    // Negative means the buffer holds no block read ahead, so the loop must read one.
    int nb_samples = -1;
    int id = -1;
    // Set when a read ahead comes back short, so that the round encoding that block marks its
    // packet as the last.
    bool eos = false;
    bool failed = false;
    ogg_packet op{};
    ogg_page og;
    // A page of encoded audio: the granule position and the segments it takes out, then written.
    const auto writeDataPage = [&] {
        // A page on which no packet ends has no granule position of its own, so the last known one
        // stays. Byte 26 of the page header is its segment count.
        if (ogg_page_packets(&og) != 0) last_granulepos = ogg_page_granulepos(&og);
        last_segments -= og.header[26];
        return writePage(og, "data");
    };
    // Granule positions run at 48 kHz whatever the coding rate: 320 samples at 16000 add 960.
    const int frame_48k = frame_size * (48000 / coding_rate);
    while (!op.e_o_s) {
        ++id;
        if (nb_samples < 0) {
            nb_samples = int(inopt.read_samples(inopt.readdata, run.input.data(), frame_size));
            op.e_o_s = nb_samples < frame_size ? 1 : 0;
        }
        op.e_o_s |= eos ? 1 : 0;
        // Silence fills the rest of a short block, since the encoder needs a whole frame; the
        // final granule position lets the player cut it off again.
        if (nb_samples < frame_size)
            std::fill(run.input.begin() + long(nb_samples) * chan, run.input.end(), 0.0f);
        const int nbBytes = opus_multistream_encode_float(run.st, run.input.data(), frame_size, run.packet.data(),
                                                          max_frame_bytes);
        if (nbBytes < 0) {
            std::fprintf(stderr, "Encoding failed: %s. Aborting.\n", opus_strerror(nbBytes));
            failed = true;
            break;
        }
        nb_encoded += frame_size;
        enc_granulepos += frame_48k;
        total_bytes += nbBytes;
        // A packet ends with a segment below 255 bytes, so 254 bytes take one segment and 255 take
        // two, the second being empty.
        const int size_segments = (nbBytes + 255) / 255;
        peak_bytes = std::max(nbBytes, peak_bytes);
        min_bytes = std::min(nbBytes, min_bytes);
        if (run.frange) write_range_line(run.frange, run.st, header.nb_streams, frame_48k, run.packet.data(), nbBytes);

        // Flush first when the packet would overflow the page or the page holds too much delay.
        while ((((size_segments <= 255) && (last_segments + size_segments > 255)) ||
                (enc_granulepos - last_granulepos > max_ogg_delay)) &&
               ogg_stream_flush_fill(&run.os, &og, kPageFill)) {
            // The new packet is not queued yet, so only earlier ones go out. writeDataPage moves
            // last_segments and last_granulepos, which the loop condition then tests afresh.
            if (!writeDataPage()) return run.finish(true);
        }

        // Read ahead to know whether this packet is the last.
        if (!op.e_o_s && max_ogg_delay > 5760) {
            // The block just encoded is no longer needed, so its buffer takes the next one. A
            // short block is still encoded in another round with eos set; an empty one makes the
            // current packet the last, without a further packet of pure filler.
            nb_samples = int(inopt.read_samples(inopt.readdata, run.input.data(), frame_size));
            if (nb_samples < frame_size) eos = true;
            if (nb_samples == 0) op.e_o_s = 1;
        } else {
            // With a delay limit of 120 ms (5760 samples) or less, nothing is read ahead; the next
            // round reads for itself and finds the end by a short read.
            nb_samples = -1;
        }

        op.packet = run.packet.data();
        op.bytes = nbBytes;
        op.b_o_s = 0;
        op.granulepos = enc_granulepos;
        // Ends the stream at the true input length, so a player drops the filler. 44100 samples at
        // 44100 Hz give 48000, and a preskip of 312 makes 48312. The division rounds up: a single
        // sample gives 2 rather than 1.
        if (op.e_o_s) op.granulepos = ((original_samples * 48000 + rate - 1) / rate) + header.preskip;
        op.packetno = 2 + id;
        ogg_stream_packetin(&run.os, &op);
        last_segments += size_segments;

        for (;;) {
            // Flushes when the next packet would break the delay limit, not after one has. With a
            // limit of 48000 and 20 ms packets, the 50th reaches 48000, and 48000 + 960 is over,
            // so the page goes out at one second. Otherwise libogg decides when a page is full.
            const bool flush = op.e_o_s || (enc_granulepos + frame_48k - last_granulepos > max_ogg_delay) ||
                               (last_segments >= 255);
            const int got = flush ? ogg_stream_flush_fill(&run.os, &og, kPageFill)
                                  : ogg_stream_pageout_fill(&run.os, &og, kPageFill);
            if (!got) break;
            if (!writeDataPage()) return run.finish(true);
        }

        if (!quiet) {
            const time_t now = std::time(nullptr);
            if (now - last_spin >= 1 || last_spin_len == 0) {
                static const char spinner[] = "|/-\\";
                const double coded_seconds = double(nb_encoded) / coding_rate;
                const double wall = std::max<double>(1, double(now - start_time));
                double estbitrate;
                if (with_hard_cbr) {
                    // One packet is enough to give the rate here: 240 bytes in 20 ms are 240 * 8 *
                    // 50 = 96000 bits/s.
                    estbitrate = nbBytes * 8 * (double(coding_rate) / frame_size);
                } else {
                    // Early averages swing widely, so the estimate starts near the target bitrate
                    // and moves to the measured one along an S-curve. At 30 s of coded sound the
                    // weight is exactly one half.
                    const double tweight = 1. / (1. + std::exp(-((coded_seconds / 10.) - 3.)));
                    estbitrate = (total_bytes * 8.0 / std::max(coded_seconds, 1e-9)) * tweight +
                                 bitrate * (1. - tweight);
                }
                std::fprintf(stderr, "\r");
                for (int i = 0; i < last_spin_len; ++i) std::fprintf(stderr, " ");
                int len;
                // The percentage needs a known input length; without one, or once past it, just
                // the spinner shows.
                if (inopt.total_samples_per_channel > 0 &&
                    nb_encoded < inopt.total_samples_per_channel + inopt.skip) {
                    len = std::fprintf(stderr, "\r[%c] %02d%% ", spinner[spin & 3],
                                       int(std::floor(nb_encoded / double(inopt.total_samples_per_channel +
                                                                          inopt.skip) * 100.)));
                } else {
                    len = std::fprintf(stderr, "\r[%c] ", spinner[spin & 3]);
                }
                len += std::fprintf(stderr, "%02d:%02d:%02d.%02d %4.3gx realtime, %5.4gkbit/s",
                                    int(coded_seconds / 3600), int(coded_seconds / 60) % 60,
                                    int(coded_seconds) % 60, int(coded_seconds * 100) % 100, coded_seconds / wall,
                                    estbitrate / 1000.);
                std::fflush(stderr);
                last_spin_len = len;
                last_spin = now;
                ++spin;
            }
        }
    }
    if (failed) return run.finish(true);

    if (!quiet) {
        const double coded_seconds = double(nb_encoded) / coding_rate;
        // Can be 0 for a run within one second, which the speed figure below has to allow for.
        const double wall = double(std::time(nullptr) - start_time);
        std::fprintf(stderr, "\r");
        for (int i = 0; i < last_spin_len; ++i) std::fprintf(stderr, " ");
        std::fprintf(stderr, "\rEncoding complete                                    \n");
        std::fprintf(stderr, "-----------------------------------------------------\n");
        std::fprintf(stderr, "       Encoded:");
        print_time(coded_seconds);
        std::fprintf(stderr, "\n       Runtime:");
        print_time(wall);
        std::fprintf(stderr, "\n                (%0.4gx realtime)\n", wall > 0 ? coded_seconds / wall : 0.0);
        std::fprintf(stderr, "         Wrote: %lld bytes, %d packets, %lld pages\n", (long long)bytes_written, id + 1,
                     (long long)pages_out);
        std::fprintf(stderr, "       Bitrate: %0.6gkbit/s (without overhead)\n",
                     total_bytes * 8.0 / std::max(coded_seconds, 1e-9) / 1000.0);
        std::fprintf(stderr, " Instant rates: %0.6gkbit/s to %0.6gkbit/s\n                (%d to %d bytes per packet)\n",
                     min_bytes * 8 * (double(coding_rate) / frame_size / 1000.),
                     peak_bytes * 8 * (double(coding_rate) / frame_size / 1000.), min_bytes, peak_bytes);
        // The share of the output that is not encoded audio: 1000 bytes written with 950 of
        // packets give 5%.
        std::fprintf(stderr, "      Overhead: %0.3g%% (container+metadata)\n",
                     bytes_written > 0 ? (bytes_written - total_bytes) / double(bytes_written) * 100. : 0.0);
        std::fprintf(stderr, "\n");
    }
    // Data still buffered for a file can fail to be written here, so that result is checked while
    // finish can still delete the file.
    if (run.fout == stdout) std::fflush(stdout);
    else if (std::fflush(run.fout) != 0) {
        std::fprintf(stderr, "Error: failed writing data to output stream\n");
        return run.finish(true);
    }
    return run.finish(false);
}

}  // namespace lumoro::opusenc
