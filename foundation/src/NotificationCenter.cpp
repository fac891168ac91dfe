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
    registrations_.push_back(std::move(registration));
}

void NotificationCenter::removeObserver(const void* observer) {
    if (!observer) return;
    std::lock_guard lock(mutex_);
    auto gone = std::remove_if(registrations_.begin(), registrations_.end(), [&](const auto& registration) {
        if (registration->observerKey != observer) return false;
        registration->removed = true;
        return true;
    });
    registrations_.erase(gone, registrations_.end());
}

std::vector<std::shared_ptr<NotificationCenter::Registration>> NotificationCenter::registrationsFor(
    const std::string& name) {
    std::lock_guard lock(mutex_);
    // Observers that went away without removing themselves are dropped here.
    auto gone = std::remove_if(registrations_.begin(), registrations_.end(),
                               [](const auto& registration) { return registration->observer.expired(); });
    registrations_.erase(gone, registrations_.end());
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
        return registration->name == name && !registration->observer.expired();
    });
}

}  // namespace lumoro
