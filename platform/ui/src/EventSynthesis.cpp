/*
 * Plays user input into a window by sending Qt events straight to its widgets. Points come in
 * window coordinates with y upwards, are flipped to Qt's, and go to the deepest child under the
 * point. Delivery is synchronous and passes the application's event filters, so the effects have
 * happened when a call returns. The hovered widget is shared by all windows and links one
 * mouseMove to the next and to mouseLeave.
 */
#include "platform/ui/EventSynthesis.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <cmath>

#include "Backend.h"
#include "Widgets.h"

namespace plat::synth {

namespace {

// Clears itself if the hovered widget is deleted between two moves, so no leave goes to a dead
// widget.
QPointer<QWidget> gHovered;

QWidget* root(Window& window) { return window.backend().widget; }

QPointF toQt(Window& window, Point p) { return QPointF(p.x, root(window)->height() - p.y); }

// childAt gives null where no child covers the point; the root widget then takes the event.
QWidget* widgetAt(Window& window, QPointF p, QPointF& local) {
    QWidget* top = root(window);
    QWidget* child = top->childAt(p.toPoint());
    QWidget* target = child ? child : top;
    local = target->mapFrom(top, p);
    return target;
}

void sendMouse(Window& window, QEvent::Type type, Point inWindow, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QPointF p = toQt(window, inWindow);
    QPointF local;
    QWidget* target = widgetAt(window, p, local);
    QPointF global = root(window)->mapToGlobal(p);
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

void mouseMove(Window& window, Point inWindow) {
    QPointF p = toQt(window, inWindow), local;
    QWidget* target = widgetAt(window, p, local);
    // The old widget's leave comes before the new one's enter, and both before the move. Moving
    // within one widget sends the move alone.
    if (gHovered != target) {
        if (gHovered) {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(gHovered, &leave);
        }
        gHovered = target;
        QEnterEvent enter(local, local, root(window)->mapToGlobal(p));
        QApplication::sendEvent(target, &enter);
    }
    sendMouse(window, QEvent::MouseMove, inWindow, Qt::NoButton, Qt::NoButton);
}

void mouseDown(Window& window, Point inWindow, bool right) {
    Qt::MouseButton b = right ? Qt::RightButton : Qt::LeftButton;
    sendMouse(window, QEvent::MouseButtonPress, inWindow, b, b);
}

void mouseUp(Window& window, Point inWindow, bool right) {
    Qt::MouseButton b = right ? Qt::RightButton : Qt::LeftButton;
    // The buttons argument is the state after the event, so nothing is held any more.
    sendMouse(window, QEvent::MouseButtonRelease, inWindow, b, Qt::NoButton);
}

void mouseLeave(Window& window) {
    if (gHovered) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(gHovered, &leave);
        gHovered = nullptr;
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(root(window), &leave);
}

// Sends a press and its release. Text goes along only for letters, and for unshifted digits,
// space, period and minus. Shift with the second letter gives 'A' + 1, which is "B"; with Command
// or Control the text stays empty.
void keyDown(Window& window, uint16_t keyCode, uint64_t modifierFlags) {
    int key = toQtKey(keyCode);
    QString text;
    const bool typing = !(modifierFlags & (ModifierFlag::Command | ModifierFlag::Control));
    const bool shifted = (modifierFlags & ModifierFlag::Shift) != 0;
    if (typing && key >= Qt::Key_A && key <= Qt::Key_Z)
        text = QChar(char16_t((shifted ? 'A' : 'a') + (key - Qt::Key_A)));
    else if (typing && !shifted && key >= Qt::Key_0 && key <= Qt::Key_9)
        text = QChar(char16_t('0' + (key - Qt::Key_0)));
    else if (typing && !shifted && (key == Qt::Key_Space || key == Qt::Key_Period || key == Qt::Key_Minus))
        text = QChar(char16_t(key));
    QKeyEvent press(QEvent::KeyPress, key, toQtModifiers(modifierFlags), text);
    QApplication::sendEvent(root(window), &press);
    QKeyEvent release(QEvent::KeyRelease, key, toQtModifiers(modifierFlags), text);
    QApplication::sendEvent(root(window), &release);
}

void userResize(Window& window, Size contentSize) {
    auto& b = window.backend();
    // Up only while resize runs, so that code reached from it can tell a user's resize from the
    // program's.
    b.userResize = true;
    root(window)->resize(int(std::lround(contentSize.width)), int(std::lround(contentSize.height)));
    b.userResize = false;
}

// Takes the path of a real close, through the widget's close event, which may refuse it.
void userClose(Window& window) { root(window)->close(); }

}  // namespace plat::synth
