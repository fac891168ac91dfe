#pragma once
// The named-image lookup of the application bundle: "<name>.png" from the
// resources, with "<name>@2x.png" preferred as a two-pixels-per-point image
// of the same point size when it is there.

#include <string>

#include "platform/ui/Image.h"

namespace lumoro {

plat::ImagePtr imageNamed(const std::string& name);

// Starts decoding the named image on the global queue, so that a large
// picture the first window needs is decoded while the rest of the start
// runs; the next imageNamed of that name waits for it and takes it.
void prefetchImageNamed(const std::string& name);

}  // namespace lumoro
