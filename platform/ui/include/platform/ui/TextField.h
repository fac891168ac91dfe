#pragma once
// A one-line text control: a string value drawn in a font and colour, with
// the border, bezel, background, editable and selectable switches of a
// system text field. Editing runs in the window's shared field editor,
// which sits inside the field while it is the first responder.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/View.h"

namespace plat {

class FieldEditor;

namespace TextMovement {
constexpr int Other = 0;
constexpr int Return = 0x10;
constexpr int Tab = 0x11;
constexpr int Backtab = 0x12;
}  // namespace TextMovement

class TextField : public Control {
public:
    using Action = std::function<void()>;

    explicit TextField(Rect frame = {});
    ~TextField() override;

    const std::string& stringValue() const;
    virtual void setStringValue(const std::string& utf8);
    // The text with its runs; a plain string set later replaces it by one
    // run in the field's font and colour.
    AttributedString attributedStringValue() const;
    virtual void setAttributedStringValue(const AttributedString& text);
    // Drawn while the field is empty and not being edited.
    const std::optional<AttributedString>& placeholderAttributedString() const { return placeholder_; }
    virtual void setPlaceholderAttributedString(const AttributedString& text);
    const Font& font() const { return font_; }
    virtual void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    virtual void setTextColor(const Color& color);
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment);

    bool isBordered() const { return bordered_; }
    void setBordered(bool flag) { bordered_ = flag; setNeedsDisplay(true); }
    bool isBezeled() const { return bezeled_; }
    void setBezeled(bool flag) { bezeled_ = flag; setNeedsDisplay(true); }
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool flag) { drawsBackground_ = flag; setNeedsDisplay(true); }
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = color; setNeedsDisplay(true); }
    bool isEditable() const { return editable_; }
    void setEditable(bool flag) { editable_ = flag; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool flag) { selectable_ = flag; }
    // A password field: every character is drawn as a bullet, here and in the
    // field editor, and the text cannot be copied or cut out of it.
    bool concealsText() const { return concealsText_; }
    void setConcealsText(bool flag) { concealsText_ = flag; setNeedsDisplay(true); }
    // What is drawn for `utf8`: the text itself, or one bullet per character.
    std::string displayedText(const std::string& utf8) const;

    bool acceptsFirstResponder() const override { return isEnabled() && (editable_ || selectable_); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void keyDown(const Event& e) override;
    // An editable or selectable field takes focus; any other passes the click on.
    void mouseDown(const Event& e) override;

    // The action runs when Return or Enter ends a line of input.
    void setAction(Action action) { action_ = std::move(action); }
    // Where Tab moves the keyboard (none: Tab only ends the editing).
    void setNextKeyView(std::weak_ptr<View> view) { nextKeyView_ = std::move(view); }
    std::shared_ptr<View> nextKeyView() const { return nextKeyView_.lock(); }
    const Action& action() const { return action_; }

    // The field editor while this field is being edited, else none.
    FieldEditor* currentEditor() const;
    // The clip view the editor sits in while this field is edited.
    View* editorClipView() const { return clip_.get(); }

    // The field as its own editing delegate: true means the command is
    // handled and the editor does nothing more. The layer answers false.
    virtual bool controlTextViewDoCommandBySelector(FieldEditor& editor, const std::string& selector);
    // Runs after the user changed the text in the editor.
    virtual void textDidChange() {}
    // Runs when editing ends: with the key movement that ended it (one of
    // TextMovement), or Other when focus went elsewhere.
    virtual void textDidEndEditing(int movement) { (void)movement; }

    // Editor use.
    bool editorDoCommand(FieldEditor& editor, const std::string& selector);
    bool editorDefaultCommand(const std::string& selector);
    void editorTextDidChange(FieldEditor& editor);

    // Fits the frame size to the text on one line plus the cell's margins.
    void sizeToFit() override;
    void drawRect(const Rect& dirty) override;

    // Horizontal and vertical margins of the text inside the frame.
    static constexpr double kTextInsetX = 2;
    static constexpr double kTextInsetY = 1;

private:
    void endEditing();

    bool isEmpty() const;

    int endingMovement_ = TextMovement::Other;
    // Set from an attributed text, the plain string is made when first read:
    // a list's rows set their texts far more often than anything reads them.
    mutable std::string stringValue_;
    mutable bool stringValueStale_ = false;
    std::optional<AttributedString> attributed_;
    std::optional<AttributedString> placeholder_;
    Action action_;
    std::weak_ptr<View> nextKeyView_;
    std::shared_ptr<FieldEditor> editor_;
    std::shared_ptr<View> clip_;
    Font font_ = Font::systemFont(13);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool bordered_ = false;
    bool bezeled_ = true;
    bool drawsBackground_ = true;
    std::optional<Color> backgroundColor_ = Color::white(1);
    bool editable_ = true;
    bool selectable_ = true;
    bool concealsText_ = false;
};

}  // namespace plat
