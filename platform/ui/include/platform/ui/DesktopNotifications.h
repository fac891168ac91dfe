#pragma once
// Desktop notices outside the application's windows: the freedesktop
// notification service on the session bus, or, where there is no bus, no
// service or no toolkit application, a log line with the notice's texts.
//
// `deliver` may be called on any thread; the bus is spoken to on the main
// thread and the call returns at once. A notice the user activates or answers
// (the service's default action or its inline reply) reaches the activation
// handler on the main thread with the notice's user info.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Value.h"

namespace plat {

struct DesktopNotice {
    std::string title;
    std::string body;
    std::string iconPath;    // an image file, or empty
    std::string soundName;   // a freedesktop sound name, or empty
    Value userInfo = Value::object();
    bool offersReply = false;  // an inline reply field, where the service has one
};

// The user info of the activated notice and, for a reply, the typed text.
using NoticeActivation = std::function<void(const Value& userInfo, const std::optional<std::string>& replyText)>;

class DesktopNotifications {
public:
    virtual ~DesktopNotifications() = default;

    virtual void deliver(const DesktopNotice& notice) = 0;
    virtual void setActivationHandler(NoticeActivation handler) = 0;
    // True while notices go to the notification service rather than the log.
    virtual bool usesNotificationService() const = 0;

    // The one instance of the process: the session bus's service when the
    // bus answers and a toolkit application runs, else the logging fallback.
    static std::shared_ptr<DesktopNotifications> standard();
    // Notices written to the log only.
    static std::shared_ptr<DesktopNotifications> loggingOnly();
    // A fresh connection to the session bus named by the environment now
    // (tests start their own bus); the logging fallback when it does not answer.
    static std::shared_ptr<DesktopNotifications> connectToSessionBus();
};

}  // namespace plat
