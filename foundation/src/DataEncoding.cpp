#include "foundation/DataEncoding.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <new>

#include "platform/core/Utf8.h"

namespace lumoro {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kNotALetter = 0x7F;

const std::array<uint8_t, 256>& decodingTable() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t;
        t.fill(kNotALetter);
        for (uint8_t i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = i;
        return t;
    }();
    return table;
}

bool isBase64WhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

constexpr size_t kDeflateStep = 16384;

}  // namespace

std::string base64StringFromData(const ByteBuffer& data, int32_t) {
    return base64StringFromText(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

std::string base64StringFromText(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    auto byte = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t remaining = bytes.size() - i;
        uint32_t group = (byte(i) << 16) | (byte(i + 1) << 8) | byte(i + 2);
        out += kAlphabet[(group >> 18) & 0x3F];
        out += kAlphabet[(group >> 12) & 0x3F];
        out += remaining > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        out += remaining > 2 ? kAlphabet[group & 0x3F] : '=';
    }
    return out;
}

std::optional<ByteBuffer> dataWithBase64EncodedString(std::string_view text) {
    const auto& table = decodingTable();
    ByteBuffer out;
    out.reserve((text.size() + 3) / 4 * 3);
    uint32_t group = 0;
    int collected = 0;
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) return std::nullopt;
        if (isBase64WhiteSpace(c) || c == '=') continue;
        uint8_t value = table[u];
        if (value == kNotALetter) return std::nullopt;
        group = (group << 6) | value;
        if (++collected == 4) {
            out.push_back(static_cast<uint8_t>(group >> 16));
            out.push_back(static_cast<uint8_t>(group >> 8));
            out.push_back(static_cast<uint8_t>(group));
            group = 0;
            collected = 0;
        }
    }
    if (collected == 1) return std::nullopt;
    if (collected == 2) {
        out.push_back(static_cast<uint8_t>(group >> 4));
    } else if (collected == 3) {
        out.push_back(static_cast<uint8_t>(group >> 10));
        out.push_back(static_cast<uint8_t>(group >> 2));
    }
    return out;
}

std::optional<std::string> textFromBase64String(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::string();
    std::optional<ByteBuffer> bytes = dataWithBase64EncodedString(*text);
    if (!bytes) return std::string();
    std::string decoded(bytes->begin(), bytes->end());
    if (!plat::utf8::isValid(decoded)) return std::nullopt;
    return decoded;
}

bool isBase64Data(std::string_view text) {
    if (plat::utf8::utf16Length(text) % 4 != 0) return false;
    const auto& table = decodingTable();
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (c == '=') continue;
        if (u >= 0x80 || table[u] == kNotALetter) return false;
    }
    return true;
}

std::string hexadecimalString(const ByteBuffer& data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t b : data) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0F];
    }
    return out;
}

ByteBuffer hexToBytes(std::string_view text) {
    ByteBuffer out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        // Each pair is scanned on its own: leading blanks skipped, reading
        // stops at the first non-digit; a pair without digits gives 0.
        unsigned value = 0;
        size_t j = i;
        while (j < i + 2 && isBase64WhiteSpace(text[j])) ++j;
        for (; j < i + 2; ++j) {
            char c = text[j];
            int digit = (c >= '0' && c <= '9') ? c - '0'
                      : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                      : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
            if (digit < 0) break;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        out.push_back(static_cast<uint8_t>(value & 0xFF));
    }
    return out;
}

std::optional<ByteBuffer> gzipDeflate(const ByteBuffer& data) {
    if (data.empty()) return data;
    if (data.size() > UINT32_MAX) return std::nullopt;
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    ByteBuffer out(kDeflateStep);
    int status = Z_OK;
    // Each call finishes into the free space; when it fills the buffer the
    // buffer grows by another step and the call is repeated.
    while (status == Z_OK || status == Z_BUF_ERROR) {
        if (stream.total_out >= out.size()) out.resize(out.size() + kDeflateStep);
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        status = deflate(&stream, Z_FINISH);
        if (status == Z_BUF_ERROR && stream.avail_out != 0) break;
    }
    deflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    out.resize(stream.total_out);
    return out;
}

namespace {

// Deflate never packs better than about 1032 to 1.
constexpr size_t kLargestDeflateRatio = 1032;

// The uncompressed size a gzip member's trailer records (ISIZE, the size
// modulo 2^32, in its last four bytes), when the data is gzip and the size
// could come from data of this length; only a hint: the inflate still grows
// past it or stops short of it as the stream says.
std::optional<size_t> gzipSizeHint(const ByteBuffer& data) {
    if (data.size() < 18 || data[0] != 0x1f || data[1] != 0x8b) return std::nullopt;
    const size_t end = data.size();
    const size_t recorded = size_t(data[end - 4]) | size_t(data[end - 3]) << 8 | size_t(data[end - 2]) << 16 |
                            size_t(data[end - 1]) << 24;
    if (recorded == 0 || recorded > data.size() * kLargestDeflateRatio) return std::nullopt;
    return recorded;
}

}  // namespace

std::optional<ByteBuffer> gzipInflate(const ByteBuffer& data, std::optional<size_t> maxOutput) {
    if (data.empty()) return data;
    if (data.size() > UINT32_MAX) return std::nullopt;
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    if (inflateInit2(&stream, 47) != Z_OK) return std::nullopt;
    // Start at one and a half times the input and double on every refill, so
    // a small, highly compressed input costs linear copying, not quadratic.
    // When the gzip trailer gives a plausible size, that much is reserved up
    // front: the refills then grow within one buffer and copy nothing. Only
    // reserved, not filled, so a trailer that lies costs address space, not
    // memory.
    ByteBuffer out;
    if (std::optional<size_t> hint = gzipSizeHint(data)) {
        try {
            out.reserve(maxOutput ? std::min(*hint, std::max<size_t>(*maxOutput, 1)) : *hint);
        } catch (const std::bad_alloc&) {
        }
    }
    size_t capacity = std::max<size_t>(data.size() + data.size() / 2, 64);
    if (maxOutput) capacity = std::min(capacity, std::max<size_t>(*maxOutput, 1));
    out.resize(capacity);
    bool finished = false;
    bool tooLarge = false;
    while (true) {
        if (stream.total_out >= out.size()) {
            if (maxOutput && out.size() >= *maxOutput) {
                // Full at the cap: one more byte would exceed it.
                Bytef probe;
                stream.next_out = &probe;
                stream.avail_out = 1;
                int status = inflate(&stream, Z_SYNC_FLUSH);
                if (status == Z_STREAM_END && stream.avail_out == 1) finished = true;
                else tooLarge = true;
                break;
            }
            size_t grown = out.size() * 2;
            if (out.capacity() > out.size()) grown = std::min(grown, out.capacity());
            if (maxOutput) grown = std::min(grown, *maxOutput);
            out.resize(grown);
        }
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - stream.total_out, UINT32_MAX));
        int status = inflate(&stream, Z_SYNC_FLUSH);
        if (status == Z_STREAM_END) {
            finished = true;
            break;
        }
        if (status != Z_OK) break;
    }
    size_t produced = stream.total_out;
    bool closed = inflateEnd(&stream) == Z_OK;
    if (!closed || !finished || tooLarge) return std::nullopt;
    out.resize(produced);
    return out;
}

ByteBuffer dataWithData(const ByteBuffer& first, const ByteBuffer& second) {
    ByteBuffer out;
    out.reserve(first.size() + second.size());
    out.insert(out.end(), first.begin(), first.end());
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

}  // namespace lumoro
