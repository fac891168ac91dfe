/*
 * Edits the text of one field at a time. Keys become either named commands or typed text; the
 * field is offered each command first, and the editor handles what the field leaves. Every edit
 * ends in replaceSelection, which changes the text, places the caret and then tells the field.
 * Positions and lengths count UTF-16 units, so deletion takes care not to split a surrogate pair.
 */
#include "platform/ui/FieldEditor.h"

#include <algorithm>

#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// The command a key stands for, or empty for a key that types text.
std::string commandForKey(const Event& e) {
    switch (e.keyCode) {
        case KeyCode::Return:
        case KeyCode::KeypadEnter: return "insertNewline:";
        case KeyCode::Escape: return "cancelOperation:";
        case KeyCode::Tab: return (e.modifierFlags & ModifierFlag::Shift) ? "insertBacktab:" : "insertTab:";
        case KeyCode::Delete: return "deleteBackward:";
        case KeyCode::ForwardDelete: return "deleteForward:";
        case KeyCode::LeftArrow: return "moveLeft:";
        case KeyCode::RightArrow: return "moveRight:";
        case KeyCode::UpArrow: return "moveUp:";
        case KeyCode::DownArrow: return "moveDown:";
        case KeyCode::Home: return "moveToBeginningOfLine:";
        case KeyCode::End: return "moveToEndOfLine:";
        default: break;
    }
    // The key switch above ignores Command; these four letters are commands only while it is held.
    if ((e.modifierFlags & ModifierFlag::Command) && e.keyCode == KeyCode::A) return "selectAll:";
    if ((e.modifierFlags & ModifierFlag::Command) && e.keyCode == KeyCode::C) return "copy:";
    if ((e.modifierFlags & ModifierFlag::Command) && e.keyCode == KeyCode::X) return "cut:";
    if ((e.modifierFlags & ModifierFlag::Command) && e.keyCode == KeyCode::V) return "paste:";
    return {};
}

// Pasted text keeps its line feeds and tabs (a field that wants one line
// cleans them itself); Windows and old Mac line ends become line feeds and
// every other control character is dropped.
std::string pastableText(const std::string& utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Works on UTF-8 bytes: those of a multi-byte character are 0x80 or more and pass
        // untouched.
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '\r') {
            text += '\n';
            // Skips the line feed of a pair, so "a\r\nb\rc" becomes "a\nb\nc".
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else if (c == '\n' || c == '\t' || (c >= 0x20 && c != 0x7f)) {
            text += static_cast<char>(c);
        }
    }
    return text;
}

}  // namespace

// Clamps any range into the text, which replaceSelection and copy rely on. With 5 units, {3, 10}
// becomes {3, 2} and {9, 1} becomes {5, 0}.
void FieldEditor::setSelectedRange(TextRange range) {
    int64_t size = static_cast<int64_t>(text_.size());
    int64_t location = std::clamp<int64_t>(range.location, 0, size);
    int64_t length = std::clamp<int64_t>(range.length, 0, size - location);
    selection_ = {location, length};
    setNeedsDisplay(true);
}

// Needs a selection inside the text. Replacing {2, 3} with two units leaves the caret at 4. The
// selection is set before textChanged, so the field sees the finished state.
void FieldEditor::replaceSelection(const std::u16string& with) {
    text_.replace(static_cast<size_t>(selection_.location), static_cast<size_t>(selection_.length), with);
    selection_ = {selection_.location + static_cast<int64_t>(with.size()), 0};
    textChanged();
}

void FieldEditor::insertText(const std::string& utf8) {
    if (!isEditable()) return;
    replaceSelection(AttributedString::fromUtf8(utf8));
}

// A selectable field that is not editable takes the caret and copies, but its text stays as it is.
bool FieldEditor::isEditable() const { return !field_ || field_->isEditable(); }

// Without a selection, selects the character before the caret and then deletes it like any
// selection. At the start of the text nothing happens and the field is not told.
void FieldEditor::deleteBackward() {
    if (!isEditable()) return;
    if (selection_.length == 0) {
        if (selection_.location == 0) return;
        int64_t from = selection_.location - 1;
        // A character outside the basic plane goes as a whole.
        if (from > 0 && isLowSurrogate(text_[from]) && isHighSurrogate(text_[from - 1])) --from;
        selection_ = {from, selection_.location - from};
    }
    replaceSelection({});
}

