#pragma once
// The pictures of the panes: a plain drawn glyph for the four tab icons
// (grey, or the selected blue for "..._Highlighted"), so the set matches;
// otherwise the bundle's named image, or the drawn compose button while the
// bundle does not carry one.

#include <string>

#include "platform/ui/Image.h"

namespace lumoro {

plat::ImagePtr paneImage(const std::string& name);

}  // namespace lumoro
