#pragma once
// The Ogg Opus comment header (RFC 7845 section 5.2) as one growing byte
// block: "OpusTags", the vendor text, the comment count, the comments, and
// zero padding that fills the packet's lacing segments exactly.

#include <string>

namespace lumoro::opusenc {

struct CommentBlock {
    std::string bytes;
};

// false (with the line printed) when memory runs out.
bool comment_init(CommentBlock& block, const char* vendor_string);
// `tag` "name" and `value`, written "name=value"; without a name the value alone.
bool comment_add(CommentBlock& block, const char* tag, const char* value);
// Grows the block to ((padding + length + 255) / 255) * 255 - 1 bytes.
bool comment_pad(CommentBlock& block, int amount);
// The comment count stored in the block.
unsigned comment_count(const CommentBlock& block);

}  // namespace lumoro::opusenc
