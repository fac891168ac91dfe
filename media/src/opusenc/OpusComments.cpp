/*
 * Builds the OpusTags packet in one byte string: an 8-byte magic, a length-prefixed vendor text,
 * an entry count, then length-prefixed entries, with all integers little-endian. Initialise the
 * block before adding, since the count is found through the vendor length, and pad after the last
 * add, since new entries go at the end.
 */
#include "media/opusenc/OpusComments.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace lumoro::opusenc {

namespace {
void append_le32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}
uint32_t read_le32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + size_t(i)]);
    return value;
}
void write_le32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}
// Where the comment count lies: after "OpusTags", the vendor length and text.
size_t count_offset(const std::string& bytes) { return 12 + read_le32(bytes, 8); }
}  // namespace

bool comment_init(CommentBlock& block, const char* vendor_string) {
    try {
        const size_t vendor_length = std::strlen(vendor_string);
        block.bytes.clear();
        block.bytes.reserve(8 + 4 + vendor_length + 4);
        block.bytes.append("OpusTags", 8);
        append_le32(block.bytes, uint32_t(vendor_length));
        block.bytes.append(vendor_string, vendor_length);
        append_le32(block.bytes, 0);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "malloc failed in comment_init()\n");
        return false;
    }
    return true;
}

// A null tag stores value as it stands, so the caller supplies its own name and equals sign. Tag
// artist with value Bo makes an entry of 6 + 1 + 2 = 9 bytes.
bool comment_add(CommentBlock& block, const char* tag, const char* value) {
    const size_t tag_length = tag ? std::strlen(tag) + 1 : 0;
    const size_t value_length = std::strlen(value);
    if (tag_length + value_length > UINT32_MAX - block.bytes.size()) {
        std::fprintf(stderr, "realloc failed in comment_add()\n");
        return false;
    }
    try {
        // Built apart so that a failed allocation leaves the block untouched; the count goes up
        // only once the entry is in place.
        std::string entry;
        append_le32(entry, uint32_t(tag_length + value_length));
        if (tag) entry.append(tag).push_back('=');
        entry.append(value, value_length);
        block.bytes += entry;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "realloc failed in comment_add()\n");
        return false;
    }
    const size_t at = count_offset(block.bytes);
    write_le32(block.bytes, at, read_le32(block.bytes, at) + 1);
    return true;
}

bool comment_pad(CommentBlock& block, int amount) {
    if (amount <= 0) return true;
    // One less than a multiple of 255, so the last Ogg segment is filled to 254 bytes without
    // needing another. 100 bytes with 512 asked give (867 / 255) * 255 - 1 = 764, in three
    // segments.
    const size_t target = ((size_t(amount) + block.bytes.size() + 255) / 255) * 255 - 1;
    try {
        if (target > block.bytes.size()) block.bytes.resize(target, '\0');
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "realloc failed in comment_pad()\n");
        return false;
    }
    return true;
}

unsigned comment_count(const CommentBlock& block) { return read_le32(block.bytes, count_offset(block.bytes)); }

}  // namespace lumoro::opusenc
