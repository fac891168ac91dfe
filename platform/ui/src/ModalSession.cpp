#include "platform/ui/ModalSession.h"

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>

#include "Backend.h"
#include "Widgets.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

struct Session {
    Window* window = nullptr;
    QEventLoop* loop = nullptr;
    long code = ModalSession::kModalAbort;
    bool stopped = false;
};

std::vector<Session*>& sessions() {
    static std::vector<Session*> stack;
    return stack;
}

std::function<void(Window&)>& nextStartAction() {
    static std::function<void(Window&)> action;
    return action;
}

void stop(Session& session, long code) {
    if (session.stopped) return;
    session.stopped = true;
    session.code = code;
    session.loop->exit(0);
}

// Ends the session when its window is hidden or closed by other means.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(Session& session) : session_(session) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) stop(session_, ModalSession::kModalAbort);
        return false;
    }

private:
    Session& session_;
};

// A window still shown when its session ends stays modal until it is next
// hidden; from then on it is an ordinary window again.
class ModalityReset : public QObject {
public:
    ModalityReset(QWidget* widget, bool keepOnTop) : QObject(widget), widget_(widget), keepOnTop_(keepOnTop) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide && widget_) {
            widget_->removeEventFilter(this);
            if (!widget_->isVisible()) {
                widget_->setWindowModality(Qt::NonModal);
                if (!keepOnTop_) widget_->setWindowFlag(Qt::WindowStaysOnTopHint, false);
            }
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> widget_;
    bool keepOnTop_;
};

}  // namespace

long ModalSession::runModalForWindow(Window& window) {
    QWidget* widget = window.backend().widget;
    QEventLoop loop;
    Session session{&window, &loop};
    // Modality only takes effect when the window is shown again.
    if (widget->isVisible()) widget->hide();
    widget->setWindowModality(Qt::ApplicationModal);
    // A modal panel stands above ordinary windows, as the panel level does:
    // a window opened meanwhile (a call's video, say) would otherwise cover
    // the one window that still takes clicks, and the program would look frozen.
    const bool wasOnTop = window.staysOnTop();
    window.setStaysOnTop(true);
    sessions().push_back(&session);
    window.makeKeyAndOrderFront();
    HideWatcher watcher(session);
    widget->installEventFilter(&watcher);
    if (auto action = std::exchange(nextStartAction(), nullptr)) {
        Window* target = &window;
        dispatchMain([action, target] {
            if (modalWindow() == target) action(*target);
        });
    }
    if (!session.stopped) loop.exec();
    widget->removeEventFilter(&watcher);
    sessions().erase(std::find(sessions().begin(), sessions().end(), &session));
    if (!widget->isVisible()) {
        widget->setWindowModality(Qt::NonModal);
        window.setStaysOnTop(wasOnTop);
    } else {
        widget->installEventFilter(new ModalityReset(widget, wasOnTop));
    }
    return session.code;
}

void ModalSession::stopModalWithCode(long code) {
    if (sessions().empty()) return;
    stop(*sessions().back(), code);
}

bool ModalSession::isRunning() { return !sessions().empty(); }

Window* ModalSession::modalWindow() { return sessions().empty() ? nullptr : sessions().back()->window; }

bool ModalSession::blocksOtherWindows(const Window& window) {
    QWidget* widget = window.backend().widget;
    return widget->isVisible() && widget->windowModality() == Qt::ApplicationModal;
}

int ModalSession::depth() { return int(sessions().size()); }

void ModalSession::whenNextSessionStarts(std::function<void(Window&)> action) { nextStartAction() = std::move(action); }

}  // namespace plat
