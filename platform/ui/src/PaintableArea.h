#pragma once
// What a painter can still change on its device: its clip and the part of
// the device it was given (a widget's exposed part). Drawing that lands
// wholly outside it changes no pixel, so it can be left out.

#include <QPainter>
#include <QRectF>
#include <optional>

namespace plat {

// In device pixels; none when nothing bounds the painter or it turns what
// it draws, an empty rectangle when nothing can change.
std::optional<QRectF> paintableDeviceRect(const QPainter& painter);

}  // namespace plat
