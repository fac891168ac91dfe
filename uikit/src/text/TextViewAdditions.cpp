/*
 * Accepts a text view and leaves it as it is.
 */
#include "uikit/text/TextViewAdditions.h"

namespace lumoro {

void detectAndAddLinks(plat::RichTextView& view) { (void)view; }

}  // namespace lumoro
