#include "PaintableArea.h"

#include <QPaintEngine>
#include <QRegion>
#include <QTransform>

namespace plat {

std::optional<QRectF> paintableDeviceRect(const QPainter& painter) {
    const QTransform& device = painter.deviceTransform();
    if (device.type() > QTransform::TxScale) return std::nullopt;
    QRectF area;
    if (const QPaintEngine* engine = painter.paintEngine()) {
        const QRegion system = engine->systemClip();
        if (!system.isEmpty()) area = QRectF(system.boundingRect());
    }
    if (painter.hasClipping()) {
        const QRectF clip = device.mapRect(painter.clipBoundingRect());
        area = area.isValid() ? area.intersected(clip) : clip;
        if (area.isEmpty()) return QRectF();
    }
    if (!area.isValid()) return std::nullopt;
    return area;
}

}  // namespace plat
