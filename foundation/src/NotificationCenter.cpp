#include "foundation/NotificationCenter.h"

#include <algorithm>
#include <atomic>

#include "foundation/LoopingUtils.h"

namespace lumoro {

struct NotificationCenter::Registration {
    const void* observerKey = nullptr;
    std::weak_ptr<const void> observer;
    std::string name;
    Handler handler;
    // Set by removeObserver; checked right before each call so that a
    // removal made by an earlier handler of the same post takes effect.
    std::atomic<bool> removed{false};
};

NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* instance = new NotificationCenter();
    return *instance;
}

void NotificationCenter::addObserver(const std::shared_ptr<const void>& observer, const std::string& name,
                                     Handler handler) {
    if (!observer || !handler) return;
    auto registration = std::make_shared<Registration>();
    registration->observerKey = observer.get();
    registration->observer = observer;
    registration->name = name;
    registration->handler = std::move(handler);
    std::lock_guard lock(mutex_);
    byObserver_[registration->observerKey].push_back(registration);
    byName_[name].push_back(std::move(registration));
    // Observers that went away without removing themselves are dropped once
    // the registrations have doubled since the last look.
    if (++registrationCount_ > 2 * std::max<size_t>(liveAtLastDrop_, 64)) dropGoneRegistrations();
}

void NotificationCenter::removeObserver(const void* observer) {
    if (!observer) return;
    std::lock_guard lock(mutex_);
    auto found = byObserver_.find(observer);
    if (found == byObserver_.end()) return;
    for (const auto& registration : found->second) registration->removed = true;
    removedCount_ += found->second.size();
    byObserver_.erase(found);
    // Removed registrations are skipped until they are the larger part.
    if (removedCount_ * 2 > registrationCount_) dropGoneRegistrations();
}

// Drops the removed registrations and those whose observer went away without
// removing itself. Called with the mutex held.
void NotificationCenter::dropGoneRegistrations() {
    size_t live = 0;
    for (auto entry = byName_.begin(); entry != byName_.end();) {
        auto& list = entry->second;
        for (const auto& registration : list) {
            if (registration->removed || !registration->observer.expired()) continue;
            registration->removed = true;
            auto owner = byObserver_.find(registration->observerKey);
            if (owner == byObserver_.end()) continue;
            auto& owned = owner->second;
            owned.erase(std::remove(owned.begin(), owned.end(), registration), owned.end());
            if (owned.empty()) byObserver_.erase(owner);
        }
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [](const auto& registration) { return bool(registration->removed); }),
                   list.end());
        live += list.size();
        entry = list.empty() ? byName_.erase(entry) : std::next(entry);
    }
    registrationCount_ = liveAtLastDrop_ = live;
    removedCount_ = 0;
}

// Only the name's own registrations are looked at: a post does not walk the
// registrations of every other name (thousands, with a long list of rows).
std::vector<std::shared_ptr<NotificationCenter::Registration>> NotificationCenter::registrationsFor(
    const std::string& name) {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Registration>> matching;
    auto found = byName_.find(name);
    if (found == byName_.end()) return matching;
    matching.reserve(found->second.size());
    for (const auto& registration : found->second)
        if (!registration->removed) matching.push_back(registration);
    return matching;
}

void NotificationCenter::post(const std::string& name, std::any object, UserInfoPtr userInfo) {
    auto matching = registrationsFor(name);
    if (matching.empty()) return;
    const NotificationEvent event{name, std::move(object), std::move(userInfo)};
    for (const auto& registration : matching) {
        if (registration->removed) continue;
        // Holding the observer for the length of the call: it cannot be
        // destroyed on another thread while its handler runs.
        auto alive = registration->observer.lock();
        if (!alive) continue;
        registration->handler(event);
    }
}

void NotificationCenter::postOnMainThread(const std::string& name, std::any object, UserInfoPtr userInfo) {
    LoopingUtils::runOnMainQueueAsync(
        [this, name, object = std::move(object), userInfo = std::move(userInfo)]() mutable {
            post(name, std::move(object), std::move(userInfo));
        });
}

size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto found = byName_.find(name);
    if (found == byName_.end()) return 0;
    return std::count_if(found->second.begin(), found->second.end(), [](const auto& registration) {
        return !registration->removed && !registration->observer.expired();
    });
}

}  // namespace lumoro
