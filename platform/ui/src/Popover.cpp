#include "platform/ui/Popover.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "Backend.h"
#include "Widgets.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

Rect screenRect() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return {0, 0, 1e6, 1e6};
    const QRect full = s->geometry(), avail = s->availableGeometry();
    return {double(avail.x()), double(full.height() - avail.y() - avail.height()), double(avail.width()),
            double(avail.height())};
}

Rect onEdge(Rect a, Size s, RectEdge edge) {
    const double gap = Popover::kGap;
    switch (edge) {
        case RectEdge::MinX: return {a.minX() - gap - s.width, a.midY() - s.height / 2, s.width, s.height};
        case RectEdge::MaxX: return {a.maxX() + gap, a.midY() - s.height / 2, s.width, s.height};
        case RectEdge::MaxY: return {a.midX() - s.width / 2, a.maxY() + gap, s.width, s.height};
        case RectEdge::MinY:
        default: return {a.midX() - s.width / 2, a.minY() - gap - s.height, s.width, s.height};
    }
}

RectEdge opposite(RectEdge edge) {
    switch (edge) {
        case RectEdge::MinX: return RectEdge::MaxX;
        case RectEdge::MaxX: return RectEdge::MinX;
        case RectEdge::MinY: return RectEdge::MaxY;
        default: return RectEdge::MinY;
    }
}

bool fitsAlong(Rect r, RectEdge edge, Rect screen) {
    if (edge == RectEdge::MinX || edge == RectEdge::MaxX) return r.minX() >= screen.minX() && r.maxX() <= screen.maxX();
    return r.minY() >= screen.minY() && r.maxY() <= screen.maxY();
}

double clampTo(double v, double lo, double hi) { return hi < lo ? lo : std::clamp(v, lo, hi); }

}  // namespace

// Watches every mouse press of the application for one outside the popover.
struct Popover::Watcher : QObject {
    explicit Watcher(Popover* owner) : owner(owner) {}
    bool eventFilter(QObject* object, QEvent* event) override {
        const auto type = event->type();
        if (type == QEvent::KeyPress) return escapeInside(object, static_cast<QKeyEvent*>(event));
        if (type != QEvent::MouseButtonPress && type != QEvent::NonClientAreaMouseButtonPress) return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || !owner->isShown()) return false;
        if (widget->window() == owner->window().backend().widget) return false;
        if (pressedOnAnchor(widget)) return false;
        // The press still goes on to where it was aimed.
        owner->outsideClick();
        return false;
    }
    bool pressedOnAnchor(const QWidget* pressed) const {
        const auto anchor = owner->anchor_.lock();
        const QWidget* widget = anchor ? anchor->backend().widget : nullptr;
        return widget && (pressed == widget || widget->isAncestorOf(pressed));
    }
    // Escape in a popover the user may dismiss closes it, wherever its focus is.
    bool escapeInside(QObject* object, QKeyEvent* key) {
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || !owner->isShown() || owner->behavior() == PopoverBehavior::ApplicationDefined) return false;
        if (widget->window() != owner->window().backend().widget) return false;
        owner->close();
        return true;
    }
    Popover* owner;
};

namespace {
// Never destroyed: a popover kept in another static may end after it at exit.
std::vector<Popover*>& livePopovers() {
    static auto& popovers = *new std::vector<Popover*>();
    return popovers;
}
}  // namespace

Popover::Popover() {
    livePopovers().push_back(this);
    window_ = std::make_unique<Window>(Rect(0, 0, 1, 1), WindowStyle::Borderless);
    QWidget* w = window_->backend().widget;
    w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    roundedMask_ = !BorderlessWindow::compositorRuns();
    if (!roundedMask_) {
        w->setAttribute(Qt::WA_TranslucentBackground, true);
        w->setAutoFillBackground(false);
    }
    watcher_ = std::make_unique<Watcher>(this);
    qApp->installEventFilter(watcher_.get());
}

Popover::~Popover() {
    if (qApp) qApp->removeEventFilter(watcher_.get());
    std::erase(livePopovers(), this);
}

std::vector<Popover*> Popover::shownPopovers() {
    std::vector<Popover*> shown;
    for (Popover* popover : livePopovers())
        if (popover->isShown()) shown.push_back(popover);
    return shown;
}

void Popover::setContentSize(Size size) {
    contentSize_ = size;
    window_->setContentSize(size);
    applyShape();
}

void Popover::setContentView(const ViewPtr& view) {
    contentView_ = view;
    window_->setContentView(view);
    applyShape();
}

void Popover::applyShape() {
    QWidget* w = window_->backend().widget;
    const QSize size(int(std::lround(contentSize_.width)), int(std::lround(contentSize_.height)));
    if (roundedMask_) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, size.width(), size.height()), kCornerRadius, kCornerRadius);
        // The headless platform cannot shape windows and says so on each call.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            w->setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else if (contentView_) {
        // The window itself is clear: the content carries the rounded, opaque face.
        Layer* layer = contentView_->layer();
        if (layer && !layer->backgroundColor()) layer->setBackgroundColor(Color::rgb255(236, 236, 236));
        if (layer) {
            layer->setCornerRadius(kCornerRadius);
            layer->setMasksToBounds(true);
        }
    }
}

Rect Popover::placement(Rect anchor, Size size, RectEdge edge, Rect screen) {
    Rect r = onEdge(anchor, size, edge);
    if (!fitsAlong(r, edge, screen)) {
        Rect other = onEdge(anchor, size, opposite(edge));
        if (fitsAlong(other, edge, screen)) r = other;
    }
    r.origin.x = clampTo(r.origin.x, screen.minX(), screen.maxX() - size.width);
    r.origin.y = clampTo(r.origin.y, screen.minY(), screen.maxY() - size.height);
    return r;
}

void Popover::showRelativeToRect(Rect rect, View& view, RectEdge edge) {
    anchor_ = view.weak_from_this();
    if (view.isFlipped()) {
        if (edge == RectEdge::MinY) edge = RectEdge::MaxY;
        else if (edge == RectEdge::MaxY) edge = RectEdge::MinY;
    }
    Rect anchor = view.convertRectTo(rect, nullptr);
    if (Window* host = view.window()) {
        const Point origin = host->contentRect().origin;
        anchor.origin.x += origin.x;
        anchor.origin.y += origin.y;
    }
    const Rect frame = placement(anchor, contentSize_, edge, screenRect());
    window_->setContentSize(contentSize_);
    window_->setFrameOrigin(frame.origin);
    keepAbove(view.window());
    window_->makeKeyAndOrderFront();
}

// The window manager keeps a transient window above its parent: a click on
// the parent (the very click on the control that opened the popover) raises
// the parent, and would otherwise leave the popover under it, seen only where
// it stands out past the parent's edge. The parent is read when the window
// is mapped, so a shown popover given another parent is shown again.
void Popover::keepAbove(Window* host) {
    QWidget* w = window_->backend().widget;
    QWidget* hostWidget = host && host != window_.get() ? host->backend().widget : nullptr;
    if (hostWidget) hostWidget->winId();
    w->winId();
    QWindow* handle = w->windowHandle();
    QWindow* parent = hostWidget ? hostWidget->windowHandle() : nullptr;
    if (!handle || handle->transientParent() == parent) return;
    const bool shown = w->isVisible();
    if (shown) w->hide();
    handle->setTransientParent(parent);
    if (shown) w->show();
}

void Popover::close() { window_->orderOut(); }

bool Popover::isShown() const { return window_->isVisible(); }

void Popover::outsideClick() {
    if (behavior_ == PopoverBehavior::ApplicationDefined) return;
    close();
}

}  // namespace plat
