#pragma once
// Caret and selection helpers for any text field. They act on the window's
// shared field editor, so they mean something only while the field is
// being edited: make it the first responder first.

#include <optional>

#include "platform/ui/AttributedString.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/TextField.h"

namespace lumoro::textfield {

// The window's field editor (made when there is none yet); none without a window.
plat::FieldEditor* textView(plat::TextField& field);
void setSelectionRange(plat::TextField& field, plat::TextRange range);
plat::TextRange selectedRange(plat::TextField& field);
void setCursorToEnd(plat::TextField& field);
void setCursorToStart(plat::TextField& field);
// The attributes at the start of the text; none for an empty text.
std::optional<plat::TextStyle> attributes(const plat::TextField& field);

}  // namespace lumoro::textfield
