#include "media/opusenc/PictureTag.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lumoro::opusenc {

namespace {

constexpr size_t kInitialReadRoom = 65536;
constexpr uint64_t kLargestBlock = 0xFFFFFFFFull;

uint32_t be32(const unsigned char* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}
unsigned be16(const unsigned char* b) { return unsigned(b[0]) << 8 | b[1]; }
void put_be32(unsigned char* b, uint32_t v) {
    b[0] = (v >> 24) & 0xFF;
    b[1] = (v >> 16) & 0xFF;
    b[2] = (v >> 8) & 0xFF;
    b[3] = v & 0xFF;
}

bool parse_decimal(const char*& p, const char* end, uint32_t& value) {
    if (p >= end || *p < '0' || *p > '9') return false;
    uint64_t v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10 + unsigned(*p - '0');
        if (v > 0xFFFFFFFFull) return false;
        ++p;
    }
    value = uint32_t(v);
    return true;
}

}  // namespace

void base64_encode(char* dst, const char* src, int len) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* s = reinterpret_cast<const unsigned char*>(src);
    int i = 0;
    for (; i + 2 < len; i += 3) {
        const uint32_t v = uint32_t(s[i]) << 16 | uint32_t(s[i + 1]) << 8 | s[i + 2];
        *dst++ = alphabet[(v >> 18) & 63];
        *dst++ = alphabet[(v >> 12) & 63];
        *dst++ = alphabet[(v >> 6) & 63];
        *dst++ = alphabet[v & 63];
    }
    if (i < len) {
        const uint32_t v = uint32_t(s[i]) << 16 | (i + 1 < len ? uint32_t(s[i + 1]) << 8 : 0);
        *dst++ = alphabet[(v >> 18) & 63];
        *dst++ = alphabet[(v >> 12) & 63];
        *dst++ = i + 1 < len ? alphabet[(v >> 6) & 63] : '=';
        *dst++ = '=';
    }
    *dst = 0;
}

int oi_strncasecmp(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        int ca = static_cast<unsigned char>(a[i]);
        int cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'a' && ca <= 'z') ca -= 'a' - 'A';
        if (cb >= 'a' && cb <= 'z') cb -= 'a' - 'A';
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
    return 0;
}

int is_jpeg(const unsigned char* buf, size_t length) {
    return length > 10 && std::memcmp(buf, "\xFF\xD8\xFF\xE0", 4) == 0 && be16(buf + 4) >= 16 &&
           std::memcmp(buf + 6, "JFIF", 5) == 0;
}

int is_png(const unsigned char* buf, size_t length) {
    return length >= 8 && std::memcmp(buf, "\x89PNG\x0D\x0A\x1A\x0A", 8) == 0;
}

int is_gif(const unsigned char* buf, size_t length) {
    return length >= 6 && (std::memcmp(buf, "GIF87a", 6) == 0 || std::memcmp(buf, "GIF89a", 6) == 0);
}

void extract_png_params(const unsigned char* data, size_t data_length, uint32_t* width, uint32_t* height,
                        uint32_t* depth, uint32_t* colors, int* has_palette) {
    if (!is_png(data, data_length)) return;
    size_t offset = 8;
    while (data_length - offset >= 12) {
        const uint32_t chunk_len = be32(data + offset);
        if (chunk_len > data_length - offset - 12) break;
        const unsigned char* type = data + offset + 4;
        if (chunk_len == 13 && std::memcmp(type, "IHDR", 4) == 0) {
            const unsigned char* ihdr = data + offset + 8;
            *width = be32(ihdr);
            *height = be32(ihdr + 4);
            const int color_type = ihdr[9];
            if (color_type == 3) {
                *depth = 24;
                *has_palette = 1;
            } else {
                static const int channels_of[7] = {1, 0, 3, 0, 2, 0, 4};
                const int channels = color_type <= 6 ? channels_of[color_type] : 0;
                *depth = uint32_t(ihdr[8]) * uint32_t(channels);
                *colors = 0;
                *has_palette = 0;
                break;
            }
        } else if (*has_palette > 0 && std::memcmp(type, "PLTE", 4) == 0) {
            *colors = chunk_len / 3;
            break;
        }
        offset += size_t(chunk_len) + 12;
    }
}

void extract_gif_params(const unsigned char* data, size_t data_length, uint32_t* width, uint32_t* height,
                        uint32_t* depth, uint32_t* colors, int* has_palette) {
    if (!is_gif(data, data_length) || data_length < 14) return;
    *width = uint32_t(data[6] | data[7] << 8);
    *height = uint32_t(data[8] | data[9] << 8);
    *depth = 24;
    *colors = 1u << ((data[10] & 7) + 1);
    *has_palette = 1;
}

