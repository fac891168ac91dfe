#pragma once
// Directory pictures already decoded, by file: the same people's pictures are
// drawn again and again (the contact list's rows, the call prompt, the
// toolbar), and decoding one costs far more than looking it up. A file whose
// inode, time or size changed since (a picture fetched again) is decoded
// again. Each caller gets pixels of its own, so a change one makes reaches
// no other. Bounded by the pixels kept; the least recently used go first.
// Any thread.

#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/ui/Image.h"

namespace lumoro {

class DecodedPictures {
public:
    static constexpr size_t kMostBytes = size_t{4} << 20;

    // The picture in `file`, or none when there is no such file or it is no
    // picture.
    plat::ImagePtr picture(const std::filesystem::path& file);

private:
    struct Stamp {
        uint64_t inode = 0;  // a picture fetched again is moved into place: a new inode
        int64_t modifiedNs = 0;
        int64_t bytes = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Kept {
        std::filesystem::path file;
        Stamp stamp;
        plat::ImagePtr image;
        size_t pixelBytes = 0;
    };
    static std::optional<Stamp> stampOf(const std::filesystem::path& file);
    void keep(const std::filesystem::path& file, const Stamp& stamp, const plat::ImagePtr& image);

    std::mutex mutex_;
    std::list<Kept> kept_;  // most recently used first
    std::unordered_map<std::string, std::list<Kept>::iterator> byFile_;
    size_t keptBytes_ = 0;
};

}  // namespace lumoro
