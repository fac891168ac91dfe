#pragma once
// A drawing path as the closed form the progress indicators stroke.

#include <optional>

#include "platform/ui/BezierPath.h"

namespace lumoro {

// None for a path without elements; otherwise the same elements, with the
// last subpath closed when it was left open.
std::optional<plat::BezierPath> quartzPath(const plat::BezierPath& path);

}  // namespace lumoro
