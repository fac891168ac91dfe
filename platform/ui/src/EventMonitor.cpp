/*
 * Turns Qt's mouse and key events into platform events and offers them to registered monitors
 * before the widgets get them. One filter, installed on the application at first use, builds the
 * event and hands it to the monitors in the order they were added. A handler that returns false
 * swallows the event: later monitors and the widget do not see it. The filter also records the
 * last pointer position, which mouseLocation reads on the headless platform.
 */
#include "platform/ui/EventMonitor.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <map>

#include "Backend.h"
#include "Widgets.h"

namespace plat {

namespace {

double mainScreenHeight() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 0;
}

// Qt counts y downwards from the top and the platform counts it upwards from the bottom. On a
// screen 1080 high, a global y of 100 becomes 980.
Point toScreenPoint(QPointF global) { return {global.x(), mainScreenHeight() - global.y()}; }

std::optional<EventType> mouseType(const QMouseEvent& e, QEvent::Type type) {
    const bool right = e.button() == Qt::RightButton;
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
            return right ? EventType::RightMouseDown : EventType::LeftMouseDown;
        case QEvent::MouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonRelease:
            return right ? EventType::RightMouseUp : EventType::LeftMouseUp;
        case QEvent::MouseMove:
            return (e.buttons() & Qt::LeftButton) ? EventType::LeftMouseDragged : EventType::MouseMoved;
        default: return std::nullopt;
    }
}

// Null for a widget whose top level is not a WindowWidget; the event then carries no window.
Window* ownerOf(QWidget* widget) {
    auto* top = widget ? dynamic_cast<WindowWidget*>(widget->window()) : nullptr;
    return top ? top->owner() : nullptr;
}

// One filter over every event of the application.
class Filter : public QObject {
public:
    struct Monitor {
        uint64_t mask;
        EventMonitor::Handler handler;
    };

    // Installs lazily, because the application may not exist at the first call. installedOn_
    // becomes null when the application is destroyed, so a later call installs the filter on the
    // next one.
    static Filter& shared() {
        static Filter* filter = new Filter;
        if (!filter->installedOn_ && qApp) {
            qApp->installEventFilter(filter);
            filter->installedOn_ = qApp;
        }
        return *filter;
    }

    // Tokens start at 1, which leaves 0 free to mean "no monitor".
    EventMonitor::Token add(uint64_t mask, EventMonitor::Handler handler) {
        const auto token = ++lastToken_;
        monitors_.emplace(token, Monitor{mask, std::move(handler)});
        return token;
    }
    void remove(EventMonitor::Token token) { monitors_.erase(token); }

    std::optional<Point> lastMouse;

    bool eventFilter(QObject* object, QEvent* event) override {
        const auto type = event->type();
        const bool isMouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                             type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove ||
                             type == QEvent::NonClientAreaMouseButtonPress ||
                             type == QEvent::NonClientAreaMouseButtonRelease;
        const bool isKey = type == QEvent::KeyPress || type == QEvent::KeyRelease;
        if (!isMouse && !isKey) return false;
        auto* widget = qobject_cast<QWidget*>(object);
        // Qt also delivers input to the QWindow behind a widget. Only the widget's delivery
        // counts, or monitors would see the event twice.
        if (!widget) return false;
        // An event a child did not take goes on to its parent, through this
        // filter again: it is the same event, seen once.
        if (event == lastEvent_ && type == lastType_ && lastReceiver_ && widget == lastReceiver_->parentWidget()) {
            // Moving the receiver up lets the next hop match too: from a button to its panel, then
            // from the panel to the window.
            lastReceiver_ = widget;
            return false;
        }
        lastEvent_ = event;
        lastType_ = type;
        lastReceiver_ = widget;

        Event e;
        if (isMouse) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            auto kind = mouseType(*mouse, type);
            if (!kind) return false;
            e.type = *kind;
            // 2 for the press of a double click, 0 for a move, 1 for other presses and releases.
            e.clickCount = type == QEvent::MouseButtonDblClick ? 2 : (type == QEvent::MouseMove ? 0 : 1);
            e.modifierFlags = toModifierFlags(mouse->modifiers());
            const QPointF global = mouse->globalPosition();
            // Stored before dispatch, which returns early when there are no monitors, so tracking
            // works without any.
            lastMouse = toScreenPoint(global);
            e.window = ownerOf(widget);
            if (e.window) {
                QWidget* top = e.window->backend().widget;
                // Mapped from the global position, since the event's own position is relative to
                // the receiver, which may be a nested child. In a window 600 high, 150 from the
                // top becomes 450.
                const QPointF p = top->mapFromGlobal(global);
                e.locationInWindow = {p.x(), top->height() - p.y()};
            } else {
                // With no owning window the location stays in screen coordinates.
                e.locationInWindow = *lastMouse;
            }
        } else {
            auto* key = static_cast<QKeyEvent*>(event);
            e.type = type == QEvent::KeyPress ? EventType::KeyDown : EventType::KeyUp;
            e.window = ownerOf(widget);
            e.modifierFlags = toModifierFlags(key->modifiers());
            e.keyCode = toKeyCode(key->key(), key->modifiers());
            e.characters = key->text().toStdString();
            e.charactersIgnoringModifiers = e.characters;
            e.isARepeat = key->isAutoRepeat();
        }
        return dispatch(e);
    }

