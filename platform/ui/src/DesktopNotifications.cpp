/*
 * Delivers desktop notices through the session bus's notification service, or writes them to the
 * log when that service cannot be reached. The factories at the end choose between the two and
 * probe the bus only on the main thread. On the bus route a notice is queued to the main thread,
 * sent without waiting, and its user info is stored under the id in the service's reply. A later
 * action or reply signal looks that id up and hands the stored info to the activation handler. The
 * handler and the stored infos are shared between threads under one mutex.
 */
#include "platform/ui/DesktopNotifications.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include "platform/core/SessionBus.h"
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>
#include <atomic>
#include <map>
#include <mutex>

#include "NotificationBusListener.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace plat {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr const char* kAppName = "Lumoro Phone";
// How many delivered notices keep their user info for a later activation.
constexpr size_t kRememberedNotices = 64;

void logNotice(const DesktopNotice& notice, const char* why) {
    log::writef(log::Level::Info, "Desktop notice (%s): %s: %s", why, notice.title.c_str(), notice.body.c_str());
}

// The activation handler is dropped here because a logged line can never be clicked.
class LoggingNotifications final : public DesktopNotifications {
public:
    void deliver(const DesktopNotice& notice) override { logNotice(notice, "no notification service"); }
    void setActivationHandler(NoticeActivation) override {}
    bool usesNotificationService() const override { return false; }
};

// Instances must be owned by a shared_ptr, since listen, deliver and send call shared_from_this.
// Callbacks hold weak pointers, so a pending one neither keeps the object alive nor touches it
// after it is gone.
class BusNotifications final : public DesktopNotifications, public std::enable_shared_from_this<BusNotifications> {
public:
    explicit BusNotifications(QDBusConnection connection) : connection_(std::move(connection)) {}

    // Subscribes to the service's signals; on the main thread.
    void listen() {
        listener_ = std::make_unique<qt::NotificationBusListener>();
        // This cannot move into the constructor: shared_from_this throws until a shared_ptr owns
        // the object.
        std::weak_ptr<BusNotifications> weak = shared_from_this();
        listener_->onAction = [weak](unsigned id, const QString& key) {
            // The reply itself arrives as its own signal.
            if (key == "inline-reply") return;
            // Any other key, "default" included, ends in the same activation without text, so the
            // handler tells a click from a reply by whether the optional is set.
            if (auto self = weak.lock()) self->activated(id, std::nullopt);
        };
        listener_->onReply = [weak](unsigned id, const QString& text) {
            if (auto self = weak.lock()) self->activated(id, text.toStdString());
        };
        // Once a notice is closed its id is unknown here, and a later action signal for it is
        // ignored.
        listener_->onClosed = [weak](unsigned id) {
            if (auto self = weak.lock()) self->forget(id);
        };
        // The SLOT strings are matched by text against the listener's declared slots, so a changed
        // signature shows up at run time and not when compiling.
        connection_.connect(kService, kPath, kInterface, "ActionInvoked", listener_.get(),
                            SLOT(actionInvoked(uint, QString)));
        connection_.connect(kService, kPath, kInterface, "NotificationReplied", listener_.get(),
                            SLOT(notificationReplied(uint, QString)));
        connection_.connect(kService, kPath, kInterface, "NotificationClosed", listener_.get(),
                            SLOT(notificationClosed(uint, uint)));
    }

    ~BusNotifications() override {
        // The listener is a Qt object of the main thread.
        if (listener_) {
            // Ownership is released to a plain pointer so that the queued lambda can carry it. The
            // last owner may let go on any thread, hence the thread test.
            auto* listener = listener_.release();
            if (isMainThread()) {
                delete listener;
            } else {
                runOnMainQueue([listener] { delete listener; });
            }
        }
    }

    void deliver(const DesktopNotice& notice) override {
        std::weak_ptr<BusNotifications> weak = shared_from_this();
        // The notice is captured by copy because the caller's object may be gone by the time the
        // main queue runs this.
        runOnMainQueue([weak, notice] {
            if (auto self = weak.lock()) self->send(notice);
        });
    }

    void setActivationHandler(NoticeActivation handler) override {
        std::lock_guard guard(mutex_);
        handler_ = std::move(handler);
    }

