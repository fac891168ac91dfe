#pragma once
// The named-image lookup of the application bundle: "<name>.png" from the
// resources, with "<name>@2x.png" preferred as a two-pixels-per-point image
// of the same point size when it is there.

#include <string>

#include "platform/ui/Image.h"

namespace lumoro {

plat::ImagePtr imageNamed(const std::string& name);

}  // namespace lumoro
