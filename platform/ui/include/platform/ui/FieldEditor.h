#pragma once
// The one text editor a window shares among its text fields: while a field
// is being edited the editor sits inside it (in a clip view that is the
// field's subview) and holds the text and the selection. Keys become
// insertions, deletions, caret moves or commands; each command is first
// offered to the edited field, which may answer it as handled.

#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/View.h"

namespace plat {

class TextField;

class FieldEditor : public View {
public:
    using View::View;

    TextField* editedField() const { return field_; }
    const std::u16string& text() const { return text_; }
    std::string stringValue() const { return AttributedString::toUtf8(text_); }
    TextRange selectedRange() const { return selection_; }
    // Clamped to the text.
    void setSelectedRange(TextRange range);

    // Replaces the selection by `utf8` (typed or pasted text) and puts the caret after it.
    void insertText(const std::string& utf8);
    void deleteBackward();
    void deleteForward();
    // The general pasteboard: copy puts the selected text on it, cut also
    // deletes the selection, paste inserts its text in place of the selection.
    void copy();
    void cut();
    void paste();
    // False while the edited field is selectable only: no edit then changes its text.
    bool isEditable() const;
    // Runs a command such as "insertNewline:", unless the edited field handles it.
    bool doCommand(const std::string& selector) override;
    void keyDown(const Event& e) override;
    void drawRect(const Rect& dirty) override;

    // Used by TextField to start and end its editing.
    void beginEditing(TextField* field);
    void endEditing();

private:
    void textChanged();
    void replaceSelection(const std::u16string& with);

    TextField* field_ = nullptr;
    std::u16string text_;
    TextRange selection_;
};

}  // namespace plat
