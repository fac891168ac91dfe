#pragma once
// What a view drew, kept as device pixels and put back while nothing asks
// for a new drawing: a message's text is shaped and rasterised when it
// changes, not at every frame of a scroll. The first drawing after a change
// goes straight to the target, so a view drawn only once (a row scrolled
// past) pays nothing for the copy; the second drawing of the same content
// makes it. Only a painter that maps the view onto whole device pixels
// without rotation is served from the copy: there the copy's pixels are the
// ones the direct drawing would have made.

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTransform>
#include <functional>

namespace plat {

class KeptDrawing {
public:
    // The content changed: the next drawing is made anew.
    void forget();
    // Draws the kept pixels of `bounds` (made by `render` when due) and
    // answers true, or answers false when the caller draws directly.
    bool draw(QPainter& painter, const QRectF& bounds, const std::function<void(QPainter&)>& render);

private:
    QImage pixels_;
    QRectF bounds_;
    QTransform placement_;  // the device transform less its whole-pixel offset
    bool drawnOnce_ = false;
};

}  // namespace plat
