#pragma once
// Clipping a drawing to a path (an ellipse, a rounded rectangle) rather than
// to a rectangle. The clip lasts until the next restoreState().

#include "platform/ui/BezierPath.h"
#include "platform/ui/GraphicsContext.h"

namespace plat {

void clipToPath(GraphicsContext& context, const BezierPath& path);

}  // namespace plat
