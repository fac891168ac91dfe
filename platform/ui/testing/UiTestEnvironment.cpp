/*
 * Lets tests run the application's event loop and click views through their top-level window.
 */
#include "uitest/UiTestEnvironment.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

#include "Backend.h"
#include "Widgets.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

namespace uitest {

plat::Application& application() { return *plat::Application::shared(); }

bool pumpUntil(const std::function<bool()>& condition, double seconds) {
    return application().runUntil(condition, seconds);
}

void pumpFor(double seconds) { application().runFor(seconds); }

void clickAsUser(plat::View& view) {
    QWidget* widget = view.backend().widget;
    QWidget* top = widget->window();
    QWindow* handle = top->windowHandle();
    // A widget not yet given a native window has no handle, and the click is silently dropped.
    if (!handle) return;
    // The event goes to the top-level window, so the view's centre must be in that window's
    // coordinates.
    const QPoint centre = widget->mapTo(top, widget->rect().center());
    QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, centre);
}

}  // namespace uitest
