/*
 * Copies a path element by element, with its line width, and closes it at the end if drawing
 * followed the last close. An empty path gives no result.
 */
#include "uikit/text/PathConversion.h"

namespace lumoro {

std::optional<plat::BezierPath> quartzPath(const plat::BezierPath& path) {
    if (path.isEmpty()) return std::nullopt;
    plat::BezierPath out;
    out.setLineWidth(path.lineWidth());
    // Starts true so that a path of moves alone gets no close.
    bool closed = true;
    for (const auto& e : path.elements()) {
        switch (e.type) {
            case plat::BezierPath::ElementType::MoveTo: out.moveTo(e.points[0]); break;
            case plat::BezierPath::ElementType::LineTo:
                out.lineTo(e.points[0]);
                closed = false;
                break;
            case plat::BezierPath::ElementType::CurveTo:
                // Elements store both control points before the end point, while curveTo() takes
                // the end point first.
                out.curveTo(e.points[2], e.points[0], e.points[1]);
                closed = false;
                break;
            case plat::BezierPath::ElementType::Close:
                out.close();
                closed = true;
                break;
        }
    }
    if (!closed) out.close();
    return out;
}

}  // namespace lumoro
