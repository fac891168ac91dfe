/*
 * Reaches a text field's selection through the field editor of its window. A field outside a
 * window has no editor, so setting a selection then does nothing and reading one gives kNotFound.
 */
#include "uikit/text/TextFieldAdditions.h"

#include "platform/ui/Window.h"

namespace lumoro::textfield {

plat::FieldEditor* textView(plat::TextField& field) {
    plat::Window* w = field.window();
    return w ? w->fieldEditor(true) : nullptr;
}

void setSelectionRange(plat::TextField& field, plat::TextRange range) {
    if (plat::FieldEditor* editor = textView(field)) editor->setSelectedRange(range);
}

plat::TextRange selectedRange(plat::TextField& field) {
    plat::FieldEditor* editor = textView(field);
    return editor ? editor->selectedRange() : plat::TextRange{plat::TextRange::kNotFound, 0};
}

void setCursorToEnd(plat::TextField& field) {
    // Selections count UTF-16 units, not UTF-8 bytes: "né" is 3 bytes but its end is position 2.
    auto length = static_cast<int64_t>(plat::AttributedString::fromUtf8(field.stringValue()).size());
    setSelectionRange(field, {length, 0});
}

void setCursorToStart(plat::TextField& field) { setSelectionRange(field, {0, 0}); }

std::optional<plat::TextStyle> attributes(const plat::TextField& field) {
    plat::AttributedString text = field.attributedStringValue();
    // The first character's style stands for the whole text, so an empty text has none to give.
    if (text.length() == 0) return std::nullopt;
    return text.styleAt(0);
}

}  // namespace lumoro::textfield