private:
    // Answers whether a monitor swallowed the event.
    bool dispatch(const Event& event) {
        const uint64_t bit = eventMaskFor(event.type);
        if (!bit || monitors_.empty()) return false;
        // Tokens are collected first because a handler may add or remove monitors, and erasing an
        // entry would break a running iteration. A monitor added by a handler does not get the
        // current event.
        std::vector<EventMonitor::Token> tokens;
        for (const auto& [token, monitor] : monitors_)
            if (monitor.mask & bit) tokens.push_back(token);
        for (auto token : tokens) {
            auto it = monitors_.find(token);
            if (it == monitors_.end()) continue;  // removed by an earlier handler
            // A copy, so that a handler which removes its own monitor does not destroy the
            // function while it runs.
            auto handler = it->second.handler;
            if (!handler(event)) return true;
        }
        return false;
    }

    std::map<EventMonitor::Token, Monitor> monitors_;
    EventMonitor::Token lastToken_ = 0;
    // Only compared, never dereferenced: the event may be gone by the next call.
    const QEvent* lastEvent_ = nullptr;
    QEvent::Type lastType_ = QEvent::None;
    // Becomes null when the widget is deleted, so parentWidget is not called on a dead receiver.
    QPointer<QWidget> lastReceiver_;
    QPointer<QObject> installedOn_;
};

}  // namespace

// 0 means that no monitor can ask for this type, and dispatch drops it.
uint64_t eventMaskFor(EventType type) {
    switch (type) {
        case EventType::LeftMouseDown: return EventMask::LeftMouseDown;
        case EventType::LeftMouseUp: return EventMask::LeftMouseUp;
        case EventType::RightMouseDown: return EventMask::RightMouseDown;
        case EventType::RightMouseUp: return EventMask::RightMouseUp;
        case EventType::MouseMoved: return EventMask::MouseMoved;
        case EventType::LeftMouseDragged: return EventMask::LeftMouseDragged;
        case EventType::KeyDown: return EventMask::KeyDown;
        case EventType::KeyUp: return EventMask::KeyUp;
        default: return 0;
    }
}

EventMonitor::Token EventMonitor::addLocalMonitor(uint64_t mask, Handler handler) {
    // An empty handler is never stored, since dispatch calls handlers unchecked. removeMonitor
    // ignores the 0 returned here.
    if (!handler) return 0;
    return Filter::shared().add(mask, std::move(handler));
}

void EventMonitor::removeMonitor(Token token) {
    if (token) Filter::shared().remove(token);
}

// Asking for the filter installs it, and from then on it records the pointer.
void EventMonitor::trackMouse() { Filter::shared(); }

Point EventMonitor::mouseLocation() {
    Filter& filter = Filter::shared();
    // The headless platform has no pointer of its own: only events move it.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return filter.lastMouse.value_or(toScreenPoint(QCursor::pos()));
    return toScreenPoint(QCursor::pos());
}

}  // namespace plat
