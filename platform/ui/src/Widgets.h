#pragma once
// The Qt widgets behind views and windows.

#include <QColor>
#include <QWidget>

#include "platform/ui/Event.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

class QMouseEvent;
class QInputEvent;
class QInputMethodEvent;

namespace plat {

uint64_t toModifierFlags(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers toQtModifiers(uint64_t flags);
uint16_t toKeyCode(int qtKey, Qt::KeyboardModifiers modifiers);
int toQtKey(uint16_t keyCode);

// Behind a window's views, and behind its menu bar and menus.
inline constexpr QColor kWindowBackground{236, 236, 236};

class ViewWidget : public QWidget {
public:
    explicit ViewWidget(View* owner);
    View* owner() const { return owner_; }
    // Gives a root view other than the content view (the toolbar's) its window.
    static void setRootViewWindow(View& view, Window* window) { view.setWindow(window); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    Event makeEvent(EventType type, QMouseEvent* event, int clicks);
    View* owner_;
};

class WindowWidget : public QWidget {
public:
    explicit WindowWidget(Window* owner);
    Window* owner() const { return owner_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Text composed by an input method arrives here, not as key presses.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    Window* owner_;
};

// Places the menu bar and the content view inside the window's widget.
void layoutWindowContent(Window& window);
// Places the toolbar's bar between the menu bar (`top` pixels) and the
// content (`contentHeight` pixels); nothing without a toolbar.
void layoutWindowToolbar(Window& window, int top, int contentHeight);
// Takes the toolbar's bar out of the window (its widget is not the window's to delete).
void detachWindowToolbar(Window& window);
// The toolbar's bar view of the window, or none.
View* windowToolbarView(Window& window);

}  // namespace plat
