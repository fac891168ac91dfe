/*
 * Gives each view of a tree its own Qt widget and keeps the two in step. Frames are in the
 * superview's coordinates, with y running up unless that view is flipped, and placeWidget turns
 * them into widget geometry. The order of subviews_ is also the stacking order of the widgets.
 * Painting runs from the widget's paintEvent through paintInContext to drawRect, and mouse and
 * wheel input is turned into events in window coordinates for the owning view. Superviews own
 * their subviews, while the pointers back to superview and window are plain ones, so they are
 * cleared whenever a view leaves the tree.
 */
#include "platform/ui/View.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <cmath>

#include "Backend.h"
#include "Widgets.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/WheelDistance.h"
#include "platform/ui/Window.h"

namespace plat {

View::View(Rect frame) : frame_(frame), backend_(std::make_unique<Backend>()) {
    // Must precede the widget: Qt cannot create one before the application object exists.
    qt::ensureApplication();
    backend_->widget = new ViewWidget(this);
    backend_->widget->resize(std::max(0, int(std::lround(frame.width()))), std::max(0, int(std::lround(frame.height()))));
}

View::~View() {
    // A view kept in a static can end after the toolkit, as the process ends:
    // its widgets are then left as they are.
    const bool toolkitLive = !qt::toolkitGone();
    // Other holders may keep a subview beyond this view. Its back pointers are cleared and its
    // widget is unparented, because deleting our widget would delete its child widgets too.
    for (auto& sub : subviews_) {
        sub->superview_ = nullptr;
        if (!toolkitLive) continue;
        sub->setWindow(nullptr);
        sub->backend_->widget->setParent(nullptr);
    }
    subviews_.clear();
    // The layer is shared and may live longer than the view, so it must not keep a pointer to it.
    if (layer_) layer_->setHostView(nullptr);
    if (toolkitLive) delete backend_->widget;
}

// ---- geometry ----

void View::setFrame(const Rect& frame) {
    // A mere move only places the widget. After a change of size the subviews are resized against
    // the old size, which needs frame_ to be the new one already. They are then placed again even
    // if their frames stayed the same: in an unflipped view that grows from 100 to 150 high, a
    // subview at y 10 with height 20 goes from widget top 70 to 120.
    Size oldSize = frame_.size;
    frame_ = frame;
    if (layer_) {
        layer_->setPosition(frame.origin);
        layer_->setBounds({boundsOrigin_, frame.size});
    }
    placeWidget();
    if (oldSize != frame.size) {
        updateTrackingAreas();
        resizeSubviewsWithOldSize(oldSize);
        placeSubviews();
        backend_->widget->update();
    }
}

bool View::inLiveResize() const {
    Window* host = window();
    return host && host->inLiveResize();
}

void View::setFrameOrigin(Point origin) { setFrame({origin, frame_.size}); }
void View::setFrameSize(Size size) { setFrame({frame_.origin, size}); }

void View::setBoundsOrigin(Point origin) {
    boundsOrigin_ = origin;
    if (layer_) layer_->setBounds({boundsOrigin_, frame_.size});
    // A moved bounds origin scrolls the subviews without touching their frames: in a flipped view
    // with origin y 40, a subview at y 100 has its widget at 60.
    placeSubviews();
    backend_->widget->update();
}

void View::flippednessChanged() { placeSubviews(); }

void View::placeWidget() {
    ViewWidget* w = backend_->widget;
    if (!superview_) {
        // A root view in a window leaves its widget's geometry to the window's layout code; only a
        // view with neither superview nor window sizes the widget itself.
        if (!window_) w->resize(std::max(0, int(std::lround(frame_.width()))), std::max(0, int(std::lround(frame_.height()))));
        return;
    }
    Point origin = frame_.origin;
    Size size = frame_.size;
    if (layer_) {
        // With a layer, its presentation values place the widget, so what is shown can differ from
        // frame_ for a while.
        origin = layer_->presentationPosition();
        size = layer_->presentationBounds().size;
    }
    Rect sb = superview_->bounds();
    double left = origin.x - sb.minX();
    // Qt counts y downwards. In an unflipped superview 100 high, a view at y 10 with height 20
    // gets top 100 - 10 - 20 = 70.
    double top = superview_->isFlipped() ? origin.y - sb.minY() : sb.height() - (origin.y - sb.minY()) - size.height;
    // Round the edges, not the sizes, so that neighbours stay adjacent.
    long l = std::lround(left), t = std::lround(top);
    // A view at 10.4 with width 10.4 covers 10 to 21, and a neighbour starting at 20.8 begins at
    // 21. Rounding the width by itself would give 10 and leave a gap of one pixel.
    long r = std::lround(left + size.width), b = std::lround(top + size.height);
    const int width = int(std::max(0L, r - l)), height = int(std::max(0L, b - t));
    // Above and left of the superview's widget, which clips it whole.
    if (outOfSight_) w->setGeometry(-width - 1, -height - 1, width, height);
    else w->setGeometry(int(l), int(t), width, height);
}

void View::placeSubviews() {
    for (auto& sub : subviews_) sub->placeWidget();
}

void View::resizeSubviewsWithOldSize(Size oldSize) {
    if (!autoresizesSubviews_) return;
    // Goes through a copy, as an overridden resize method may add or remove subviews.
    for (auto& sub : std::vector<ViewPtr>(subviews_)) sub->resizeWithOldSuperviewSize(oldSize);
}

namespace {

// Shares the change of the superview's length among the flexible parts of
// one axis, in proportion to their present lengths.
void resizeAxis(double& position, double& length, double oldTotal, double newTotal, bool minFlex, bool sizeFlex,
                bool maxFlex) {
    double delta = newTotal - oldTotal;
    int count = int(minFlex) + int(sizeFlex) + int(maxFlex);
    if (delta == 0 || count == 0) return;
    // Say the total grows from 100 to 200 for a view at 20 with length 60, whose size and far
    // margin are flexible. Their lengths are 60 and 20, so the size takes 60/80 of the 100 and
    // becomes 135, and the far margin becomes 45.
    double minMargin = position, maxMargin = oldTotal - position - length;
    double sum = (minFlex ? minMargin : 0) + (sizeFlex ? length : 0) + (maxFlex ? maxMargin : 0);
    double fMin, fSize;
    if (sum > 0) {
        fMin = minFlex ? minMargin / sum : 0;
        fSize = sizeFlex ? length / sum : 0;
    } else {
        // The flexible parts have no length to share by, so each takes an equal part. The early
        // return has already ruled out a count of 0.
        fMin = minFlex ? 1.0 / count : 0;
        fSize = sizeFlex ? 1.0 / count : 0;
    }
    position += delta * fMin;
    // A length that would become negative stops at 0.
    length = std::max(0.0, length + delta * fSize);
}

}  // namespace

void View::resizeWithOldSuperviewSize(Size oldSize) {
    if (!superview_ || autoresizingMask_ == 0) return;
    Size now = superview_->bounds().size;
    Rect f = frame_;
    double x = f.minX(), w = f.width(), y = f.minY(), h = f.height();
    unsigned m = autoresizingMask_;
    resizeAxis(x, w, oldSize.width, now.width, m & Autoresizing::MinXMargin, m & Autoresizing::WidthSizable,
               m & Autoresizing::MaxXMargin);
    // In a flipped superview y runs from the top, so MinYMargin is the top margin.
    resizeAxis(y, h, oldSize.height, now.height, m & Autoresizing::MinYMargin, m & Autoresizing::HeightSizable,
               m & Autoresizing::MaxYMargin);
    // Goes through setFrame, so a changed size is passed on to this view's own subviews in the
    // same way.
    setFrame({x, y, w, h});
}

// ---- the tree ----

void View::setWindow(Window* window) {
    // A subtree shares one window, so an unchanged pointer ends the walk here. The subviews are
    // told first, and their viewDidMoveToWindow runs before this view's.
    if (window_ == window) return;
    window_ = window;
    for (auto& sub : subviews_) sub->setWindow(window);
    viewDidMoveToWindow();
}

void View::addSubview(const ViewPtr& view) { addSubview(view, WindowOrder::Above, nullptr); }

void View::addSubview(const ViewPtr& view, WindowOrder order, const View* relativeTo) {
    // isDescendantOf also finds ancestors further up: adding one of them here would close a loop
    // that the walks along superview_ never leave.
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    ViewPtr keep = view;
    // Leaves the old superview before the position is looked up. That may be this very view, and
    // the erase would invalidate an iterator taken earlier.
    if (view->superview_) view->removeFromSuperview();
    auto it = subviews_.end();
    if (relativeTo) {
        // If relativeTo is not a subview here, the search ends at end() and the view goes on top,
        // whatever the order asked for.
        it = std::find_if(subviews_.begin(), subviews_.end(), [&](const ViewPtr& v) { return v.get() == relativeTo; });
        if (it != subviews_.end() && order == WindowOrder::Above) ++it;
    } else if (order == WindowOrder::Below) {
        it = subviews_.begin();
    }
    it = subviews_.insert(it, view);
    view->superview_ = this;
    ViewWidget* w = view->backend_->widget;
    // The parent is set before the stacking, because stackUnder works only between siblings.
    w->setParent(backend_->widget);
    // Qt stacking follows the subview order: the widget after us goes above.
    auto next = it + 1;
    if (next != subviews_.end()) w->stackUnder((*next)->backend_->widget);
    else w->raise();
    // A re-parented widget is hidden; show it unless the view is hidden.
    w->setVisible(!view->hidden_);
    view->placeWidget();
    // Only a superview that passes its opacity on changes what the new subview must show.
    if (passesOpacity_) view->syncOpacity();
    // The window is set first, so viewDidMoveToSuperview already finds the view in its final
    // window.
    view->setWindow(window_);
    view->viewDidMoveToSuperview();
}

void View::removeFromSuperview() {
    if (!superview_) return;
    // The superview's list may hold the last reference, so this one keeps the view alive to the
    // end of the method. It requires that the view is owned by a shared pointer.
    ViewPtr self = shared_from_this();
    // The window is told while the view is still in the tree, with its superview and window
    // pointers intact.
    if (window_) window_->viewWillBeRemoved(this);
    View* parent = superview_;
    superview_ = nullptr;
    backend_->widget->setParent(nullptr);
    auto& subs = parent->subviews_;
    subs.erase(std::remove(subs.begin(), subs.end(), self), subs.end());
    // With superview_ already cleared, the recomputed opacity no longer includes what the old
    // superviews handed down.
    if (parent->passesOpacity_) syncOpacity();
    setWindow(nullptr);
    viewDidMoveToSuperview();
}

bool View::isDescendantOf(const View* other) const {
    // The walk starts at the view itself, so a view counts as its own descendant.
    for (const View* v = this; v; v = v->superview_)
        if (v == other) return true;
    return false;
}

Window* View::window() const { return window_; }

void View::setHidden(bool hidden) {
    hidden_ = hidden;
    // Ends the hiding by position first: the widget returns to its place before its visibility is
    // set.
    if (outOfSight_) {
        outOfSight_ = false;
        placeWidget();
    }
    // Qt would open a shown widget without a parent as a window of its own. Until then hidden_
    // just records the wish, and addSubview applies it.
    if (backend_->widget->parentWidget()) backend_->widget->setVisible(!hidden);
}

void View::setHiddenOutOfSight() {
    // Hides by position: Qt still regards the widget as shown, but placeWidget puts it outside the
    // superview's widget. Nothing is done if the view is already hidden either way. The next
    // setHidden call brings the widget back to its place.
    if (outOfSight_ || (hidden_ && backend_->widget->isHidden())) return;
    hidden_ = true;
    outOfSight_ = true;
    placeWidget();
}

bool View::isHiddenOrHasHiddenAncestor() const {
    for (const View* v = this; v; v = v->superview_)
        if (v->hidden_) return true;
    return false;
}

void View::setOpaque(bool opaque) {
    opaque_ = opaque;
    // With this attribute Qt does not clear the background before painting, so an opaque view has
    // to cover its whole area itself.
    backend_->widget->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void View::setIgnoresMouseEvents(bool flag) { backend_->widget->setAttribute(Qt::WA_TransparentForMouseEvents, flag); }

void View::setAlphaValue(double alpha) {
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    syncOpacity();
}

void View::setPassesOpacityToSubviews(bool flag) {
    if (flag == passesOpacity_) return;
    passesOpacity_ = flag;
    syncOpacity();
}

double View::ownOpacity() const { return alpha_ * (layer_ ? layer_->presentationOpacity() : 1.0); }

double View::opacityFromSuperviews() const {
    double handed = 1.0;
    // Multiplies the opacities of the unbroken run of superviews that pass theirs on. The walk
    // stops at the first that does not, because its own effect already covers all the widgets
    // inside it.
    for (const View* v = superview_; v && v->passesOpacity_; v = v->superview_) handed *= v->ownOpacity();
    return handed;
}

void View::syncOpacity() {
    // A view that passes its opacity on has no effect of its own, and its subviews take the factor
    // instead: 0.5 here and 0.8 on a subview give that subview's effect 0.4. Nested views of this
    // kind hand it further down by the same recursion.
    double effective = passesOpacity_ ? 1.0 : ownOpacity() * opacityFromSuperviews();
    if (passesOpacity_)
        for (auto& sub : subviews_) sub->syncOpacity();
    ViewWidget* w = backend_->widget;
    // The opacity effect costs a render pass; keep it only while needed.
    if (effective < 1.0) {
        if (!backend_->effect) {
            backend_->effect = new QGraphicsOpacityEffect();
            w->setGraphicsEffect(backend_->effect);
        }
        backend_->effect->setOpacity(effective);
    } else if (backend_->effect) {
        w->setGraphicsEffect(nullptr);
        // The widget owns the effect and deletes it when another is set, so the pointer kept here
        // has to be cleared as well.
        backend_->effect = nullptr;
    }
}

// ---- drawing ----

void View::setNeedsDisplay(bool flag) {
    needsDisplay_ = flag;
    // Clearing the flag does not cancel an update that Qt has already queued.
    if (!flag) return;
    backend_->kept.forget();
    backend_->widget->update();
}

void View::setNeedsDisplayInRect(const Rect& rect) {
    needsDisplay_ = true;
    backend_->kept.forget();
    backend_->widget->update(qt::toWidgetRect(*this, rect));
}

void View::setNeedsDisplayOverKeptDrawing() {
    // Leaves the kept drawing alone, so the next paint can reuse it and renew what
    // drawOverKeptDrawing adds on top.
    needsDisplay_ = true;
    backend_->widget->update();
}

void View::setKeepsDrawing(bool keeps) {
    keepsDrawing_ = keeps;
    backend_->kept.release();
}

bool View::drawKept(GraphicsContext& context) {
    QPainter* painter = context.impl().painter;
    // Returning false makes paintInContext call drawRect directly.
    if (!painter) return false;
    const Rect b = bounds();
    const QRectF kept(b.minX(), b.minY(), b.width(), b.height());
    return backend_->kept.draw(*painter, kept, [&](QPainter& copy, const QRectF& part) {
        // The copy gets a context of its own with the same flip and height, so drawRect works in
        // the same coordinates there. It is given the part to be filled, not the dirty rectangle
        // of the current paint.
        auto impl = std::make_unique<GraphicsContext::Impl>();
        impl->painter = &copy;
        impl->flipped = context.isFlipped();
        impl->height = context.impl().height;
        GraphicsContext into(std::move(impl));
        drawRect(Rect(part.x(), part.y(), part.width(), part.height()));
    });
}

void View::displayIfNeeded() {
    // repaint draws at once, where update would wait for the event loop. The walk goes through the
    // whole subtree, since a view that needs no drawing may have subviews that do.
    if (needsDisplay_) backend_->widget->repaint();
    for (auto& sub : subviews_) sub->displayIfNeeded();
}

void View::display() { backend_->widget->repaint(); }

void View::paintInContext(GraphicsContext& context, const Rect& dirty) {
    // Paints from back to front: the layer's background and content, the view's own drawing,
    // sublayers, border and the one-time overlay. Subviews are not drawn here, as their widgets
    // paint themselves. Each drawing hook is wrapped in a saved state, so a clip or transform it
    // leaves behind does not reach the next step.
    ++drawCount_;
    needsDisplay_ = false;
    Rect b = bounds();
    if (layer_ && layer_->backgroundColor()) {
        if (layer_->cornerRadius() > 0) context.fillRoundedRect(b, layer_->cornerRadius(), *layer_->backgroundColor());
        else context.fillRect(b, *layer_->backgroundColor());
    }
    if (layer_) {
        context.saveState();
        layer_->drawContent(context);
        context.restoreState();
    }
    context.saveState();
    if (!keepsDrawing_ || !drawKept(context)) drawRect(dirty);
    context.restoreState();
    if (keepsDrawing_) {
        context.saveState();
        drawOverKeptDrawing(dirty);
        context.restoreState();
    }
    if (layer_) {
        // Works on a copy of the list, so it stays valid if drawing changes the sublayers.
        for (auto& sub : std::vector<LayerPtr>(layer_->sublayers())) sub->drawInContext(context);
        if (layer_->borderWidth() > 0 && layer_->borderColor())
            context.strokeRoundedRect(b, layer_->cornerRadius(), *layer_->borderColor(), layer_->borderWidth());
    }
    if (overlay_) {
        // Taken out before the call, so it runs once, and an overlay that asks for another one
        // from inside sets it for the next paint.
        auto overlay = std::move(overlay_);
        overlay_ = nullptr;
        overlay(context);
    }
}

void View::drawOverlayOnce(std::function<void(GraphicsContext&)> overlay) {
    // A second request before the next paint replaces the first.
    overlay_ = std::move(overlay);
    backend_->widget->update();
}

void View::drawIntoImage(Image& image, const Rect& dirty) {
    GraphicsContext context(image, isFlipped());
    // After this shift the dirty rectangle and the drawing are both in bounds coordinates, with
    // the bounds origin at the image's origin. Only the view and its layer are drawn, not its
    // subviews.
    context.translate(-boundsOrigin_.x, -boundsOrigin_.y);
    context.clipToRect(dirty);
    paintInContext(context, dirty);
}

// A view grabbed at every frame (the tests and the benchmarks do) draws
// into the same pixels each time: a new buffer of a window's size is
// hundreds of pages, whose first touch can cost more than drawing the
// frame. One buffer for all views (grabs are made on the main thread), so
// no more is held than one grab's; pixels an image handed out earlier
// still holds are left to it, and a grab made while another draws takes
// its own.
ImagePtr View::snapshot(double scale) {
    ViewWidget* w = backend_->widget;
    // At least one pixel each way, because a QImage without size has no pixels to paint on.
    const QSize size(std::max(1, int(std::lround(w->width() * scale))), std::max(1, int(std::lround(w->height() * scale))));
    static QImage kept;
    static bool grabbing = false;
    QImage own;
    QImage& pixels = grabbing ? own : kept;
    // isDetached is false while an image handed out earlier still shares the buffer; a new one
    // then takes its place, so that image keeps its content.
    if (pixels.size() != size || !pixels.isDetached()) pixels = QImage(size, QImage::Format_ARGB32_Premultiplied);
    pixels.setDevicePixelRatio(scale);
    pixels.fill(Qt::transparent);
    // Rendering runs drawRect of the views, which may take a snapshot itself. Only the outermost
    // call clears the flag, so the shared buffer stays reserved until its own render is done.
    const bool outer = !grabbing;
    grabbing = true;
    w->render(&pixels, QPoint(), QRegion(), QWidget::DrawChildren);
    if (outer) grabbing = false;
    auto image = std::make_shared<Image>();
    // QImage shares its pixels until one side writes, so handing the buffer over copies nothing.
    image->impl().image = pixels;
    image->impl().scale = scale;
    return image;
}

// ---- layers ----

void View::setWantsLayer(bool flag) {
    if (flag == wantsLayer()) return;
    if (flag) {
        layer_ = Layer::make();
        layer_->setHostView(this);
        // A new layer starts from the view's present geometry, as setFrame only passes on later
        // changes.
        layer_->setPosition(frame_.origin);
        layer_->setBounds({boundsOrigin_, frame_.size});
    } else {
        layer_->setHostView(nullptr);
        layer_.reset();
    }
    layerChanged();
}

void View::setLayer(const LayerPtr& layer) {
    if (layer_ == layer) return;
    // The old layer is unhooked first, as other holders may keep it after this view lets it go.
    if (layer_) layer_->setHostView(nullptr);
    layer_ = layer;
    if (layer_) {
        layer_->setHostView(this);
        layer_->setPosition(frame_.origin);
        layer_->setBounds({boundsOrigin_, frame_.size});
    }
    layerChanged();
}

void View::layerChanged() {
    // Placing comes first because the rounded mask below is built from the widget's size.
    placeWidget();
    syncOpacity();
    // Such a view draws nothing itself: its subviews repaint what changed.
    if (passesOpacity_) return;
    ViewWidget* w = backend_->widget;
    if (layer_ && layer_->masksToBounds() && layer_->cornerRadius() > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, w->width(), w->height()), layer_->cornerRadius(), layer_->cornerRadius());
        w->setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else if (!w->mask().isEmpty()) {
        w->clearMask();
    }
    w->update();
}

// ---- tracking and cursors ----

void View::addTrackingArea(const TrackingAreaPtr& area) {
    if (area) trackingAreas_.push_back(area);
}

void View::removeTrackingArea(const TrackingAreaPtr& area) {
    trackingAreas_.erase(std::remove(trackingAreas_.begin(), trackingAreas_.end(), area), trackingAreas_.end());
}

void View::addCursorRect(const Rect& rect, const Cursor& cursor) {
    backend_->cursorRects.push_back({rect, cursor});
    backend_->widget->setCursor(qt::toShape(cursor.kind()));
}

void View::discardCursorRects() {
    backend_->cursorRects.clear();
    backend_->widget->unsetCursor();
}

// ---- coordinates ----

Point View::convertPointToWindow(Point p) const {
    // Each step takes the distance right of and up from the view's lower left corner, which no
    // longer depends on its flip, and then expresses it in the superview's coordinates. In a
    // flipped view 100 high, y 30 is 70 up; with its frame at y 10 in an unflipped superview that
    // makes 80. At the root, windowOffset shifts the result to the view's place in the window.
    const View* v = this;
    Point q = p;
    while (v) {
        Rect b = v->bounds();
        double right = q.x - b.minX();
        double up = v->isFlipped() ? b.height() - (q.y - b.minY()) : q.y - b.minY();
        const View* s = v->superview_;
        if (!s) return {right + v->backend_->windowOffset.x, up + v->backend_->windowOffset.y};
        Rect f = v->frame_;
        q.x = f.minX() + right;
        q.y = s->isFlipped() ? f.minY() + (f.height() - up) : f.minY() + up;
        v = s;
    }
    return q;
}

Point View::convertPointFromWindow(Point p) const {
    double right, up;
    // The reverse of convertPointToWindow: the recursion climbs to the root first and converts on
    // the way back down. The 80 from the example there is 70 above the frame's lower edge, which
    // in the flipped view 100 high is y 30 again.
    if (superview_) {
        Point q = superview_->convertPointFromWindow(p);
        Rect f = frame_;
        right = q.x - f.minX();
        up = superview_->isFlipped() ? f.maxY() - q.y : q.y - f.minY();
    } else {
        right = p.x - backend_->windowOffset.x;
        up = p.y - backend_->windowOffset.y;
    }
    Rect b = bounds();
    return {b.minX() + right, isFlipped() ? b.minY() + b.height() - up : b.minY() + up};
}

Point View::convertPoint(Point p, const View* from) const {
    // Null stands for window coordinates. Between two views the point always travels through the
    // window's coordinates, so both must belong to the same window for the result to mean
    // anything.
    return convertPointFromWindow(from ? from->convertPointToWindow(p) : p);
}

Point View::convertPointTo(Point p, const View* to) const {
    Point inWindow = convertPointToWindow(p);
    return to ? to->convertPointFromWindow(inWindow) : inWindow;
}

Rect View::convertRect(const Rect& r, const View* from) const {
    // Converts two opposite corners. Between views of different flip they swap places vertically,
    // so the smaller coordinates become the origin and the absolute differences the size.
    Point a = convertPoint(r.origin, from), b = convertPoint({r.maxX(), r.maxY()}, from);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

Rect View::convertRectTo(const Rect& r, const View* to) const {
    Point a = convertPointTo(r.origin, to), b = convertPointTo({r.maxX(), r.maxY()}, to);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

View* View::hitTest(Point p) {
    if (hidden_) return nullptr;
    // The point is expected in the superview's coordinates, or in the window's for a root view.
    Point local = superview_ ? convertPoint(p, superview_) : convertPointFromWindow(p);
    if (!bounds().contains(local)) return nullptr;
    // Goes from the last subview to the first, so the one on top is found first. A subview is
    // reached only through points inside this view's bounds, and this view itself is the answer
    // when none claims the point.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (View* hit = (*it)->hitTest(local)) return hit;
    return this;
}

Responder* View::nextResponder() const {
    // A responder set explicitly comes before the tree; the window ends the chain for a root view.
    if (Responder* explicitNext = Responder::nextResponder()) return explicitNext;
    if (superview_) return superview_;
    return window_;
}

// ---- small views ----

void ImageView::setImage(ImagePtr image) {
    image_ = std::move(image);
    setNeedsDisplay(true);
}

void ImageView::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsContext::current();
    if (!image_ || !context) return;
    Size s = image_->size();
    Rect b = bounds();
    if (s.width <= 0 || s.height <= 0) return;
    // The factor 1.0 in the list keeps small images at their own size. A 200 by 100 image in a 100
    // by 100 view gets 0.5 and is drawn 100 by 50, with 25 free above and below.
    double k = std::min({1.0, b.width() / s.width, b.height() / s.height});
    Size d{s.width * k, s.height * k};
    Rect dest(b.minX() + (b.width() - d.width) / 2, b.minY() + (b.height() - d.height) / 2, d.width, d.height);
    image_->drawInRect(*context, dest);
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay(true);
}

// ---- backend helpers ----

namespace qt {

QRect toWidgetRect(const View& view, const Rect& r) {
    Rect b = view.bounds();
    double left = r.minX() - b.minX();
    double top = view.isFlipped() ? r.minY() - b.minY() : b.height() - (r.minY() - b.minY()) - r.height();
    // Rounds outwards so that pixels covered in part are repainted too: from 1.2 with width 2, the
    // columns from 1 up to 4 are taken, 3 wide.
    int l = int(std::floor(left)), t = int(std::floor(top));
    int rr = int(std::ceil(left + r.width())), bb = int(std::ceil(top + r.height()));
    return QRect(l, t, rr - l, bb - t);
}

Rect fromWidgetRect(const View& view, const QRect& q) {
    Rect b = view.bounds();
    double x = b.minX() + q.x();
    // The origin of an unflipped rectangle is its lower edge, hence the height in the sum: in
    // bounds 100 high from 0, a widget rectangle at y 20 with height 30 gives y 50.
    double y = view.isFlipped() ? b.minY() + q.y() : b.minY() + b.height() - q.y() - q.height();
    return {x, y, double(q.width()), double(q.height())};
}

Point fromWidgetPoint(const View& view, QPointF p) {
    Rect b = view.bounds();
    return {b.minX() + p.x(), view.isFlipped() ? b.minY() + p.y() : b.minY() + b.height() - p.y()};
}

}  // namespace qt

// ---- the widget ----

ViewWidget::ViewWidget(View* owner) : owner_(owner) {
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt reports moves only while a button is held, and the window would not
    // hear of the others.
    setMouseTracking(true);
    // Keeps Qt from handing mouse events on to parent widgets; events travel between views along
    // the responder chain instead.
    setAttribute(Qt::WA_NoMousePropagation);
}

void ViewWidget::paintEvent(QPaintEvent* event) {
    // A view that merely holds subviews needs no painter. The count and the flag are still updated
    // as paintInContext would do.
    if (owner_->holdsSubviewsOnly_ && !owner_->layer_ && !owner_->overlay_) {
        ++owner_->drawCount_;
        owner_->needsDisplay_ = false;
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    Rect b = owner_->bounds();
    auto impl = std::make_unique<GraphicsContext::Impl>();
    impl->painter = &painter;
    impl->flipped = owner_->isFlipped();
    impl->height = b.height();
    if (!owner_->isFlipped()) {
        // (0,0) is the widget's bottom-left pixel.
        painter.translate(0, height());
        painter.scale(1, -1);
    }
    // Applied after the flip, so the shift is in the view's own coordinates and its bounds origin
    // lands on the widget's corner.
    painter.translate(-b.minX(), -b.minY());
    Rect dirty = qt::fromWidgetRect(*owner_, event->rect());
    GraphicsContext context(std::move(impl));
    owner_->paintInContext(context, dirty);
}

Event ViewWidget::makeEvent(EventType type, QMouseEvent* event, int clicks) {
    Event e;
    e.type = type;
    e.window = owner_->window();
    // The position passes from widget pixels to the view's bounds and then to the window, so
    // handlers can convert it for any view there.
    e.locationInWindow = owner_->convertPointToWindow(qt::fromWidgetPoint(*owner_, event->position()));
    e.modifierFlags = toModifierFlags(event->modifiers());
    e.clickCount = clicks;
    return e;
}

void ViewWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
    bool right = event->button() == Qt::RightButton;
    Event e = makeEvent(right ? EventType::RightMouseDown : EventType::LeftMouseDown, event, 1);
    // The handler may drop the last reference to the view, whose destructor deletes this widget
    // while its event is still being handled. Locking the weak pointer prevents that, and merely
    // gives null for a view that no shared pointer owns.
    auto keep = owner_->weak_from_this().lock();
    if (right) owner_->rightMouseDown(e);
    else owner_->mouseDown(e);
}

void ViewWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    bool right = event->button() == Qt::RightButton;
    // Qt sends this in place of the second press, so the view gets an ordinary mouse down with a
    // click count of 2.
    Event e = makeEvent(right ? EventType::RightMouseDown : EventType::LeftMouseDown, event, 2);
    auto keep = owner_->weak_from_this().lock();
    if (right) owner_->rightMouseDown(e);
    else owner_->mouseDown(e);
}

void ViewWidget::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    bool right = event->button() == Qt::RightButton;
    Event e = makeEvent(right ? EventType::RightMouseUp : EventType::LeftMouseUp, event, 1);
    auto keep = owner_->weak_from_this().lock();
    if (right) owner_->rightMouseUp(e);
    else owner_->mouseUp(e);
}

