#include "platform/ui/ModalSession.h"

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "Backend.h"
#include "Widgets.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

class HideWatcher;

struct Session {
    Window* window = nullptr;
    QWidget* widget = nullptr;
    QEventLoop* loop = nullptr;               // the nested loop serving it, or none
    std::function<void(long)> ended;          // a session that returned at once: told here
    long code = ModalSession::kModalAbort;
    bool stopped = false;
    bool wasOnTop = false;
    HideWatcher* watcher = nullptr;
};

std::vector<Session*>& sessions() {
    static std::vector<Session*> stack;
    return stack;
}

std::function<void(Window&)>& nextStartAction() {
    static std::function<void(Window&)> action;
    return action;
}

Window* innermostWindow() { return sessions().empty() ? nullptr : sessions().back()->window; }

void finish(Session& session);

void stop(Session& session, long code) {
    if (session.stopped) return;
    session.stopped = true;
    session.code = code;
    if (session.loop)
        session.loop->exit(0);
    else
        finish(session);
}

// Ends the session when its window is hidden or closed by other means.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(Session& session) : session_(&session) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide && session_) stop(*session_, ModalSession::kModalAbort);
        return false;
    }
    void forget() { session_ = nullptr; }

private:
    Session* session_;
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

void start(Session& session) {
    QWidget* widget = session.widget;
    // Modality only takes effect when the window is shown again.
    if (widget->isVisible()) widget->hide();
    widget->setWindowModality(Qt::ApplicationModal);
    // A modal panel stands above ordinary windows, as the panel level does:
    // a window opened meanwhile (a call's video, say) would otherwise cover
    // the one window that still takes clicks, and the program would look frozen.
    session.wasOnTop = session.window->staysOnTop();
    session.window->setStaysOnTop(true);
    sessions().push_back(&session);
    session.window->makeKeyAndOrderFront();
    session.watcher = new HideWatcher(session);
    widget->installEventFilter(session.watcher);
    if (auto action = std::exchange(nextStartAction(), nullptr)) {
        Window* target = session.window;
        dispatchMain([action, target] {
            if (innermostWindow() == target) action(*target);
        });
    }
}

// Called from inside the watcher's own filter too: it goes later.
void finish(Session& session) {
    QWidget* widget = session.widget;
    widget->removeEventFilter(session.watcher);
    session.watcher->forget();
    session.watcher->deleteLater();
    auto& stack = sessions();
    stack.erase(std::find(stack.begin(), stack.end(), &session));
    if (!widget->isVisible()) {
        widget->setWindowModality(Qt::NonModal);
        session.window->setStaysOnTop(session.wasOnTop);
    } else {
        widget->installEventFilter(new ModalityReset(widget, session.wasOnTop));
    }
    if (session.loop) return;
    // A session that returned at once owns itself.
    std::unique_ptr<Session> owned(&session);
    if (auto ended = std::move(owned->ended)) ended(owned->code);
}

}  // namespace

long ModalSession::runModalForWindow(Window& window) {
    QEventLoop loop;
    Session session{&window, window.backend().widget, &loop};
    start(session);
    if (!session.stopped) loop.exec();
    finish(session);
    return session.code;
}

void ModalSession::beginForWindow(Window& window, std::function<void(long code)> ended) {
    auto* session = new Session{&window, window.backend().widget};
    session->ended = std::move(ended);
    start(*session);
}

void ModalSession::stopModalWithCode(long code) {
    if (sessions().empty()) return;
    stop(*sessions().back(), code);
}

bool ModalSession::isRunning() { return !sessions().empty(); }

Window* ModalSession::modalWindow() { return innermostWindow(); }

bool ModalSession::blocksOtherWindows(const Window& window) {
    QWidget* widget = window.backend().widget;
    return widget->isVisible() && widget->windowModality() == Qt::ApplicationModal;
}

int ModalSession::depth() { return int(sessions().size()); }

void ModalSession::whenNextSessionStarts(std::function<void(Window&)> action) { nextStartAction() = std::move(action); }

}  // namespace plat
