#pragma once
// Where the chat model's schema requests end: the chat model has no
// transport of its own, so the senders' transport steps build their requests
// and hand them here, where they are dropped. An observer (tests, a future
// transport) may look at each one as it goes by, on the thread that built it.

#include <functional>
#include <memory>

#include "schema/Schema.h"

namespace lumoro {

class DroppedRequests {
public:
    using Observer = std::function<void(const std::shared_ptr<TLApiObject>& request)>;
    static void drop(const std::shared_ptr<TLApiObject>& request);
    // Null removes the observer.
    static void setObserver(Observer observer);
};

}  // namespace lumoro
