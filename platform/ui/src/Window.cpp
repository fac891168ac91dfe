#include "platform/ui/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include "Backend.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/WindowOrdering.h"
#include "platform/ui/RichTextView.h"
#include "platform/ui/TextField.h"
#include "Widgets.h"

namespace plat {

namespace {
Window* gKeyWindow = nullptr;
// The windows that held the keyboard, the latest last; a window leaves the
// list when it is ordered out or goes.
std::vector<Window*> gKeyOrder;

void forgetKeyOrder(Window* window) { gKeyOrder.erase(std::remove(gKeyOrder.begin(), gKeyOrder.end(), window), gKeyOrder.end()); }

void noteKeyOrder(Window* window) {
    forgetKeyOrder(window);
    gKeyOrder.push_back(window);
}

// The window that had the keyboard was ordered out. Once the events of the
// moment have run (a call window that replaces its prompt takes the
// keyboard itself), a keyboard that is in none of the application's windows
// goes to the window that had it before, else to the main window: the user
// can type and press Ctrl+Q without a click first.
void handOnTheKeyboard() {
    QTimer::singleShot(0, qApp, [] {
        // Qt may still name the hidden window until the window system's focus change arrives.
        const QWidget* active = QApplication::activeWindow();
        if (gKeyWindow || (active && active->isVisible())) return;
        for (auto it = gKeyOrder.rbegin(); it != gKeyOrder.rend(); ++it) {
            if (!(*it)->isVisible()) continue;
            (*it)->makeKeyAndOrderFront();
            return;
        }
        if (Window* main = mainWindow(); main && main->isVisible()) main->makeKeyAndOrderFront();
    });
}
}  // namespace

Window::Window(Rect contentRect, unsigned styleMask) : styleMask_(styleMask), backend_(std::make_unique<Backend>()) {
    qt::ensureApplication();
    backend_->widget = new WindowWidget(this);
    if (styleMask == WindowStyle::Borderless) backend_->widget->setWindowFlag(Qt::FramelessWindowHint, true);
    backend_->widget->resize(int(std::lround(contentRect.width())), int(std::lround(contentRect.height())));
    setFrameOrigin(contentRect.origin);
    setContentView(View::make(Rect(0, 0, contentRect.width(), contentRect.height())));
}

Window::~Window() {
    if (gKeyWindow == this) gKeyWindow = nullptr;
    forgetKeyOrder(this);
    if (qt::toolkitGone()) return;  // the process is ending: its widgets went with the toolkit
    detachWindowToolbar(*this);
    if (contentView_) {
        contentView_->setWindow(nullptr);
        contentView_->backend().widget->setParent(nullptr);
    }
    delete backend_->widget;
}

void Window::setContentView(const ViewPtr& view) {
    if (contentView_) {
        viewWillBeRemoved(contentView_.get());
        contentView_->setWindow(nullptr);
        contentView_->backend().widget->setParent(nullptr);
    }
    contentView_ = view;
    if (!view) return;
    if (view->superview()) view->removeFromSuperview();
    // A view shown in one window at a time (a shared screen moving to another
    // popover): the window it leaves lets go of it, so that window's end
    // cannot take the view's widget out of this one.
    if (Window* previous = view->window(); previous && previous != this && previous->contentView_ == view)
        previous->setContentView(View::make(Rect({}, previous->contentRect().size)));
    QWidget* w = view->backend().widget;
    w->setParent(backend_->widget);
    layoutWindowContent(*this);
    w->setVisible(!view->isHidden());
    view->setWindow(this);
}

void layoutWindowContent(Window& window) {
    auto& b = window.backend();
    QWidget* root = b.widget;
    const int top = b.menuBarHeight();
    const int toolbar = b.toolbarHeight();
    if (b.menuBar) b.menuBar->setGeometry(0, 0, root->width(), top - toolbar);
    const int height = std::max(0, root->height() - top);
    if (View* content = window.contentView()) {
        content->backend().widget->setGeometry(0, top, root->width(), height);
        content->setFrame(Rect(0, 0, root->width(), height));
    }
    layoutWindowToolbar(window, top - toolbar, height);
}

void Window::setTitle(const std::string& title) {
    title_ = title;
    backend_->widget->setWindowTitle(QString::fromStdString(title));
}

static double screenHeight() {
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().height();
    return 0;
}

Rect Window::contentRect() const {
    QRect g = backend_->widget->geometry();
    const int top = backend_->menuBarHeight();
    return {double(g.x()), screenHeight() - g.y() - g.height(), double(g.width()), double(g.height() - top)};
}

void Window::setContentSize(Size size) {
    backend_->widget->resize(int(std::lround(size.width)), int(std::lround(size.height)) + backend_->menuBarHeight());
    // A hidden window hears of its new size only when shown.
    if (backend_->menuBar) layoutWindowContent(*this);
}

void Window::setFrameOrigin(Point origin) {
    QWidget* w = backend_->widget;
    // The client area is placed, as contentRect() reads it back; move()
    // would place the window manager's frame and shift the content by it.
    const int top = int(std::lround(screenHeight() - origin.y - w->height()));
    w->setGeometry(int(std::lround(origin.x)), top, w->width(), w->height());
}

void Window::setCloseRequestHandler(std::function<bool()> handler) { backend_->closeRequestHandler = std::move(handler); }
void Window::setCancelAction(std::function<void()> action) { cancelAction_ = std::move(action); }

bool Window::cancelOperation() {
    if (auto action = cancelAction_) {
        action();
        return true;
    }
    if (!closesOnEscape_ || !(styleMask_ & WindowStyle::Closable) || !isVisible()) return false;
    // Through the close event, so the window's close request handler decides, as for its close button.
    backend_->widget->close();
    return true;
}

void Window::keyDown(const Event& e) {
    const bool plainEscape = e.keyCode == KeyCode::Escape &&
                             !(e.modifierFlags & (ModifierFlag::Shift | ModifierFlag::Control | ModifierFlag::Option |
                                                  ModifierFlag::Command));
    if (plainEscape && cancelOperation()) return;
    Responder::keyDown(e);
}

bool Window::doCommand(const std::string& selector) {
    if (selector == "cancelOperation:" && cancelOperation()) return true;
    return Responder::doCommand(selector);
}

void Window::setFrameChangeHandler(std::function<void()> handler) { backend_->frameChangeHandler = std::move(handler); }
bool Window::isMiniaturized() const { return backend_->widget->isMinimized(); }
void Window::miniaturize() { backend_->widget->showMinimized(); }

void Window::setStaysOnTop(bool onTop) {
    QWidget* widget = backend_->widget;
    if (widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    // New flags take the window off the screen: a shown one comes back.
    const bool shown = widget->isVisible();
    widget->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (shown) widget->show();
}

bool Window::staysOnTop() const { return backend_->widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// An owned window is the owner's dialog for the window manager (X11's
// WM_TRANSIENT_FOR, which the toolkit writes for dialogs only, when it shows
// the window): the manager keeps it above its owner. The manager's "above"
// state would lift it over every application's windows, the incoming-call
// prompt among them, which must stay over a call window.
void Window::setLevel(int level) {
    level_ = level;
    Window* main = mainWindow();
    Window* owner = level > WindowLevel::Normal && main != this && main && main->isVisible() ? main : nullptr;
    QWidget* widget = backend_->widget;
    QWidget* ownerWidget = owner ? owner->backend().widget : nullptr;
    const Qt::WindowType type = owner ? Qt::Dialog : Qt::Window;
    QWindow* handle = widget->windowHandle();
    const QWindow* ownerHandle = ownerWidget ? ownerWidget->windowHandle() : nullptr;
    if (widget->windowType() == type && (handle ? handle->transientParent() : nullptr) == ownerHandle) return;
    const bool shown = widget->isVisible();
    if (shown) widget->hide();
    widget->setWindowFlags((widget->windowFlags() & ~Qt::WindowType_Mask) | type);
    widget->winId();
    if (ownerWidget) ownerWidget->winId();
    if (QWindow* own = widget->windowHandle()) own->setTransientParent(ownerWidget ? ownerWidget->windowHandle() : nullptr);
    if (shown) widget->show();
}

Window* Window::owner() const {
    QWindow* handle = backend_->widget->windowHandle();
    QWindow* parent = handle ? handle->transientParent() : nullptr;
    if (!parent) return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<WindowWidget*>(top); window && top->windowHandle() == parent) return window->owner();
    return nullptr;
}

void Window::setContentRect(const Rect& rect) {
    // The menu bar, when the window has one, stands above the content.
    const int width = int(std::lround(rect.size.width));
    const int height = int(std::lround(rect.size.height)) + backend_->menuBarHeight();
    backend_->widget->setGeometry(int(std::lround(rect.origin.x)),
                                  int(std::lround(screenHeight() - rect.origin.y - height)), width, height);
}

void Window::makeKeyAndOrderFront() {
    backend_->widget->show();
    // The headless platform has no stacking and says so on every raise().
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) backend_->widget->raise();
    backend_->widget->activateWindow();
    gKeyWindow = this;
    noteKeyOrder(this);
}

void Window::orderOut() {
    const bool hadKeyboard = backend_->widget->isVisible() && backend_->widget->isActiveWindow();
    backend_->widget->hide();
    forgetKeyOrder(this);
    if (gKeyWindow == this) gKeyWindow = nullptr;
    if (hadKeyboard) handOnTheKeyboard();
}

void Window::setApplicationModal(bool modal) {
    // Qt reads the modality when a window is shown.
    const bool shown = backend_->widget->isVisible();
    if (shown) backend_->widget->hide();
    backend_->widget->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
    if (shown) makeKeyAndOrderFront();
}

bool Window::isApplicationModal() const { return backend_->widget->windowModality() == Qt::ApplicationModal; }

void Window::close() { orderOut(); }
bool Window::isVisible() const { return backend_->widget->isVisible(); }
bool Window::isKeyWindow() const { return gKeyWindow == this; }
Window* Window::keyWindow() { return gKeyWindow; }

bool Window::makeFirstResponder(Responder* responder) {
    if (responder == firstResponder_) return true;
    if (firstResponder_ && !firstResponder_->resignFirstResponder()) return false;
    firstResponder_ = nullptr;
    const bool taken = responder && responder->acceptsFirstResponder() && responder->becomeFirstResponder();
    if (taken) firstResponder_ = responder;
    if (firstResponderHandler_) firstResponderHandler_(firstResponder_);
    return taken || !responder;
}

void Window::insertText(const std::string& utf8) {
    auto* field = dynamic_cast<TextField*>(firstResponder_);
    if (FieldEditor* editor = field ? field->currentEditor() : nullptr) editor->insertText(utf8);
    else if (auto* textView = dynamic_cast<RichTextView*>(firstResponder_)) textView->insertText(utf8);
}

FieldEditor* Window::fieldEditor(bool create) {
    if (!fieldEditor_ && create) fieldEditor_ = std::make_shared<FieldEditor>();
    return fieldEditor_.get();
}

void Window::viewWillBeRemoved(View* view) {
    auto* v = dynamic_cast<View*>(firstResponder_);
    if (!v || !v->isDescendantOf(view)) return;
    firstResponder_ = nullptr;
    if (firstResponderHandler_) firstResponderHandler_(nullptr);
}

void Window::invalidateCursorRectsForView(View* view) {
    if (!view) return;
    view->discardCursorRects();
    view->resetCursorRects();
}

void Window::displayIfNeeded() {
    if (contentView_) contentView_->displayIfNeeded();
}

ImagePtr Window::snapshot(double scale) { return contentView_ ? contentView_->snapshot(scale) : Image::make({}); }

void Window::setFirstFrameHandler(std::function<void()> handler) { backend_->firstFrameHandler = std::move(handler); }

void Window::sendEvent(const Event& event) {
    Responder* target = firstResponder_ ? firstResponder_ : static_cast<Responder*>(contentView_.get());
    switch (event.type) {
        case EventType::KeyDown:
            if (target) target->keyDown(event);
            break;
        case EventType::KeyUp:
            if (target) target->keyUp(event);
            break;
        default: {
            View* hit = contentView_ ? contentView_->hitTest(event.locationInWindow) : nullptr;
            if (!hit) break;
            auto keep = hit->weak_from_this().lock();
            switch (event.type) {
                case EventType::LeftMouseDown: hit->mouseDown(event); break;
                case EventType::LeftMouseUp: hit->mouseUp(event); break;
                case EventType::RightMouseDown: hit->rightMouseDown(event); break;
                case EventType::RightMouseUp: hit->rightMouseUp(event); break;
                case EventType::LeftMouseDragged: hit->mouseDragged(event); break;
                case EventType::ScrollWheel: hit->scrollWheel(event); break;
                case EventType::MouseMoved: mouseMovedTo(event.locationInWindow, event.modifierFlags); break;
                default: break;
            }
        }
    }
}

void Window::mouseMovedTo(Point inWindow, uint64_t modifiers) {
    mouseLocation_ = inWindow;
    if (contentView_) updateTracking(contentView_.get(), inWindow, true, modifiers);
    if (View* bar = windowToolbarView(*this)) updateTracking(bar, inWindow, true, modifiers);
}

void Window::mouseLeft() {
    if (contentView_) updateTracking(contentView_.get(), {}, false, 0);
    if (View* bar = windowToolbarView(*this)) updateTracking(bar, {}, false, 0);
}

static Rect visibleInWindow(const View& view) {
    Rect visible = view.convertRectTo(view.bounds(), nullptr);
    for (const View* up = view.superview(); up; up = up->superview())
        visible = visible.intersection(up->convertRectTo(up->bounds(), nullptr));
    return visible;
}

static void forEachView(View& view, void (View::*hook)()) {
    auto keep = view.weak_from_this().lock();
    (view.*hook)();
    for (const auto& sub : std::vector<ViewPtr>(view.subviews())) forEachView(*sub, hook);
}

void Window::beginLiveResize() {
    if (inLiveResize_) return;
    inLiveResize_ = true;
    if (contentView_) forEachView(*contentView_, &View::viewWillStartLiveResize);
}

void Window::endLiveResize() {
    if (!inLiveResize_) return;
    inLiveResize_ = false;
    if (contentView_) forEachView(*contentView_, &View::viewDidEndLiveResize);
}

void Window::updateTracking(View* view, Point inWindow, bool inside, uint64_t modifiers) {
    auto keep = view->weak_from_this().lock();
    bool visible = !view->isHidden();
    for (const auto& area : std::vector<TrackingAreaPtr>(view->trackingAreas())) {
        unsigned options = area->options();
        bool active = (options & TrackingOption::ActiveAlways) || (options & TrackingOption::ActiveInActiveApp) ||
                      ((options & TrackingOption::ActiveInKeyWindow) && isKeyWindow());
        // An area over the visible rect follows what the view shows: for a
        // document inside a scroll view, the part its clip view lets through.
        Rect inWin = (options & TrackingOption::InVisibleRect) ? visibleInWindow(*view)
                                                               : view->convertRectTo(area->rect(), nullptr);
        bool now = inside && visible && active && inWin.contains(inWindow);
        Event e;
        e.window = this;
        e.locationInWindow = inWindow;
        e.modifierFlags = modifiers;
        e.trackingArea = area.get();
        Responder* owner = area->owner();
        if (!owner) continue;
        if (now != area->mouseInside()) {
            area->setMouseInside(now);
            if (options & TrackingOption::MouseEnteredAndExited) {
                e.type = now ? EventType::MouseEntered : EventType::MouseExited;
                if (now) owner->mouseEntered(e);
                else owner->mouseExited(e);
            }
            if (now && (options & TrackingOption::CursorUpdate)) {
                e.type = EventType::CursorUpdate;
                owner->cursorUpdate(&e);
            }
        } else if (now && (options & TrackingOption::MouseMoved)) {
            e.type = EventType::MouseMoved;
            owner->mouseMoved(e);
        }
    }
    for (const auto& sub : std::vector<ViewPtr>(view->subviews())) updateTracking(sub.get(), inWindow, inside, modifiers);
}

// ---- the widget ----

WindowWidget::WindowWidget(Window* owner) : owner_(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setMouseTracking(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The background is painted here, not set as the window's palette: a
    // palette of its own would make every widget put into the window
    // resolve and compare its palette again, the whole subtree at each
    // re-parenting. The menu bar alone takes it as a palette.
    setAutoFillBackground(true);
}

void WindowWidget::resizeEvent(QResizeEvent* event) {
    auto& b = owner_->backend();
    const bool sizeChanged = event->oldSize().isValid() && event->oldSize() != event->size();
    if (sizeChanged && (event->spontaneous() || b.userResize)) {
        // Before the content takes its new size, so the hooks see the old one.
        owner_->beginLiveResize();
        if (!b.liveResizeEnd) {
            b.liveResizeEnd = new QTimer(this);
            b.liveResizeEnd->setSingleShot(true);
            QObject::connect(b.liveResizeEnd, &QTimer::timeout, this, [owner = owner_] { owner->endLiveResize(); });
        }
        b.liveResizeEnd->start(Window::kLiveResizeSettleMs);
    }
    layoutWindowContent(*owner_);
    if (auto handler = b.frameChangeHandler) handler();
}

void WindowWidget::moveEvent(QMoveEvent*) {
    if (auto handler = owner_->backend().frameChangeHandler) handler();
}

void WindowWidget::paintEvent(QPaintEvent* event) {
    if (autoFillBackground()) QPainter(this).fillRect(event->rect(), kWindowBackground);
    auto& b = owner_->backend();
    if (!b.firstFramePainted) {
        b.firstFramePainted = true;
        if (b.firstFrameHandler) {
            // After the whole frame, children included, has been painted.
            auto handler = b.firstFrameHandler;
            QTimer::singleShot(0, this, [handler] { handler(); });
        }
    }
}

static Event keyEvent(EventType type, QKeyEvent* event, Window* window) {
    Event e;
    e.type = type;
    e.window = window;
    e.modifierFlags = toModifierFlags(event->modifiers());
    e.keyCode = toKeyCode(event->key(), event->modifiers());
    e.characters = event->text().toStdString();
    e.charactersIgnoringModifiers = e.characters;
    e.isARepeat = event->isAutoRepeat();
    return e;
}

void WindowWidget::inputMethodEvent(QInputMethodEvent* event) {
    const std::string committed = event->commitString().toStdString();
    if (!committed.empty()) owner_->insertText(committed);
    event->accept();
}

void WindowWidget::keyPressEvent(QKeyEvent* event) { owner_->sendEvent(keyEvent(EventType::KeyDown, event, owner_)); }
void WindowWidget::keyReleaseEvent(QKeyEvent* event) { owner_->sendEvent(keyEvent(EventType::KeyUp, event, owner_)); }

void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
    QPointF p = event->position();
    owner_->mouseMovedTo({p.x(), height() - p.y()}, toModifierFlags(event->modifiers()));
}

void WindowWidget::leaveEvent(QEvent*) { owner_->mouseLeft(); }

void WindowWidget::closeEvent(QCloseEvent* event) {
    // Our own close() hides the widget directly; a close event comes from the
    // user or the window manager and may be refused.
    if (auto handler = owner_->backend().closeRequestHandler; handler && !handler()) {
        event->ignore();
        return;
    }
    event->accept();
    owner_->orderOut();
}

bool WindowWidget::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        gKeyWindow = owner_;
        noteKeyOrder(owner_);
    }
    return QWidget::event(event);
}

}  // namespace plat
