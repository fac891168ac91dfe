/*
 * Runs a frameless window on top of Window, placed in screen points with y up while Qt counts y
 * down. Its outline becomes a window mask where one is needed, and has to be applied again
 * whenever the size changes. A parent link has two halves: the window manager's transient parent
 * for stacking, and an event filter that carries the child along when the parent moves. A list of
 * live windows lets a parent's children be found without the parent storing them.
 */
#include "platform/ui/BorderlessWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <xcb/xcb.h>

#include "Backend.h"
#include "Widgets.h"

namespace plat {

namespace {

// Holds plain pointers in order of creation. The constructor adds a window and the destructor
// takes it out, so no entry outlives its window.
std::vector<BorderlessWindow*>& liveWindows() {
    static std::vector<BorderlessWindow*> windows;
    return windows;
}

bool headless() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

// On a screen 1080 high, a rect at y 100 and 200 high gets y 780, the distance from the screen's
// bottom to its lower edge.
Rect toScreenPoints(const QRect& r, double screenHeight) {
    return {double(r.x()), screenHeight - r.y() - r.height(), double(r.width()), double(r.height())};
}

QPainterPath toQtPath(const BezierPath& path, double height) {
    return qt::toQPainterPath(path.mapped([height](Point p) { return Point{p.x, height - p.y}; }));
}

}  // namespace

// Follows the parent: moves the child by as much as the parent moved.
struct BorderlessWindow::Tracking : QObject {
    explicit Tracking(BorderlessWindow* child) : child(child) {}
    bool eventFilter(QObject* object, QEvent* event) override {
        if (object == parent && event->type() == QEvent::Move && parent) {
            // The client area: a frame the window manager adds may come and go.
            const QPoint now = parent->geometry().topLeft();
            QWidget* own = child->backend().widget;
            // Moving by the difference keeps the child's own offset: a parent going from (100,
            // 100) to (130, 90) shifts it by (30, -10).
            own->move(own->pos() + (now - lastParentPos));
            lastParentPos = now;
        }
        // The event is only watched, so the parent still handles its own move.
        return false;
    }
    BorderlessWindow* child;
    QPointer<QWidget> parent;
    QPoint lastParentPos;
};

BorderlessWindow::BorderlessWindow(Rect frame) : Window(frame, WindowStyle::Borderless) {
    QWidget* w = backend().widget;
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    compositorRuns_ = compositorRuns();
    // Runs before tracking_ is made, which is why setCanBecomeKey tests it for null.
    setCanBecomeKey(false);
    setFrame(frame);
    tracking_ = std::make_unique<Tracking>(this);
    liveWindows().push_back(this);
}

BorderlessWindow::~BorderlessWindow() {
    auto& live = liveWindows();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // The guarded pointer reads null once the parent widget is gone, and then there is no filter
    // to remove.
    if (tracking_->parent) tracking_->parent->removeEventFilter(tracking_.get());
}

bool BorderlessWindow::compositorRuns() {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) return true;
    if (platform != QLatin1String("xcb")) return false;
    // On X11 a compositing manager owns the _NET_WM_CM_S<screen> selection.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    int screen = 0;
    if (QScreen* s = QGuiApplication::primaryScreen()) screen = std::max(0, int(QGuiApplication::screens().indexOf(s)));
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.c_str()), nullptr);
    if (!atom) return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    // The reply is null when the request fails, which counts as no compositor.
    const bool owned = owner && owner->owner != XCB_NONE;
    // The replies belong to the caller and are released with free, which accepts null.
    free(owner);
    free(atom);
    return owned;
}

Rect BorderlessWindow::mainScreenFrame() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {};
    const QRect full = s->geometry();
    return {double(full.x()), 0, double(full.width()), double(full.height())};
}

// Without a window, or when its widget has no screen, the main screen is used. With no screen at
// all the result is an empty rect.
Rect BorderlessWindow::visibleScreenFrame(const Window* window) {
    QScreen* main = QGuiApplication::primaryScreen();
    if (!main) return {};
    QScreen* s = window ? window->backend().widget->screen() : nullptr;
    if (!s) s = main;
    // Screen points have y up from the bottom of the main screen.
    return toScreenPoints(s->availableGeometry(), main->geometry().height());
}

// The shape comes after the size because the outline is flipped using the widget's height.
void BorderlessWindow::setFrame(Rect frame) {
    setContentSize(frame.size);
    setFrameOrigin(frame.origin);
    applyShape();
}

