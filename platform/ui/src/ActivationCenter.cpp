/*
 * Turns Qt's application state changes and window events into four notices and runs the handlers
 * registered for them. One shared object holds the observers by token, listens to the
 * application's state signal and filters its events. Both paths end in notify(), which calls the
 * matching handlers synchronously in order of registration. The functions in plat::synth emit the
 * same Qt signal by hand, so they take the same path as a real change.
 */
#include "platform/ui/ActivationCenter.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

#include "Backend.h"
#include "Widgets.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

enum class Notice { ResignActive, BecomeActive, Hide, WindowResignKey };

struct Observer {
    ActivationCenter::Handler handler;
    Notice notice = Notice::ResignActive;
    // Set for WindowResignKey alone. It turns null when the widget is destroyed, so the entry then
    // matches no window but stays until its token is removed.
    QPointer<QWidget> window;
};

class Center : public QObject {
public:
    static Center& shared() {
        static Center* center = new Center;
        // Tried at every access, because an observer may be added before the application exists;
        // the next access after its creation makes the connection.
        center->connectToApplication();
        return *center;
    }

    ActivationCenter::Token add(ActivationCenter::Handler handler, Notice notice, QWidget* window = nullptr) {
        // Counts from 1, which leaves 0 free to mean no observer; removeObserver ignores it.
        const auto token = ++lastToken_;
        observers_.emplace(token, Observer{std::move(handler), notice, window});
        return token;
    }

    void remove(ActivationCenter::Token token) {
        observers_.erase(token);
    }

    // Installed on the application, so it sees the events of every window.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::WindowDeactivate && event->type() != QEvent::WindowStateChange) return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget) return false;
        if (event->type() == QEvent::WindowDeactivate && observesWindow(widget)) notify(Notice::WindowResignKey, widget);
        if (event->type() == QEvent::WindowStateChange && widget->isWindow()) windowStateChanged();
        // False lets the event go on to its receiver; true would swallow it for the whole
        // application.
        return false;
    }

    void applicationHidden() {
        // Hiding can be told by the application state and by the last window being minimised. The
        // flag lets one notice through until the application becomes active or a window is found
        // unminimised.
        if (hidden_) return;
        hidden_ = true;
        notify(Notice::Hide);
    }

private:
    void connectToApplication() {
        if (connectedTo_ || !qApp) return;
        connectedTo_ = qApp;
        qApp->installEventFilter(this);
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                hidden_ = false;
                notify(Notice::BecomeActive);
                return;
            }
            // Any state but active counts as resigning, so hiding gives ResignActive first, then
            // Hide.
            notify(Notice::ResignActive);
            if (state == Qt::ApplicationHidden) applicationHidden();
        });
    }

    bool observesWindow(QWidget* widget) const {
        for (const auto& entry : observers_)
            if (entry.second.notice == Notice::WindowResignKey && entry.second.window == widget) return true;
        return false;
    }

    // Hidden once every shown top-level window of the application is minimised.
    void windowStateChanged() {
        bool anyShown = false;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // Qt counts a minimised window as visible, so this skips only closed or hidden
            // windows, tooltips and popups.
            if (!top->isVisible() || top->windowType() == Qt::ToolTip || top->windowType() == Qt::Popup) continue;
            if (!top->isMinimized()) {
                hidden_ = false;
                return;
            }
            anyShown = true;
        }
        // With two windows shown and one minimised, the loop returns at the other; once both are
        // minimised it gets here and hides. With no window shown, nothing is told.
        if (anyShown) applicationHidden();
    }

    void notify(Notice notice, QWidget* window = nullptr) {
        // Tokens are gathered first because a handler may add or remove observers, which would
        // upset a walk over the map. One added meanwhile waits for the next notice.
        std::vector<ActivationCenter::Token> tokens;
        for (const auto& [token, o] : observers_) {
            const bool match = o.notice == notice && (notice != Notice::WindowResignKey || o.window == window);
            if (match) tokens.push_back(token);
        }
        for (auto token : tokens) {
            auto it = observers_.find(token);
            if (it == observers_.end()) continue;  // removed by an earlier observer
            // A copy, so a handler that removes its own observer does not destroy the function
            // while it runs.
            auto handler = it->second.handler;
            if (handler) handler();
        }
    }

    std::map<ActivationCenter::Token, Observer> observers_;
    ActivationCenter::Token lastToken_ = 0;
    bool hidden_ = false;
    QPointer<QObject> connectedTo_;
};

}  // namespace

ActivationCenter::Token ActivationCenter::observeApplicationResignActive(Handler handler) {
    return Center::shared().add(std::move(handler), Notice::ResignActive);
}

ActivationCenter::Token ActivationCenter::observeApplicationBecomeActive(Handler handler) {
    return Center::shared().add(std::move(handler), Notice::BecomeActive);
}

ActivationCenter::Token ActivationCenter::observeApplicationHide(Handler handler) {
    return Center::shared().add(std::move(handler), Notice::Hide);
}

ActivationCenter::Token ActivationCenter::observeWindowResignKey(Window& window, Handler handler) {
    return Center::shared().add(std::move(handler), Notice::WindowResignKey, window.backend().widget);
}

void ActivationCenter::removeObserver(Token token) {
    if (token) Center::shared().remove(token);
}

bool ActivationCenter::isApplicationActive() {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

}  // namespace plat

namespace plat::synth {

// Only the signal is sent: Qt's own state stays, so isApplicationActive() answers as before.
void resignApplicationActive() {
    if (!qApp) return;
    // What the platform integration does when the application loses focus.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
}

void becomeApplicationActive() {
    if (!qApp) return;
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
}

void hideApplication() {
    if (!qApp) return;
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationHidden);
}

}  // namespace plat::synth
