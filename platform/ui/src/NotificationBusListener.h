#pragma once
// Receives the notification service's signals on the main thread and hands
// them on as plain callbacks.

#include <QObject>
#include <QString>
#include <functional>

namespace plat::qt {

class NotificationBusListener : public QObject {
    Q_OBJECT
public:
    std::function<void(unsigned id, const QString& actionKey)> onAction;
    std::function<void(unsigned id, const QString& text)> onReply;
    std::function<void(unsigned id)> onClosed;

public slots:
    void actionInvoked(uint id, const QString& actionKey) {
        if (onAction) onAction(id, actionKey);
    }
    void notificationReplied(uint id, const QString& text) {
        if (onReply) onReply(id, text);
    }
    void notificationClosed(uint id, uint) {
        if (onClosed) onClosed(id);
    }
};

}  // namespace plat::qt