void BorderlessWindow::setOpaque(bool opaque) {
    opaque_ = opaque;
    QWidget* w = backend().widget;
    // See-through pixels need a compositor. Without one the window fills its background even when
    // it is not opaque.
    const bool clear = !opaque && compositorRuns_;
    w->setAttribute(Qt::WA_TranslucentBackground, clear);
    w->setAutoFillBackground(opaque || !compositorRuns_);
    applyShape();
}

void BorderlessWindow::setShape(const BezierPath& outline) {
    shape_ = outline;
    applyShape();
}

void BorderlessWindow::applyShape() {
    QWidget* w = backend().widget;
    // The headless platform cannot shape windows and complains at each try.
    if (headless()) return;
    // An old mask is removed here, so clearing the outline gives back the full rectangle.
    if (!usesShapeMask() || shape_.isEmpty()) {
        if (!w->mask().isEmpty()) w->clearMask();
        return;
    }
    const QPainterPath path = toQtPath(shape_, w->height());
    // The outline is rounded to whole pixels, and a region holds no partial coverage, so the edges
    // are hard.
    w->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void BorderlessWindow::setAlphaValue(double alpha) {
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    // The headless platform has no window opacity and complains at each try.
    if (!headless()) backend().widget->setWindowOpacity(alpha_);
}

void BorderlessWindow::setCanBecomeKey(bool flag) {
    canBecomeKey_ = flag;
    QWidget* w = backend().widget;
    // Read before the flags change, since that hides the window.
    const bool visible = w->isVisible();
    // A window that must not take the keyboard is an unmanaged one, as
    // tooltips are: neither the window manager nor the headless platform
    // hands it the focus when it shows.
    const Qt::WindowFlags type = flag ? Qt::Tool : Qt::ToolTip;
    // Setting the flags replaces all of them, so the stay-on-top hint is carried over by hand.
    const Qt::WindowFlags onTop = w->windowFlags() & Qt::WindowStaysOnTopHint;
    w->setWindowFlags(type | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | onTop |
                      (flag ? Qt::WindowFlags() : Qt::WindowDoesNotAcceptFocus));
    // Changing window flags hides a shown window and drops its parent link.
    if (tracking_ && tracking_->parent) setParentWindow(parentWindow());
    if (visible) w->show();
}

// A window that may take the keyboard is also made key; others are shown and raised without being
// activated.
void BorderlessWindow::orderFront() {
    if (canBecomeKey_) {
        makeKeyAndOrderFront();
        return;
    }
    QWidget* w = backend().widget;
    w->show();
    if (!headless()) w->raise();
}

// Null unlinks the window. The filter leaves the old parent first, so only one parent moves the
// child.
void BorderlessWindow::setParentWindow(Window* parent) {
    QWidget* own = backend().widget;
    if (tracking_->parent) tracking_->parent->removeEventFilter(tracking_.get());
    tracking_->parent = parent ? parent->backend().widget : nullptr;
    // Asking for the id creates the native window; before that windowHandle may return null. The
    // parent needs the same below.
    own->winId();
    if (QWindow* handle = own->windowHandle()) {
        QWindow* parentHandle = nullptr;
        if (parent) {
            parent->backend().widget->winId();
            parentHandle = parent->backend().widget->windowHandle();
        }
        // Keeps the child above its parent in the window manager's stacking.
        handle->setTransientParent(parentHandle);
    }
    if (tracking_->parent) {
        // The starting position is taken before the filter goes in. A stale one would make the
        // first move throw the child by the distance between the two.
        tracking_->lastParentPos = tracking_->parent->geometry().topLeft();
        tracking_->parent->installEventFilter(tracking_.get());
    }
}

// Null when there is no parent, when its widget has been destroyed, or when that is not a
// WindowWidget.
Window* BorderlessWindow::parentWindow() const {
    auto* widget = dynamic_cast<WindowWidget*>(tracking_->parent.data());
    return widget ? widget->owner() : nullptr;
}

std::vector<BorderlessWindow*> BorderlessWindow::childWindows(const Window& parent) {
    std::vector<BorderlessWindow*> children;
    for (BorderlessWindow* w : liveWindows())
        if (w->parentWindow() == &parent) children.push_back(w);
    return children;
}

}  // namespace plat