    bool usesNotificationService() const override { return true; }

private:
    void send(const DesktopNotice& notice) {
        // The list holds pairs of key and label, so an action takes two entries: a notice that
        // offers a reply sends four strings, the others two.
        QStringList actions{"default", "Open"};
        if (notice.offersReply) actions << "inline-reply" << "Reply";
        QVariantMap hints;
        if (!notice.soundName.empty()) hints.insert("sound-name", QString::fromStdString(notice.soundName));
        if (!notice.iconPath.empty()) hints.insert("image-path", QString::fromStdString(notice.iconPath));
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
        // Order and types must match the Notify signature, which is why the numbers are cast. Id 0
        // asks for a new notice instead of replacing one, and -1 leaves the display time to the
        // service.
        call << QString(kAppName) << uint(0) << QString::fromStdString(notice.iconPath)
             << QString::fromStdString(notice.title) << QString::fromStdString(notice.body) << actions << hints
             << int(-1);
        // The call is asynchronous, so the main thread does not stall on a slow service; after
        // 5000 ms it finishes with an error. The watcher has no parent and lives until its
        // finished handler disposes of it.
        auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, 5000));
        std::weak_ptr<BusNotifications> weak = shared_from_this();
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [weak, notice](QDBusPendingCallWatcher* w) {
            QDBusPendingReply<uint> reply = *w;
            // Deletion is deferred because the watcher is still emitting the signal that runs this
            // lambda.
            w->deleteLater();
            if (reply.isError()) {
                log::writef(log::Level::Warn, "The notification service refused a notice: %s",
                            reply.error().message().toStdString().c_str());
                // A timeout lands here too, so the notice still leaves a trace in the log.
                logNotice(notice, "refused");
                return;
            }
            // The service picks the id, so signals about this notice can be matched only from here
            // on.
            if (auto self = weak.lock()) self->remember(reply.value(), notice.userInfo);
        });
    }

    void remember(unsigned id, const Value& userInfo) {
        std::lock_guard guard(mutex_);
        // The map is ordered by id and trimmed from its lowest one: with ids 1 to 64 stored,
        // adding 65 drops 1, and a later click on notice 1 does nothing.
        delivered_[id] = userInfo;
        while (delivered_.size() > kRememberedNotices) delivered_.erase(delivered_.begin());
    }

    void forget(unsigned id) {
        std::lock_guard guard(mutex_);
        delivered_.erase(id);
    }

    // Copies what it needs under the lock and calls the handler after releasing it, so a handler
    // may call setActivationHandler without deadlocking. The entry stays stored, and the same
    // notice can be activated again until it is closed or trimmed.
    void activated(unsigned id, const std::optional<std::string>& reply) {
        NoticeActivation handler;
        Value userInfo;
        {
            std::lock_guard guard(mutex_);
            auto found = delivered_.find(id);
            if (found == delivered_.end()) return;  // another application's notice
            userInfo = found->second;
            handler = handler_;
        }
        if (handler) handler(userInfo, reply);
    }

    QDBusConnection connection_;
    std::unique_ptr<qt::NotificationBusListener> listener_;
    std::mutex mutex_;
    NoticeActivation handler_;
    std::map<unsigned, Value> delivered_;
};

// A service that is not running still counts when the bus can start it on demand. A failed query
// counts as unavailable.
bool serviceAvailable(QDBusConnection& connection) {
    if (!connection.isConnected()) return false;
    QDBusConnectionInterface* bus = connection.interface();
    if (!bus) return false;
    if (bus->isServiceRegistered(kService)) return true;
    QDBusReply<QStringList> activatable = bus->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(kService);
}

std::shared_ptr<DesktopNotifications> connectTo(QDBusConnection connection) {
    if (!QCoreApplication::instance() || !isMainThread()) {
        log::write(log::Level::Info, "Desktop notices go to the log: no toolkit application on this thread");
        return DesktopNotifications::loggingOnly();
    }
    if (!serviceAvailable(connection)) {
        log::write(log::Level::Info, "Desktop notices go to the log: no notification service on the session bus");
        return DesktopNotifications::loggingOnly();
    }
    auto notifications = std::make_shared<BusNotifications>(std::move(connection));
    notifications->listen();
    return notifications;
}

}  // namespace

std::shared_ptr<DesktopNotifications> DesktopNotifications::loggingOnly() {
    return std::make_shared<LoggingNotifications>();
}

// The first call on the main thread decides for the rest of the process, even when the outcome is
// the log. The lock is held while connecting, so a concurrent caller waits for that decision.
std::shared_ptr<DesktopNotifications> DesktopNotifications::standard() {
    static std::mutex mutex;
    static std::shared_ptr<DesktopNotifications> shared;
    std::lock_guard guard(mutex);
    if (shared) return shared;
    // The bus connection is made on the main thread; a notice asked for
    // elsewhere before that goes to the log without deciding for later ones.
    if (!isMainThread()) return loggingOnly();
    if (!hasSessionBus()) {
        log::write(log::Level::Info, "Desktop notices go to the log: no session bus");
        shared = loggingOnly();
    } else {
        shared = connectTo(QDBusConnection::sessionBus());
    }
    return shared;
}

std::shared_ptr<DesktopNotifications> DesktopNotifications::connectToSessionBus() {
    if (!hasSessionBus()) return loggingOnly();
    static std::atomic<int> counter{0};
    // The counter gives each connection a name of its own; Qt would hand back the existing
    // connection for a name already in use.
    const QString name = QString("lumoro-notices-%1").arg(++counter);
    // By address: the bus library keeps the first session address it read.
    return connectTo(QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), name));
}

}  // namespace plat
