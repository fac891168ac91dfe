#pragma once
// Backend internals shared by the Qt-side sources. Nothing here leaves the library.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "KeptDrawing.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

class QGraphicsOpacityEffect;
class QMenuBar;
class QTimer;

namespace plat {

class Toolbar;

struct Image::Impl {
    QImage image;
    double scale = 1;
};

struct GraphicsContext::Impl {
    QPainter* painter = nullptr;
    std::unique_ptr<QPainter> ownedPainter;
    bool flipped = false;
    double height = 0;
    // Device pixels per point when drawing into an image (0: ask the device).
    double scale = 0;
};

class ViewWidget;
class WindowWidget;

struct View::Backend {
    ViewWidget* widget = nullptr;
    // Where a window's root view other than the content view (the toolbar)
    // sits in the window's coordinates; zero for every other view.
    Point windowOffset;
    QGraphicsOpacityEffect* effect = nullptr;
    std::vector<std::pair<Rect, Cursor>> cursorRects;
    KeptDrawing kept;
};

struct Window::Backend {
    WindowWidget* widget = nullptr;
    // Set while a resize comes from the user rather than from our own code.
    bool userResize = false;
    QTimer* liveResizeEnd = nullptr;
    std::function<void()> firstFrameHandler;
    bool firstFramePainted = false;
    std::function<bool()> closeRequestHandler;
    std::function<void()> frameChangeHandler;
    Window::MenuValidator menuValidator;
    QMenuBar* menuBar = nullptr;
    // The toolbar under the menu bar (see Toolbar.h), and its bar view.
    std::shared_ptr<Toolbar> toolbar;
    // Pixels above the content taken by the menu bar and the toolbar.
    int menuBarHeight() const;
    int toolbarHeight() const;
};

namespace qt {

QColor toQColor(const Color& c);
QPainterPath toQPainterPath(const BezierPath& path);
QFont toQFont(const Font& font);
// QFontMetricsF(toQFont(font)).ascent(), measured once per font.
double ascentOf(const Font& font);
// The same font built without waiting for the font warm-up, for the
// application's default font set while Qt starts.
QFont applicationQFont(const Font& font);
// Drops this thread's resolved fonts and shaped lines (the application
// object is going away).
void clearQFontCache();
Qt::CursorShape toShape(Cursor::Kind kind);
// Draws a view's own content (layer background, drawRect, border, sublayers)
// through `painter`, whose origin is the view's top-left corner in pixels
// of the view's own size.
void paintView(View& view, QPainter& painter, const Rect& dirty);
// Converts a rect in a view's coordinates to the widget's top-left pixels.
QRect toWidgetRect(const View& view, const Rect& rect);
Rect fromWidgetRect(const View& view, const QRect& rect);
Point fromWidgetPoint(const View& view, QPointF p);
bool ensureApplication();
// True once the application object has gone, at the end of the process:
// widgets left then must not be touched (views kept in statics end after it).
bool toolkitGone();

}  // namespace qt
}  // namespace plat
