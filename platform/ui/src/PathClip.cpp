#include "platform/ui/PathClip.h"

#include <QPainterPath>

#include "Backend.h"

namespace plat {

void clipToPath(GraphicsContext& context, const BezierPath& path) {
    QPainter* painter = context.impl().painter;
    if (!painter) return;
    const QPainterPath qpath = qt::toQPainterPath(path);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setClipPath(qpath, Qt::IntersectClip);
}

}  // namespace plat
