#include "platform/ui/PathClip.h"

#include <QPainterPath>

#include "Backend.h"

namespace plat {

void clipToPath(GraphicsContext& context, const BezierPath& path) {
    QPainter* painter = context.impl().painter;
    if (!painter) return;
    QPainterPath qpath;
    for (const auto& e : path.elements()) {
        switch (e.type) {
            case BezierPath::ElementType::MoveTo: qpath.moveTo(e.points[0].x, e.points[0].y); break;
            case BezierPath::ElementType::LineTo: qpath.lineTo(e.points[0].x, e.points[0].y); break;
            case BezierPath::ElementType::CurveTo:
                qpath.cubicTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
                break;
            case BezierPath::ElementType::Close: qpath.closeSubpath(); break;
        }
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setClipPath(qpath, Qt::IntersectClip);
}

}  // namespace plat
