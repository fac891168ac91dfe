#pragma once
// A registry of named observers. Two centres exist: the application's event
// bus (owned by `Notification`, every observer runs on the main thread) and
// the default centre, which runs observers on the thread that posts.
//
// The centre never owns an observer and never calls one that is gone: each
// registration keeps a weak reference to its observer and locks it for the
// length of the call, so an observer destroyed without removing itself
// simply stops receiving, and one cannot be destroyed while its handler runs.
// Observers are therefore objects held by std::shared_ptr.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/NotificationEvent.h"

namespace lumoro {

class NotificationCenter {
public:
    using Handler = std::function<void(const NotificationEvent&)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process's default centre: observers run on the posting thread.
    static NotificationCenter& defaultCenter();

    // Registers `handler` for `name` from any sender, on behalf of `observer`.
    // The handler runs only while the observer still exists. Registering the
    // same observer for the same name twice delivers the event twice.
    void addObserver(const std::shared_ptr<const void>& observer, const std::string& name, Handler handler);

    // Registers a member operation, the way screens observe: `observer->*method(event)`.
    template <class T>
    void addObserver(const std::shared_ptr<T>& observer, void (T::*method)(const NotificationEvent&),
                     const std::string& name) {
        std::weak_ptr<T> weak = observer;
        addObserver(std::static_pointer_cast<const void>(observer), name, [weak, method](const NotificationEvent& event) {
            if (auto self = weak.lock()) ((*self).*method)(event);
        });
    }
    // Handlers that take no argument ignore the notification.
    template <class T>
    void addObserver(const std::shared_ptr<T>& observer, void (T::*method)(), const std::string& name) {
        std::weak_ptr<T> weak = observer;
        addObserver(std::static_pointer_cast<const void>(observer), name, [weak, method](const NotificationEvent&) {
            if (auto self = weak.lock()) ((*self).*method)();
        });
    }

    // Removes every registration of the observer, for all names. After it
    // returns none of the observer's handlers starts again, also for events
    // already queued for delivery.
    void removeObserver(const void* observer);
    template <class T>
    void removeObserver(const std::shared_ptr<T>& observer) {
        removeObserver(static_cast<const void*>(observer.get()));
    }

    // Calls every live handler registered for the event's name, in
    // registration order, on the calling thread, before returning.
    void post(const std::string& name, std::any object = {}, UserInfoPtr userInfo = nullptr);

    // Posts on the main thread: at once when called there, otherwise queued
    // to the main queue (the event's name, object and user info are kept
    // alive until delivery) and the call returns at once.
    void postOnMainThread(const std::string& name, std::any object = {}, UserInfoPtr userInfo = nullptr);

    // Live registrations for a name (used by diagnostics and tests).
    size_t observerCount(const std::string& name) const;

    struct Registration;

private:
    std::vector<std::shared_ptr<Registration>> registrationsFor(const std::string& name);
    void dropGoneRegistrations();

    mutable std::mutex mutex_;
    // Registrations by name, each list in registration order.
    std::unordered_map<std::string, std::vector<std::shared_ptr<Registration>>> byName_;
    // The same registrations by observer, so that removing one observer does
    // not walk every registration (a list of thousands of rows, each with its
    // own registration, would take quadratic time to tear down).
    std::unordered_map<const void*, std::vector<std::shared_ptr<Registration>>> byObserver_;
    size_t registrationCount_ = 0;  // in byName_, removed ones included
    size_t liveAtLastDrop_ = 0;
    size_t removedCount_ = 0;  // marked removed, still in byName_
};

}  // namespace lumoro
