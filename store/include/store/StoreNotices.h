#pragma once
// What the stores have to tell the user: messages that cannot be saved (and
// that they are saved again), messages no longer received, a damaged store
// set aside, a store opened read-only, and a received document not saved or
// saved in a moved folder when the desktop has no notification service to
// say it. The stores open before any window exists, so a notice posted
// before the application listens is held and handed over when it does.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace lumoro {

struct StoreNotice {
    enum class Kind { SavingFails, ReceivingStops, SavingWorksAgain, StoreSetAside, StoreReadOnly };
    Kind kind = Kind::SavingFails;
    std::string title;  // one line, the alert's message
    std::string text;   // what happened, where things are kept, what the user may do
};

class StoreNotices {
public:
    using Listener = std::function<void(const StoreNotice&)>;

    static StoreNotices& shared();

    // To the listener on the caller's thread, or held until there is one.
    void post(StoreNotice notice);
    void post(StoreNotice::Kind kind, std::string title, std::string text);
    // Takes the notices held so far, then every later one; null stops listening.
    void setListener(Listener listener);

private:
    std::mutex mutex_;
    Listener listener_;
    std::vector<StoreNotice> held_;
};

}  // namespace lumoro
