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

struct Observer {
    ActivationCenter::Handler handler;
    bool forWindow = false;
    QPointer<QWidget> window;
};

class Center : public QObject {
public:
    static Center& shared() {
        static Center* center = new Center;
        center->connectToApplication();
        return *center;
    }

    ActivationCenter::Token add(ActivationCenter::Handler handler, QWidget* window) {
        const auto token = ++lastToken_;
        if (window) window->installEventFilter(this);
        observers_.emplace(token, Observer{std::move(handler), window != nullptr, window});
        return token;
    }

    void remove(ActivationCenter::Token token) {
        auto it = observers_.find(token);
        if (it == observers_.end()) return;
        QPointer<QWidget> window = it->second.window;
        observers_.erase(it);
        if (!window) return;
        for (const auto& entry : observers_)
            if (entry.second.window == window) return;
        window->removeEventFilter(this);
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::WindowDeactivate)
            if (auto* widget = qobject_cast<QWidget*>(object)) notify(widget);
        return false;
    }

private:
    void connectToApplication() {
        if (connectedTo_ || !qApp) return;
        connectedTo_ = qApp;
        QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive) notify(nullptr);
        });
    }

    // `window` none: the application's notice.
    void notify(QWidget* window) {
        std::vector<ActivationCenter::Token> tokens;
        for (const auto& [token, o] : observers_) {
            const bool match = window ? (o.forWindow && o.window == window) : !o.forWindow;
            if (match) tokens.push_back(token);
        }
        for (auto token : tokens) {
            auto it = observers_.find(token);
            if (it == observers_.end()) continue;  // removed by an earlier observer
            auto handler = it->second.handler;
            if (handler) handler();
        }
    }

    std::map<ActivationCenter::Token, Observer> observers_;
    ActivationCenter::Token lastToken_ = 0;
    QPointer<QObject> connectedTo_;
};

}  // namespace

ActivationCenter::Token ActivationCenter::observeApplicationResignActive(Handler handler) {
    return Center::shared().add(std::move(handler), nullptr);
}

ActivationCenter::Token ActivationCenter::observeWindowResignKey(Window& window, Handler handler) {
    return Center::shared().add(std::move(handler), window.backend().widget);
}

void ActivationCenter::removeObserver(Token token) {
    if (token) Center::shared().remove(token);
}

bool ActivationCenter::isApplicationActive() {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

}  // namespace plat

namespace plat::synth {

void resignApplicationActive() {
    if (!qApp) return;
    // What the platform integration does when the application loses focus.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
}

}  // namespace plat::synth
