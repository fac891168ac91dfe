#pragma once
// The named-image lookup of the application bundle: "<name>.png" from the
// resources, with "<name>@2x.png" preferred as a two-pixels-per-point image
// of the same point size when it is there.

#include <string>

#include "platform/ui/Image.h"

namespace lumoro {

plat::ImagePtr imageNamed(const std::string& name);

// The named image for screens of `screenScale` pixels a point: the
// double-density file where that is more than one, else the single-density
// one (either way the other file when only that one is there). A large
// picture on single-density screens then costs a quarter of the decoding
// and of the memory, and is drawn without being scaled down each time.
plat::ImagePtr imageNamed(const std::string& name, double screenScale);

// Starts decoding the named image on the global queue, so that a large
// picture the first window needs is decoded while the rest of the start
// runs; the next imageNamed of that name (and scale) waits for it and takes it.
void prefetchImageNamed(const std::string& name);
void prefetchImageNamed(const std::string& name, double screenScale);

}  // namespace lumoro