void FieldEditor::deleteForward() {
    if (!isEditable()) return;
    if (selection_.length == 0) {
        int64_t size = static_cast<int64_t>(text_.size());
        if (selection_.location >= size) return;
        int64_t to = selection_.location + 1;
        // With the caret at 3 before a pair, to grows from 4 to 5, giving a length of 2.
        if (to < size && isHighSurrogate(text_[to - 1]) && isLowSurrogate(text_[to])) ++to;
        selection_.length = to - selection_.location;
    }
    replaceSelection({});
}

// With nothing selected, or in a field that conceals its text, the pasteboard keeps what it had.
void FieldEditor::copy() {
    if (selection_.length == 0 || (field_ && field_->concealsText())) return;
    auto selected = text_.substr(static_cast<size_t>(selection_.location), static_cast<size_t>(selection_.length));
    Pasteboard::general().setString(AttributedString::toUtf8(selected));
}

void FieldEditor::cut() {
    // Repeats copy's conditions, because otherwise text that copy refused would still be deleted.
    if (selection_.length == 0 || !isEditable() || (field_ && field_->concealsText())) return;
    copy();
    replaceSelection({});
}

void FieldEditor::paste() {
    if (!isEditable()) return;
    auto pasted = Pasteboard::general().string();
    if (!pasted) return;
    std::string text = pastableText(*pasted);
    // Nothing to insert and nothing to replace: return without reporting a change. With a
    // selection, empty text still goes on and removes it.
    if (text.empty() && selection_.length == 0) return;
    insertText(text);
}

bool FieldEditor::doCommand(const std::string& selector) {
    // The field comes first and can take over any command, even deletion or caret movement.
    if (field_ && field_->editorDoCommand(*this, selector)) return true;
    int64_t size = static_cast<int64_t>(text_.size());
    // Left and right collapse a selection to its start or end; otherwise they move one unit.
    // Moving right at the end yields size + 1, which setSelectedRange clamps back. In this single
    // line, up and down go to its start and end.
    if (selector == "deleteBackward:") deleteBackward();
    else if (selector == "deleteForward:") deleteForward();
    else if (selector == "moveLeft:") setSelectedRange({std::max<int64_t>(0, selection_.location - (selection_.length ? 0 : 1)), 0});
    else if (selector == "moveRight:") setSelectedRange({selection_.length ? selection_.end() : selection_.location + 1, 0});
    else if (selector == "moveToBeginningOfLine:" || selector == "moveUp:") setSelectedRange({0, 0});
    else if (selector == "moveToEndOfLine:" || selector == "moveDown:") setSelectedRange({size, 0});
    else if (selector == "selectAll:") setSelectedRange({0, size});
    else if (selector == "copy:") copy();
    else if (selector == "cut:") cut();
    else if (selector == "paste:") paste();
    else if (field_) return field_->editorDefaultCommand(selector);
    else return false;
    return true;
}

// A key that stands for a command never types, even if nobody handles the command.
void FieldEditor::keyDown(const Event& e) {
    std::string command = commandForKey(e);
    if (!command.empty()) {
        doCommand(command);
        return;
    }
    if (e.modifierFlags & (ModifierFlag::Command | ModifierFlag::Control)) return;
    // Control characters never enter a one-line text.
    std::string typed;
    // The cast matters where char is signed: bytes of non-ASCII characters would be negative and
    // get dropped.
    for (char c : e.characters)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) typed += c;
    // Inserting empty text would delete the selection, so a key without printable characters stops
    // here.
    if (!typed.empty()) insertText(typed);
}

void FieldEditor::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsContext::current();
    if (!context || !field_) return;
    // An emptied field shows its placeholder while it is edited, as it does unedited.
    if (text_.empty() && field_->placeholderAttributedString()) {
        context->drawAttributedString(*field_->placeholderAttributedString(), bounds());
        return;
    }
    context->drawText(field_->displayedText(stringValue()), bounds(),
                      {field_->font(), field_->textColor(), field_->alignment()});
}

// The field must not be null. Its text is copied in and the caret goes to the end; the field is
// not told of a change. The pointer is kept, not owned, until endEditing.
void FieldEditor::beginEditing(TextField* field) {
    field_ = field;
    text_ = AttributedString::fromUtf8(field->stringValue());
    selection_ = {static_cast<int64_t>(text_.size()), 0};
    setNeedsDisplay(true);
}

// Text and selection stay as they are; only the link to the field is cut, and with it the change
// notices.
void FieldEditor::endEditing() { field_ = nullptr; }

void FieldEditor::textChanged() {
    setNeedsDisplay(true);
    if (field_) field_->editorTextDidChange(*this);
}

}  // namespace plat
