#pragma once
// Small pictures drawn at a size other than their own pixels' (double-density
// icons on a single-density screen, a picture fitted into an avatar's square)
// are scaled once for that size in device pixels and kept: rows and buttons
// draw the same few pictures at the same size at every redraw, and scaling is
// most of what drawing one of them costs. Per thread, like the painters.

#include <QImage>
#include <QPainter>
#include <QRectF>

namespace plat::qt {

// Draws `source` (in pixels) of `image` into `target` (in the painter's
// coordinates) from kept scaled pixels when the painter only scales and
// shifts and `target` falls on whole device pixels, so the kept pixels are
// the ones a smooth draw of the picture would set there. Answers false, and
// draws nothing, otherwise (or for a picture too large to keep): the caller
// draws the picture itself.
bool drawScaledRendition(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source);

}  // namespace plat::qt
