#pragma once
// What a view drew, kept as device pixels and put back while nothing asks
// for a new drawing: a message's text is shaped and rasterised when it
// changes, not at every frame of a scroll. The first drawing after a change
// goes straight to the target, so a view drawn only once (a row scrolled
// past) pays nothing for the copy; the second drawing of the same content
// starts it. The copy is filled in bands of rows as they come into what the
// painter can change: a view shown a part at a time (a row half scrolled in,
// a page step showing the other half) draws each part once, and never the
// parts nobody saw. Only a painter that maps the view onto whole device
// pixels without rotation is served from the copy: there the copy's pixels
// are the ones the direct drawing would have made.

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <functional>
#include <memory>
#include <vector>

namespace plat {

class KeptDrawing {
public:
    // Rows of the copy drawn together.
    static constexpr int kBandHeight = 64;

    // The content changed: the next drawing is made anew.
    void forget();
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

    // Makes the copy's image of this size over storage_ (grown if short).
    bool makePixels(int width, int height);

    std::unique_ptr<uchar[]> storage_;
    size_t storageBytes_ = 0;
    QImage pixels_;  // over storage_
    std::vector<bool> bandsDrawn_;
    QRectF bounds_;
    QTransform placement_;  // the device transform less its whole-pixel offset
    bool drawnOnce_ = false;
};

}  // namespace plat