void ViewWidget::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    auto keep = owner_->weak_from_this().lock();
    if (event->buttons() & Qt::LeftButton) owner_->mouseDragged(makeEvent(EventType::LeftMouseDragged, event, 0));
    // The window is looked up after the drag handler, which may have taken the view out of it.
    // During a drag the window hears of the move as well.
    if (Window* w = owner_->window()) {
        Point p = owner_->convertPointToWindow(qt::fromWidgetPoint(*owner_, event->position()));
        w->mouseMovedTo(p, toModifierFlags(event->modifiers()));
    }
}

void ViewWidget::wheelEvent(QWheelEvent* event) {
    event->accept();
    Event e;
    e.type = EventType::ScrollWheel;
    e.window = owner_->window();
    e.locationInWindow = owner_->convertPointToWindow(qt::fromWidgetPoint(*owner_, event->position()));
    e.modifierFlags = toModifierFlags(event->modifiers());
    const QPoint pixels = event->pixelDelta(), angle = event->angleDelta();
    // Both of Qt's measures go in, the pixel distance and the wheel angle, along with the user's
    // setting for lines per wheel step.
    const Point delta = wheelDistance({double(pixels.x()), double(pixels.y())}, {double(angle.x()), double(angle.y())},
                                      QApplication::wheelScrollLines());
    e.scrollDeltaX = delta.x;
    e.scrollDeltaY = delta.y;
    auto keep = owner_->weak_from_this().lock();
    owner_->scrollWheel(e);
}

}  // namespace plat
