/*
 * Shows a count on the application's launcher icon by sending a D-Bus signal, or just remembers
 * the count when there is no bus to send on. Both kinds of badge store the count at once, so
 * reading it back does not depend on the bus; the signal goes out later from the main queue.
 */
#include "platform/ui/LauncherBadge.h"

#include <QCoreApplication>
#include <QDBusConnection>

#include "platform/core/SessionBus.h"
#include <QDBusMessage>
#include <QVariantMap>
#include <atomic>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace plat {

namespace {

constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";

class SilentBadge : public LauncherBadge {
public:
    void setCount(int64_t count) override { count_ = count; }
    int64_t count() const override { return count_; }

private:
    std::atomic<int64_t> count_{0};
};

class BusBadge final : public SilentBadge, public std::enable_shared_from_this<BusBadge> {
public:
    explicit BusBadge(QDBusConnection connection) : connection_(std::move(connection)) {}

    void setCount(int64_t count) override {
        SilentBadge::setCount(count);
        // The block holds a weak pointer, so a queued count does not keep a dropped badge alive.
        // shared_from_this needs the badge to be owned by a shared_ptr, as connectTo makes it.
        std::weak_ptr<BusBadge> weak = shared_from_this();
        runOnMainQueue([weak, count] {
            if (auto self = weak.lock()) self->send(count);
        });
    }

private:
    void send(int64_t count) {
        QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, kInterface, "Update");
        QVariantMap properties;
        // qlonglong is a type Qt marshals to D-Bus as a 64-bit integer. A count of 3 is sent as
        // visible, 0 as hidden.
        properties.insert("count", QVariant::fromValue<qlonglong>(count));
        properties.insert("count-visible", count > 0);
        signal << QString(kApplicationUri) << properties;
        if (!connection_.send(signal)) log::write(log::Level::Warn, "The launcher count could not be sent");
    }

    QDBusConnection connection_;
};

std::shared_ptr<LauncherBadge> connectTo(QDBusConnection connection) {
    if (!QCoreApplication::instance() || !connection.isConnected()) return std::make_shared<SilentBadge>();
    return std::make_shared<BusBadge>(std::move(connection));
}

}  // namespace

// The first call on the main thread settles the badge for the whole process, a silent one
// included, so the application object must exist by then for counts to reach the bus.
std::shared_ptr<LauncherBadge> LauncherBadge::standard() {
    static std::mutex mutex;
    static std::shared_ptr<LauncherBadge> shared;
    std::lock_guard guard(mutex);
    if (shared) return shared;
    // The bus connection is made on the main thread; a count set elsewhere
    // before that is kept by a silent badge without deciding for later ones.
    if (!isMainThread()) return std::make_shared<SilentBadge>();
    if (!hasSessionBus()) {
        shared = std::make_shared<SilentBadge>();
    } else {
        shared = connectTo(QDBusConnection::sessionBus());
    }
    return shared;
}

std::shared_ptr<LauncherBadge> LauncherBadge::connectToSessionBus() {
    if (!hasSessionBus()) return std::make_shared<SilentBadge>();
    static std::atomic<int> counter{0};
    // connectToBus hands back the existing connection for a name already in use; the counter gives
    // each badge its own.
    const QString name = QString("lumoro-badge-%1").arg(++counter);
    // By address: the bus library keeps the first session address it read.
    return connectTo(QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), name));
}

}  // namespace plat
