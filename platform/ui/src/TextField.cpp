/*
 * Shows a line of plain or attributed text and borrows the window's field editor while it is being
 * edited. Becoming first responder puts the editor into the field inside clip_, keys are forwarded
 * to it, and its changes come back through editorTextDidChange. endEditing takes the final text
 * and removes the editor. The value lives in stringValue_ and the optional attributed_, with
 * stringValueStale_ telling that the plain string still has to be derived.
 */
#include "platform/ui/TextField.h"

#include <cmath>

#include "platform/ui/Event.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Window.h"

namespace plat {

TextField::TextField(Rect frame) : Control(frame) {}

TextField::~TextField() {
    // The editor may have gone on to another field, whose editing must not be ended from here.
    if (editor_ && editor_->editedField() == this) editor_->endEditing();
}

AttributedString TextField::attributedStringValue() const {
    if (attributed_) return *attributed_;
    TextStyle style;
    style.font = font_;
    style.foregroundColor = textColor_;
    return AttributedString(stringValue_, style);
}

// Converts an attributed value to UTF-8 on first request and keeps the result until the value is
// next set.
const std::string& TextField::stringValue() const {
    if (stringValueStale_) {
        stringValue_ = attributed_ ? attributed_->utf8() : std::string();
        stringValueStale_ = false;
    }
    return stringValue_;
}

// Avoids that conversion. Reading attributed_ unchecked relies on the stale flag being set only
// along with an attributed value and cleared wherever that value is dropped.
bool TextField::isEmpty() const { return stringValueStale_ ? attributed_->length() == 0 : stringValue_.empty(); }

void TextField::setAttributedStringValue(const AttributedString& text) {
    attributed_ = text;
    stringValueStale_ = true;
    if (FieldEditor* editor = currentEditor()) editor->beginEditing(this);
    setNeedsDisplay(true);
}

void TextField::setPlaceholderAttributedString(const AttributedString& text) {
    placeholder_ = text;
    setNeedsDisplay(true);
}

void TextField::setStringValue(const std::string& utf8) {
    stringValue_ = utf8;
    stringValueStale_ = false;
    attributed_.reset();
    if (FieldEditor* editor = currentEditor()) editor->beginEditing(this);
    setNeedsDisplay(true);
}

std::string TextField::displayedText(const std::string& utf8) const {
    if (!concealsText_) return utf8;
    std::string bullets;
    // One bullet per code point: count the bytes that do not continue a sequence.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) bullets += "\u2022";
    return bullets;
}

// editor_ stays set after editing ends, so having it is not enough: the editor must also name this
// field as the one it edits.
FieldEditor* TextField::currentEditor() const {
    return editor_ && editor_->editedField() == this ? editor_.get() : nullptr;
}

// Without a window there is no editor to borrow, yet the field still accepts. Otherwise the editor
// is sized and placed in the view tree before editing begins.
bool TextField::becomeFirstResponder() {
    Window* w = window();
    if (!w) return true;
    FieldEditor* editor = w->fieldEditor(true);
    editor_ = std::static_pointer_cast<FieldEditor>(editor->shared_from_this());
    if (!clip_) clip_ = std::make_shared<View>();
    clip_->setFrame(bounds());
    editor->setFrame({{0, 0}, bounds().size});
    editor->setAutoresizingMask(Autoresizing::WidthSizable | Autoresizing::HeightSizable);
    clip_->addSubview(editor_);
    addSubview(clip_);
    editor->beginEditing(this);
    return true;
}

bool TextField::resignFirstResponder() {
    endEditing();
    return true;
}

// Does nothing unless this field is being edited, so repeated calls are harmless. The text is read
// before the editor is told to end and is taken out.
void TextField::endEditing() {
    if (!currentEditor()) return;
    const std::string edited = editor_->stringValue();
    // An attributed value survives with its styles if the text came back unchanged.
    if (attributed_ && attributed_->utf8() != edited) attributed_.reset();
    stringValue_ = edited;
    stringValueStale_ = false;
    editor_->endEditing();
    editor_->removeFromSuperview();
    if (clip_) clip_->removeFromSuperview();
    setNeedsDisplay(true);
    // Comes last, when the new value is stored and the editor is out of the field.
    textDidEndEditing(endingMovement_);
}

void TextField::keyDown(const Event& e) {
    if (FieldEditor* editor = currentEditor()) {
        editor->keyDown(e);
        return;
    }
    Control::keyDown(e);
}

void TextField::mouseDown(const Event& e) {
    Window* w = window();
    if (w && acceptsFirstResponder()) {
        w->makeFirstResponder(this);
        return;
    }
    Control::mouseDown(e);
}

bool TextField::controlTextViewDoCommandBySelector(FieldEditor&, const std::string&) { return false; }

bool TextField::editorDoCommand(FieldEditor& editor, const std::string& selector) {
    return controlTextViewDoCommandBySelector(editor, selector);
}

bool TextField::editorDefaultCommand(const std::string& selector) {
    if (selector == "insertNewline:") {
        if (action_) {
            // The copy keeps the callable alive while it runs, even if it replaces action_.
            Action action = action_;
            action();
        }
        return true;
    }
    if (selector == "insertTab:" || selector == "insertBacktab:") {
        // Tab goes to the next key view when there is one; otherwise leaving
        // the field ends its editing.
        endingMovement_ = selector == "insertTab:" ? TextMovement::Tab : TextMovement::Backtab;
        // Only a forward tab looks up a next view; a back tab passes null to the window.
        std::shared_ptr<View> next = selector == "insertTab:" ? nextKeyView_.lock() : nullptr;
        if (Window* w = window()) w->makeFirstResponder(next.get());
        endingMovement_ = TextMovement::Other;
        return true;
    }
    // Escape in the field is its window's (a sheet's Cancel), as for any other view.
    if (selector == "cancelOperation:") return View::doCommand(selector);
    return false;
}

// Typing turns an attributed value into a plain one. The members are set directly because
// setStringValue would begin editing again in the middle of the change.
void TextField::editorTextDidChange(FieldEditor& editor) {
    stringValue_ = editor.stringValue();
    stringValueStale_ = false;
    attributed_.reset();
    textDidChange();
}

void TextField::setFont(const Font& font) {
    font_ = font;
    setNeedsDisplay(true);
}

void TextField::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay(true);
}

