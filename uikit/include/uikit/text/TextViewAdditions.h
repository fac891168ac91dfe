#pragma once
// The kit's additions to text views.

#include "platform/ui/RichTextView.h"

namespace lumoro {

// Screens may run it after setting a text; it leaves the view unchanged.
void detectAndAddLinks(plat::RichTextView& view);

}  // namespace lumoro
