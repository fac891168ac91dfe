#pragma once
// Walks the block structure of a GIF file without decoding any pixels: the
// frame count, each frame's delay and the loop count come from the headers
// alone, so an animation can be listed before a single frame is decoded.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace plat::gif {

struct Structure {
    // One entry per frame, in file order, in seconds as written (0 when the
    // file gives none).
    std::vector<double> delays;
    // The loop count of the file's looping extension; 0 when absent.
    uint64_t loopCount = 0;
};

// The structure of `data`, or none when it is not a GIF or its blocks break
// off before the end (a truncated or damaged file). A file that ends cleanly
// after a frame without its trailer byte is accepted.
std::optional<Structure> scan(std::string_view data);

// The same for the file open in `file` (read from its start, `size` bytes
// long), read in order through the stream's buffer.
std::optional<Structure> scanFile(std::FILE* file, uint64_t size);

bool looksLikeGif(std::string_view data);

}  // namespace plat::gif
