#pragma once
// Forwards a notification of the default centre to a target without keeping
// the target alive: once the target has gone, notifications are dropped. The
// proxy stays subscribed from its making to its end. The target is called on
// the posting thread.

#include <functional>
#include <memory>
#include <string>

#include "foundation/NotificationCenter.h"

namespace lumoro {

class SVObserverProxy : public std::enable_shared_from_this<SVObserverProxy> {
public:
    using Forward = std::function<void(const std::shared_ptr<void>& target, const NotificationEvent& event)>;

    // Subscribed at once; `targetSelector` is called with the live target.
    static std::shared_ptr<SVObserverProxy> initWithTarget(const std::shared_ptr<void>& target, Forward targetSelector,
                                                           const std::string& name);
    template <class T>
    static std::shared_ptr<SVObserverProxy> initWithTarget(const std::shared_ptr<T>& target,
                                                           void (T::*method)(const NotificationEvent&),
                                                           const std::string& name) {
        return initWithTarget(std::static_pointer_cast<void>(target),
                              [method](const std::shared_ptr<void>& held, const NotificationEvent& event) {
                                  (static_cast<T*>(held.get())->*method)(event);
                              },
                              name);
    }
    ~SVObserverProxy();

    void notificationReceived(const NotificationEvent& event);
    const std::string& name() const { return name_; }
    std::shared_ptr<void> target() const { return target_.lock(); }

private:
    std::weak_ptr<void> target_;
    Forward targetSelector_;
    std::string name_;
};

}  // namespace lumoro
