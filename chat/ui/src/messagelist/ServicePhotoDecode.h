#pragma once
// A service photo's list picture, decoded on the global queue from the moment
// its item is made, so that a page of photo items is made without waiting for
// its pictures. The first to need the picture takes it: a cell shown before
// the queue reached it decodes it there and then, one shown while the queue
// decodes it waits for that decode. An item dropped before its turn costs no
// decode at all.

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/ui/Image.h"

namespace lumoro {

class ServicePhotoDecode : public std::enable_shared_from_this<ServicePhotoDecode> {
public:
    using Decoder = std::function<plat::ImagePtr(const std::filesystem::path&)>;

    // Queues the decode of `path` by `decoder`; the result is none when the decoder gives none.
    static std::shared_ptr<ServicePhotoDecode> start(std::filesystem::path path, Decoder decoder);

    ServicePhotoDecode(std::filesystem::path path, Decoder decoder);
    // The decoded picture (none when unreadable), decoded here if the queue has not begun it.
    plat::ImagePtr picture();

private:
    enum class State { Queued, Decoding, Done };
    // Decodes when no one has begun to; true when this call decoded.
    bool decodeIfQueued();

    const std::filesystem::path path_;
    const Decoder decoder_;
    std::mutex lock_;
    std::condition_variable done_;
    State state_ = State::Queued;
    plat::ImagePtr picture_;
};

}  // namespace lumoro