void extract_jpeg_params(const unsigned char* data, size_t data_length, uint32_t* width, uint32_t* height,
                         uint32_t* depth, uint32_t* colors, int* has_palette) {
    if (!is_jpeg(data, data_length)) return;
    size_t offset = 2;
    for (;;) {
        while (offset < data_length && data[offset] != 0xFF) ++offset;
        while (offset < data_length && data[offset] == 0xFF) ++offset;
        if (offset >= data_length) return;
        const unsigned marker = data[offset++];
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return;
        if (marker >= 0xD0 && marker <= 0xD7) continue;
        if (data_length - offset < 2) return;
        const unsigned segment = be16(data + offset);
        if (segment < 2 || segment > data_length - offset) return;
        const bool startOfFrame = marker == 0xC0 || (marker > 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                                                     marker != 0xC8 && marker != 0xCC);
        if (startOfFrame) {
            if (segment >= 8) {
                *height = be16(data + offset + 3);
                *width = be16(data + offset + 5);
                *depth = uint32_t(data[offset + 2]) * data[offset + 7];
                *colors = 0;
                *has_palette = 0;
            }
            return;
        }
        offset += segment;
    }
}

char* parse_picture_argument(const char* spec, const char** error_message, int* seen_file_icons) {
    uint32_t picture_type = 3;
    const char* mime_type = nullptr;
    size_t mime_type_length = 0;
    const char* description = "";
    size_t description_length = 0;
    uint32_t width = 0, height = 0, depth = 0, colors = 0;
    const char* filename = spec;
    bool is_url = false;

    FILE* picture_file = std::fopen(filename, "rb");
    if (!picture_file && std::strchr(spec, '|')) {
        const char* q = std::strchr(spec, '|');
        const char* p = spec;
        if (q > p) {
            uint32_t value = 0;
            if (!parse_decimal(p, q, value) || p != q || value > 20) {
                *error_message = "invalid picture type";
                return nullptr;
            }
            picture_type = value;
        }
        if (picture_type >= 1 && picture_type <= 2 && (*seen_file_icons & int(picture_type))) {
            *error_message = picture_type == 1 ? "only one picture of type 1 (32x32 icon) allowed"
                                               : "only one picture of type 2 (icon) allowed";
            return nullptr;
        }
        p = q + 1;
        q = std::strchr(p, '|');
        if (!q) {
            *error_message = "invalid picture argument: not enough fields";
            return nullptr;
        }
        for (const char* c = p; c < q; ++c)
            if (*c < 0x20 || *c > 0x7E) {
                *error_message = "invalid characters in mime type";
                return nullptr;
            }
        is_url = q - p == 3 && std::strncmp(p, "-->", 3) == 0;
        mime_type = p;
        mime_type_length = size_t(q - p);
        p = q + 1;
        q = std::strchr(p, '|');
        if (!q) {
            *error_message = "invalid picture argument: not enough fields";
            return nullptr;
        }
        description = p;
        description_length = size_t(q - p);
        p = q + 1;
        q = std::strchr(p, '|');
        if (!q) {
            *error_message = "invalid picture argument: not enough fields";
            return nullptr;
        }
        if (q > p) {
            const char* r = p;
            bool ok = parse_decimal(r, q, width) && r < q && *r++ == 'x' && parse_decimal(r, q, height) && r < q &&
                      *r++ == 'x' && parse_decimal(r, q, depth);
            if (ok && r < q) ok = *r++ == '/' && parse_decimal(r, q, colors) && r == q;
            if (!ok || r != q) {
                *error_message = "invalid picture argument: can't parse resolution/color field";
                return nullptr;
            }
        }
        filename = q + 1;
        if (!is_url) picture_file = std::fopen(filename, "rb");
    }

    // Room for the fields in front of the data: a detected "image/jpeg" fits.
    const size_t mime_room = mime_type_length < 10 ? 10 : mime_type_length;
    const size_t header_room = description_length + 32 + mime_room;
    unsigned char* buf = nullptr;
    size_t data_length = 0;
    if (is_url) {
        data_length = std::strlen(filename);
        buf = static_cast<unsigned char*>(std::malloc(header_room + data_length));
        if (!buf) {
            *error_message = "insufficient memory";
            return nullptr;
        }
        std::memcpy(buf + header_room, filename, data_length);
    } else {
        if (!picture_file) {
            *error_message = "error opening picture file";
            return nullptr;
        }
        size_t capacity = header_room + kInitialReadRoom;
        buf = static_cast<unsigned char*>(std::malloc(capacity));
        if (!buf) {
            std::fclose(picture_file);
            *error_message = "insufficient memory";
            return nullptr;
        }
        size_t filled = header_room;
        for (;;) {
            if (filled == capacity) {
                if (capacity >= kLargestBlock) {
                    std::free(buf);
                    std::fclose(picture_file);
                    *error_message = "file too large";
                    return nullptr;
                }
                size_t grown = capacity * 2 + 1;
                if (grown > kLargestBlock) grown = size_t(kLargestBlock);
                auto* more = static_cast<unsigned char*>(std::realloc(buf, grown));
                if (!more) {
                    std::free(buf);
                    std::fclose(picture_file);
                    *error_message = "insufficient memory";
                    return nullptr;
                }
                buf = more;
                capacity = grown;
            }
            const size_t got = std::fread(buf + filled, 1, capacity - filled, picture_file);
            filled += got;
            if (got == 0) break;
        }
        const bool failed = std::ferror(picture_file);
        std::fclose(picture_file);
        if (failed) {
            std::free(buf);
            *error_message = "error reading picture file";
            return nullptr;
        }
        data_length = filled - header_room;
    }
    const unsigned char* data = buf + header_room;

    if (!is_url && mime_type_length == 0) {
        if (is_jpeg(data, data_length)) mime_type = "image/jpeg";
        else if (is_png(data, data_length)) mime_type = "image/png";
        else if (is_gif(data, data_length)) mime_type = "image/gif";
        else {
            std::free(buf);
            *error_message = "unable to guess MIME type from file, must set it explicitly";
            return nullptr;
        }
        mime_type_length = std::strlen(mime_type);
    }
    if (!is_url) {
        uint32_t file_width = 0, file_height = 0, file_depth = 0, file_colors = 0;
        int has_palette = -1;
        auto is_mime = [&](const char* name) {
            return mime_type_length == std::strlen(name) && oi_strncasecmp(mime_type, name, int(mime_type_length)) == 0;
        };
        if (is_mime("image/png"))
            extract_png_params(data, data_length, &file_width, &file_height, &file_depth, &file_colors, &has_palette);
        else if (is_mime("image/gif"))
            extract_gif_params(data, data_length, &file_width, &file_height, &file_depth, &file_colors, &has_palette);
        else if (is_mime("image/jpeg"))
            extract_jpeg_params(data, data_length, &file_width, &file_height, &file_depth, &file_colors, &has_palette);
        if (file_width != 0 && file_height != 0 && file_depth != 0) {
            if ((width == 0 || width == file_width) && (height == 0 || height == file_height) &&
                (depth == 0 || depth == file_depth) && (colors == 0 || has_palette < 0 || colors == file_colors)) {
                width = file_width;
                height = file_height;
                depth = file_depth;
                colors = file_colors;
            } else {
                std::free(buf);
                *error_message = "invalid picture argument: resolution/color field does not match file";
                return nullptr;
            }
        }
    }
    if (width == 0 || height == 0 || depth == 0) width = height = depth = colors = 0;
    if (picture_type == 1 && (width != 32 || height != 32 || mime_type_length != 9 ||
                              std::strncmp("image/png", mime_type, 9) != 0)) {
        std::free(buf);
        *error_message = "pictures of type 1 MUST be 32x32 PNGs";
        return nullptr;
    }

    // The block's fields, written right in front of the data.
    const size_t fields = 4 + 4 + mime_type_length + 4 + description_length + 4 * 5;
    unsigned char* block = buf + header_room - fields;
    unsigned char* p = block;
    put_be32(p, picture_type);
    put_be32(p + 4, uint32_t(mime_type_length));
    std::memmove(p + 8, mime_type, mime_type_length);
    p += 8 + mime_type_length;
    put_be32(p, uint32_t(description_length));
    std::memmove(p + 4, description, description_length);
    p += 4 + description_length;
    put_be32(p, width);
    put_be32(p + 4, height);
    put_be32(p + 8, depth);
    put_be32(p + 12, colors);
    put_be32(p + 16, uint32_t(data_length));
    const size_t block_length = fields + data_length;
    if (block_length > size_t(INT32_MAX) / 4 * 3 - 3) {
        std::free(buf);
        *error_message = "file too large";
        return nullptr;
    }
    char* out = static_cast<char*>(std::malloc(4 * ((block_length + 2) / 3) + 1));
    if (!out) {
        std::free(buf);
        *error_message = "insufficient memory";
        return nullptr;
    }
    base64_encode(out, reinterpret_cast<const char*>(block), int(block_length));
    std::free(buf);
    if (picture_type >= 1 && picture_type <= 2) *seen_file_icons |= int(picture_type);
    return out;
}

}  // namespace lumoro::opusenc
