#pragma once
// The information panels' grey label text: #A1A1A1, HelveticaNeue-Medium 13.

#include <string>

#include "uikit/text/OVMutableAttributedString.h"

namespace lumoro {

plat::Color infoPlaceholderColor();
OVMutableAttributedString infoPlaceholderText(const std::string& text);

}  // namespace lumoro
