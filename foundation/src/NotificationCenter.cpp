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
    registrations_.push_back(std::move(registration));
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
    if (removedCount_ * 2 > registrations_.size()) dropGoneRegistrations();
}

// Drops the removed registrations and those whose observer went away without
// removing itself. Called with the mutex held.
void NotificationCenter::dropGoneRegistrations() {
    for (const auto& registration : registrations_) {
        if (registration->removed || !registration->observer.expired()) continue;
        registration->removed = true;
        auto entry = byObserver_.find(registration->observerKey);
        if (entry == byObserver_.end()) continue;
        auto& list = entry->second;
        list.erase(std::remove(list.begin(), list.end(), registration), list.end());
        if (list.empty()) byObserver_.erase(entry);
    }
    auto gone = std::remove_if(registrations_.begin(), registrations_.end(),
                               [](const auto& registration) { return bool(registration->removed); });
    registrations_.erase(gone, registrations_.end());
    removedCount_ = 0;
}

std::vector<std::shared_ptr<NotificationCenter::Registration>> NotificationCenter::registrationsFor(
    const std::string& name) {
    std::lock_guard lock(mutex_);
    dropGoneRegistrations();
    std::vector<std::shared_ptr<Registration>> matching;
    for (const auto& registration : registrations_) {
        if (registration->name == name) matching.push_back(registration);
    }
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
    return std::count_if(registrations_.begin(), registrations_.end(), [&](const auto& registration) {
        return registration->name == name && !registration->removed && !registration->observer.expired();
    });
}

}  // namespace lumoro
