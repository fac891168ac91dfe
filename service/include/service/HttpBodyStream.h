#pragma once
// A request body made in pieces while it goes out, so that a large file is
// never held whole. `open` runs on the HTTP client's worker thread each time
// the body must be sent from its start and gives a reader; the reader fills
// up to `room` bytes of `buffer` and answers how many it gave (0 only at the
// end), or nothing when the body cannot be made, which ends the request with
// a read error. The pieces add up to `size` bytes, no more and no fewer.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace lumoro {

struct HttpBodyStream {
    using Reader = std::function<std::optional<size_t>(char* buffer, size_t room)>;
    uint64_t size = 0;
    std::function<Reader()> open;
};

}  // namespace lumoro
