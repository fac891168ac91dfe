#pragma once
// What a view drew, kept as device pixels and put back while nothing asks
// for a new drawing: a message's text is shaped and rasterised when it
// changes, not at every frame of a scroll. The first drawing after a change
// goes straight to the target, so a view drawn only once (a row scrolled
// past) pays nothing for the copy; the second drawing of the same content
// starts it. The memory of a copy stays with its view: a copy that fits in
// it (a list's cell given another row) is drawn there from its first
// drawing, and one that does not fit is made as a new view's is. The copy is filled in bands of rows as they come into what the
// painter can change: a view shown a part at a time (a row half scrolled in,
// a page step showing the other half) draws each part once, and never the
// parts nobody saw. Only a painter that maps the view onto whole device
// pixels without rotation is served from the copy: there the copy's pixels
// are the ones the direct drawing would have made.

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QTransform>
#include <functional>
#include <vector>

namespace plat {

class KeptDrawing {
public:
    // Rows of the copy drawn together.
    static constexpr int kBandHeight = 64;

    // The content changed: the next drawing is made anew.
    void forget();
    // As forget, and the memory of the copy goes too.
    void release();
    // Draws the kept pixels of `bounds` and answers true, or answers false
    // when the caller draws directly. The parts of the copy that are due are
    // made first by `render`, called once per run of missing bands with the
    // painter clipped to them and the part of `bounds` they cover.
    bool draw(QPainter& painter, const QRectF& bounds, const std::function<void(QPainter&, const QRectF&)>& render);

private:
    // The copy's rows the painter can change (all of them when nothing bounds it).
    QRect neededRows(const QPainter& painter, QPointF corner) const;
    void renderMissingBands(const QRect& needed, const QPainter& painter,
                            const std::function<void(QPainter&, const QRectF&)>& render);

    bool memoryFits(QSize size) const;
    void copyOfSize(QSize size);

    QImage memory_;  // what the copy is drawn in, perhaps larger than the copy
    QImage pixels_;  // the copy, over memory_'s pixels
    std::vector<bool> bandsDrawn_;
    QRectF bounds_;
    QTransform placement_;  // the device transform less its whole-pixel offset
    bool drawnOnce_ = false;
};

}  // namespace plat
