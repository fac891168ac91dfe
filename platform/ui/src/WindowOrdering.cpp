/*
 * Keeps the main window pointer, shows a window behind others, and works out a frame from its
 * content.
 */
#include "platform/ui/WindowOrdering.h"

#include <QGuiApplication>
#include <QObject>
#include <QWidget>

#include "Backend.h"
#include "Widgets.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {
Window* gMainWindow = nullptr;
QMetaObject::Connection gMainWindowGone;
}  // namespace

Window* mainWindow() { return gMainWindow; }

void setMainWindow(Window* window) {
    // Without this, the previous window's later destruction would still fire the lambda and clear
    // the pointer to the new one.
    QObject::disconnect(gMainWindowGone);
    gMainWindow = window;
    if (window)
        gMainWindowGone = QObject::connect(window->backend().widget, &QObject::destroyed, [] { gMainWindow = nullptr; });
}

void orderWindowBelow(Window& window, Window* other) {
    QWidget* widget = window.backend().widget;
    // The attribute is borrowed for this one show() and then restored, so later shows activate the
    // window as before.
    bool wasSet = widget->testAttribute(Qt::WA_ShowWithoutActivating);
    widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    widget->show();
    widget->setAttribute(Qt::WA_ShowWithoutActivating, wasSet);
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;  // no stacking there
    if (other && other != &window && other->isVisible()) other->backend().widget->raise();
    else widget->lower();
}

double titleBarHeight(unsigned styleMask) { return (styleMask & WindowStyle::Titled) ? 22 : 0; }

// Content of 400 by 300 with Titled set gives a frame of 400 by 322.
Rect frameRectForContentRect(const Rect& content, unsigned styleMask) {
    return {content.origin, {content.width(), content.height() + titleBarHeight(styleMask)}};
}

}  // namespace plat
