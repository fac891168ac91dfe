#pragma once
// The picture option of the encoder turned into a "METADATA_BLOCK_PICTURE"
// comment: a FLAC picture block in base64, with the picture's MIME type and
// size found from its data when not given. Bad picture arguments and files are
// refused with a static error text, never trusted.

#include <cstddef>
#include <cstdint>

namespace lumoro::opusenc {

// Standard base64 with "=" padding and a closing NUL: `dst` holds
// 4 * ((len + 2) / 3) + 1 characters.
void base64_encode(char* dst, const char* src, int len);
// Compares `n` characters, folding only ASCII a-z to upper case.
int oi_strncasecmp(const char* a, const char* b, int n);

int is_jpeg(const unsigned char* buf, size_t length);
int is_png(const unsigned char* buf, size_t length);
int is_gif(const unsigned char* buf, size_t length);
void extract_png_params(const unsigned char* data, size_t data_length, uint32_t* width, uint32_t* height,
                        uint32_t* depth, uint32_t* colors, int* has_palette);
void extract_gif_params(const unsigned char* data, size_t data_length, uint32_t* width, uint32_t* height,
                        uint32_t* depth, uint32_t* colors, int* has_palette);
void extract_jpeg_params(const unsigned char* data, size_t data_length, uint32_t* width, uint32_t* height,
                         uint32_t* depth, uint32_t* colors, int* has_palette);

// A new NUL-terminated base64 text (free with std::free), or none with
// `error_message` set. `seen_file_icons` (bit 0: type 1, bit 1: type 2)
// refuses a second icon of a kind.
char* parse_picture_argument(const char* spec, const char** error_message, int* seen_file_icons);

}  // namespace lumoro::opusenc
