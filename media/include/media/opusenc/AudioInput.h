#pragma once
// The encoder's input: a chain of sample readers handing out interleaved
// 32-bit float samples (-1..1) in the Vorbis channel order. The head is a
// file reader chosen by content (WAV, AIFF/AIFC) or the raw PCM reader,
// optionally followed by a downmix stage and the padder that extends the
// end of the input by linear prediction. Readers refuse headers whose
// fields cannot be right (no channels, absurd counts, lengths past the end)
// with a line on the error stream.

#include <cstdint>
#include <cstdio>

namespace lumoro::opusenc {

using audio_read_func = long (*)(void* src, float* buffer, int samples);

// The input description shared by the encoder and the readers.
struct oe_enc_opt {
    audio_read_func read_samples = nullptr;
    void* readdata = nullptr;
    int64_t total_samples_per_channel = 0;
    int rawmode = 0;
    int channels = 0;
    long rate = 0;
    int gain = 0;
    int samplesize = 0;
    int endianness = 0;
    int ignorelength = 0;
    int skip = 0;
    int64_t extraout = 0;
};

struct input_format {
    int (*id_func)(const unsigned char* buf, int len);
    int id_data_len;
    int (*open_func)(FILE* in, oe_enc_opt* opt, const unsigned char* buf, int buflen);
    void (*close_func)(void* readdata);
    const char* format;
    const char* description;
};

// The reader whose identification matches the file's start and whose open
// succeeds; none otherwise. The identification bytes stay consumed.
input_format* open_audio_file(FILE* in, oe_enc_opt* opt);
input_format* raw_format();

int wav_id(const unsigned char* buf, int len);
int aiff_id(const unsigned char* buf, int len);
int wav_open(FILE* in, oe_enc_opt* opt, const unsigned char* buf, int buflen);
int aiff_open(FILE* in, oe_enc_opt* opt, const unsigned char* buf, int buflen);
int raw_open(FILE* in, oe_enc_opt* opt, const unsigned char* buf, int buflen);
int flac_open(FILE* in, oe_enc_opt* opt, const unsigned char* buf, int buflen);
void wav_close(void* readdata);
void flac_close(void* readdata);
long wav_read(void* readdata, float* buffer, int samples);
long wav_ieee_read(void* readdata, float* buffer, int samples);

// Stages: each saves the current head and becomes the new one; clearing
// puts the saved head back.
int setup_downmix(oe_enc_opt* opt, int out_channels);
long read_downmix(void* data, float* buffer, int samples);
void clear_downmix(oe_enc_opt* opt);
void setup_padder(oe_enc_opt* opt, int64_t* original_samples);
long read_padder(void* data, float* buffer, int samples);
void clear_padder(oe_enc_opt* opt);
void setup_scaler(oe_enc_opt* opt, float scale);
long read_scaler(void* data, float* buffer, int samples);
void clear_scaler(oe_enc_opt* opt);

float vorbis_lpc_from_data(const float* data, float* lpci, int n, int m, int stride);
void vorbis_lpc_predict(const float* coeff, const float* prime, int m, float* data, long n, int stride);

// WAV output of the same module (the encoder does not use them).
int write_wav_header(FILE* file, int rate, int mapping_family, int channels);
void adjust_wav_mapping(int mapping_family, int channels, unsigned char* stream_map);

}  // namespace lumoro::opusenc