void TextField::setAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay(true);
}

// Fits what the field draws: an attributed text in its own fonts (a run
// without one is drawn in the system font, not the field's).
void TextField::sizeToFit() {
    Size text = attributed_ && !concealsText_ ? attributed_->size() : font_.sizeOfText(stringValue());
    // Rounding up keeps a fractional width or height from cutting the text, and the insets count
    // on both sides, as in drawRect.
    setFrameSize({std::ceil(text.width) + 2 * kTextInsetX, std::ceil(text.height) + 2 * kTextInsetY});
}

void TextField::drawRect(const Rect&) {
    GraphicsContext* context = GraphicsContext::current();
    if (!context) return;
    Rect area = bounds();
    if (drawsBackground_ && backgroundColor_) context->fillRect(area, *backgroundColor_);
    if (bordered_ || bezeled_) context->strokeRect(area, Color::white(0.6), 1);
    if (currentEditor()) return;  // the editor draws the text being edited
    Rect textRect{{area.origin.x + kTextInsetX, area.origin.y + kTextInsetY},
                  {area.size.width - 2 * kTextInsetX, area.size.height - 2 * kTextInsetY}};
    // The placeholder comes first, then attributed text in its own styles. Concealed text skips
    // that second case even when attributed, so it is drawn as bullets.
    if (isEmpty() && placeholder_) context->drawAttributedString(*placeholder_, textRect);
    else if (attributed_ && !concealsText_) context->drawAttributedString(*attributed_, textRect);
    else context->drawText(displayedText(stringValue()), textRect, {font_, textColor_, alignment_});
}

}  // namespace plat
