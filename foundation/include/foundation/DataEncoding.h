#pragma once
// Byte-and-text conversions: Base64 with a plausibility test, hexadecimal
// texts, gzip over zlib, joining buffers and reversing sequences. Failure is
// an absent result.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumoro {

using ByteBuffer = std::vector<uint8_t>;

// Standard-alphabet Base64 on one line. `length` is accepted for the callers
// that pass the byte count and has no effect.
std::string base64StringFromData(const ByteBuffer& data, int32_t length = 0);
std::string base64StringFromText(std::string_view bytes);
// Skips white space and "=" anywhere; none for any other non-alphabet
// character, a non-ASCII character or a lone trailing letter.
std::optional<ByteBuffer> dataWithBase64EncodedString(std::string_view text);
// "" for an absent or empty text and for Base64 that does not decode; none
// when the decoded bytes are not UTF-8.
std::optional<std::string> textFromBase64String(const std::optional<std::string>& text);
// Length a multiple of four UTF-16 units and nothing outside the alphabet and "=".
bool isBase64Data(std::string_view text);

std::string hexadecimalString(const ByteBuffer& data);
// Pairs of characters read as hexadecimal; a last single character is ignored.
ByteBuffer hexToBytes(std::string_view text);

// gzip-wrapped deflate at zlib's default level; empty input gives empty output.
std::optional<ByteBuffer> gzipDeflate(const ByteBuffer& data);
// Inflates a gzip or zlib stream (detected from its header). For input from
// outside, pass `maxOutput`: a stream that would inflate beyond it gives none.
std::optional<ByteBuffer> gzipInflate(const ByteBuffer& data, std::optional<size_t> maxOutput = std::nullopt);

ByteBuffer dataWithData(const ByteBuffer& first, const ByteBuffer& second);

template <typename T>
std::vector<T> reversedArray(const std::vector<T>& items) {
    std::vector<T> out;
    out.reserve(items.size());
    out.assign(items.rbegin(), items.rend());
    return out;
}

template <typename T>
void reverse(std::vector<T>& items) {
    std::reverse(items.begin(), items.end());
}

}  // namespace lumoro
