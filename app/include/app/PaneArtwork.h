#pragma once
// The pictures of the panes: the bundle's named image, or, for the tab icons
// and the compose button the bundle does not carry yet, a plain drawn glyph
// of the same name (grey, or the selected blue for "..._Highlighted").

#include <string>

#include "platform/ui/Image.h"

namespace lumoro {

plat::ImagePtr paneImage(const std::string& name);

}  // namespace lumoro
