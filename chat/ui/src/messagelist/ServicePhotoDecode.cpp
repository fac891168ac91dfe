/*
 * Decodes a picture once, on whichever thread claims it first: the global queue's or that of a
 * caller of picture(). Moving from Queued to Decoding under the lock is the claim, so the loser
 * returns or waits.
 */
#include "ServicePhotoDecode.h"

#include "platform/core/DispatchQueue.h"

namespace lumoro {

std::shared_ptr<ServicePhotoDecode> ServicePhotoDecode::start(std::filesystem::path path, Decoder decoder) {
    auto decode = std::make_shared<ServicePhotoDecode>(std::move(path), std::move(decoder));
    plat::DispatchQueue::global()->async([weak = std::weak_ptr<ServicePhotoDecode>(decode)] {
        if (auto alive = weak.lock()) alive->decodeIfQueued();
    });
    return decode;
}

ServicePhotoDecode::ServicePhotoDecode(std::filesystem::path path, Decoder decoder)
    : path_(std::move(path)), decoder_(std::move(decoder)) {}

bool ServicePhotoDecode::decodeIfQueued() {
    {
        std::lock_guard held(lock_);
        if (state_ != State::Queued) return false;
        state_ = State::Decoding;
    }
    plat::ImagePtr decoded;
    try {
        // Runs without the lock, so that another caller can see Decoding and wait on the
        // condition.
        decoded = decoder_(path_);
    } catch (const std::exception&) {
        // Out of memory for the pixels: shown as unreadable rather than waited for.
    }
    {
        std::lock_guard held(lock_);
        picture_ = std::move(decoded);
        // Set after a caught failure too, with a null picture; otherwise waiters would never wake.
        state_ = State::Done;
    }
    done_.notify_all();
    return true;
}

plat::ImagePtr ServicePhotoDecode::picture() {
    decodeIfQueued();
    std::unique_lock held(lock_);
    done_.wait(held, [this] { return state_ == State::Done; });
    return picture_;
}

}  // namespace lumoro
