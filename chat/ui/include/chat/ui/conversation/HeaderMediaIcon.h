#pragma once
// The drop-down arrow that ends the filtered title of the conversation
// screen: the named image "HeaderDropdownArrow" with 5 points of room on
// its left and 4 on its right, made once; every call returns the same
// attachment.

#include "platform/ui/AttributedString.h"

namespace lumoro {

plat::TextAttachmentPtr headerMediaIcon();

}  // namespace lumoro
