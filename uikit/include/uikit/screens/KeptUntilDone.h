#pragma once
// What a screen shows that nobody else holds (a window of its own with its
// controller, an alert), kept from its showing until it is done. A released
// one lives on until the next turn of the main queue, so the click or reply
// that finished it runs its course first. Main thread.

#include <memory>
#include <vector>

#include "platform/core/MainQueue.h"

namespace lumoro {

template <class T>
class KeptUntilDone {
public:
    T* keep(std::shared_ptr<T> item) {
        items_.push_back(std::move(item));
        return items_.back().get();
    }
    // Lets it go; none when it was not kept (released already).
    std::shared_ptr<T> release(const T* item) {
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (it->get() != item) continue;
            std::shared_ptr<T> kept = *it;
            items_.erase(it);
            plat::dispatchMain([kept] {});
            return kept;
        }
        return nullptr;
    }
    // The first kept one that `matches` takes; none when no one is.
    template <class Matches>
    const T* find(Matches matches) const {
        for (const auto& item : items_)
            if (matches(*item)) return item.get();
        return nullptr;
    }

private:
    std::vector<std::shared_ptr<T>> items_;
};

}  // namespace lumoro
