#pragma once
// A multi-line text view with attributed text: typing, deletion, caret and
// selection, undo and redo, the clipboard, inline attachments (images, or
// cells that draw themselves), the laid-out size for a width and hit testing
// in the laid-out text. The view is flipped, as text views are.
//
// User edits go through shouldChangeTextInRange() and end in didChangeText();
// text set in code does neither. Commands ("insertNewline:", "deleteBackward:",
// "paste:", ...) are first offered to textViewDoCommandBySelector(), whose
// default asks the delegate. Subclasses that are their own text delegate
// override the three hooks.

#include <map>
#include <memory>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace plat {

class GraphicsContext;
class RichTextView;

class RichTextViewDelegate {
public:
    virtual ~RichTextViewDelegate() = default;
    // True means handled: the view does nothing more for the command.
    virtual bool textViewDoCommandBySelector(RichTextView&, const std::string&) { return false; }
    virtual bool textViewShouldChangeTextInRange(RichTextView&, TextRange, const std::u16string&) { return true; }
    virtual void textDidChange(RichTextView&) {}
};

// Draws an attachment in place of an image: the cell decides its size and
// how far its bottom edge sits from the baseline.
class TextAttachmentCell {
public:
    virtual ~TextAttachmentCell() = default;
    virtual Size cellSize() const = 0;
    // y offset of the cell's bottom edge from the baseline (negative: below).
    virtual double cellBaselineOffset() const { return 0; }
    // `frame` is in the view's (flipped) coordinates; `characterIndex` is
    // the attachment's position in the text.
    virtual void drawWithFrame(GraphicsContext& context, const Rect& frame, RichTextView& view,
                               int64_t characterIndex) = 0;
};
using TextAttachmentCellPtr = std::shared_ptr<TextAttachmentCell>;

class RichTextView : public View {
public:
    explicit RichTextView(Rect frame = {});
    ~RichTextView() override;

    bool isFlipped() const override { return true; }

    // ---- content (set in code: no guard, no change report, undo history cleared) ----
    std::string string() const;
    std::u16string text() const;
    int64_t length() const;
    virtual void setString(const std::string& utf8);
    AttributedString attributedString() const;
    void setAttributedString(const AttributedString& text);
    // Replaces a range (clamped) by attributed text.
    void replaceCharactersInRange(TextRange range, const AttributedString& with);
    // Applies a font, a colour or a line spacing to the whole text.
    void setFontOfAllText(const Font& font);
    void setLineSpacing(double points);
    double lineSpacing() const;

    // The style new typing gets; setFont and setTextColor also restyle the text.
    const TextStyle& typingAttributes() const { return typing_; }
    void setTypingAttributes(const TextStyle& style) { typing_ = style; }
    Font font() const;
    void setFont(const Font& font);
    Color textColor() const;
    void setTextColor(const Color& color);
    const Color& insertionPointColor() const { return insertionPointColor_; }
    void setInsertionPointColor(const Color& color) { insertionPointColor_ = color; }
    bool drawsBackground() const { return drawsBackground_; }
    void setDrawsBackground(bool flag);
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);

    bool isEditable() const { return editable_; }
    void setEditable(bool flag) { editable_ = flag; }
    bool isSelectable() const { return selectable_ || editable_; }
    void setSelectable(bool flag) { selectable_ = flag; }
    // Off unless asked for, as in the system's text views.
    bool allowsUndo() const { return allowsUndo_; }
    void setAllowsUndo(bool flag);

    RichTextViewDelegate* delegate() const { return delegate_; }
    void setDelegate(RichTextViewDelegate* delegate) { delegate_ = delegate; }

    // ---- selection ----
    TextRange selectedRange() const;
    // Clamped to the text.
    virtual void setSelectedRange(TextRange range);

    // ---- user edits: guarded, reported, undoable ----
    // Replaces the selection by typed, committed or pasted text.
    void insertText(const std::string& utf8);
    void insertAttributedText(const AttributedString& text);
    void deleteBackward();
    void deleteForward();
    // Subclasses may take more from the pasteboard (files, say) than text and images.
    virtual void copy();
    virtual void cut();
    virtual void paste();
    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    // The guard and the report of user edits; the defaults ask and tell the delegate.
    virtual bool shouldChangeTextInRange(TextRange range, const std::u16string& replacement);
    virtual void didChangeText();
    // The command hook; the default asks the delegate.
    virtual bool textViewDoCommandBySelector(const std::string& selector);
    // Runs the command unless the hook answers it; false for a command the view does not know.
    bool doCommand(const std::string& selector) override;
    // Command handlers subclasses may replace.
    virtual void insertNewline();
    virtual void insertLineBreak();

    // ---- attachments ----
    // The attachment as an inline character (AttributedString's attachment
    // character) in the typing attributes.
    static AttributedString attachmentString(const TextAttachmentPtr& attachment, const TextStyle& style = {});
    // A cell that draws `attachment` in place of its image.
    void setCellForAttachment(const TextAttachmentPtr& attachment, TextAttachmentCellPtr cell);
    TextAttachmentCellPtr cellForAttachment(const TextAttachment* attachment) const;

    // ---- layout ----
    // Space between the view's edges and the text.
    Size textContainerInset() const { return inset_; }
    void setTextContainerInset(Size inset);
    // Blank space at both ends of every line (5 points unless changed).
    double lineFragmentPadding() const;
    void setLineFragmentPadding(double points);
    // Where the text is laid out from, in the view's coordinates.
    virtual Point textContainerOrigin() const;
    // The rectangle the laid-out text uses at the current width (an empty
    // text uses one line); origin at the text container's origin.
    Rect usedRect() const;
    // The size of the laid-out text alone (no origin), at the current width.
    Size usedSize() const;
    // The used height of this text laid out at `width` (the container width).
    double heightForWidth(double width) const;
    // A view that is vertically resizable grows and shrinks its frame to fit
    // the text, never below its enclosing clip view's height or minSize
    // (which starts as the size the view was made with).
    bool isVerticallyResizable() const { return verticallyResizable_; }
    void setVerticallyResizable(bool flag) { verticallyResizable_ = flag; }
    Size minSize() const { return minSize_; }
    void setMinSize(Size size) { minSize_ = size; }
    void sizeToFit() override;
    void setFrame(const Rect& frame) override;
    void viewDidMoveToSuperview() override;

    // ---- hit testing (view coordinates) ----
    // The insertion index nearest to `point`.
    int64_t characterIndexForPoint(Point point) const;
    // The rectangle of the first line the range touches (a caret rectangle for an empty range).
    Rect firstRectForCharacterRange(TextRange range) const;
    // The bounding rectangle of everything the range covers.
    Rect boundingRectForCharacterRange(TextRange range) const;
    // Shows the range in an enclosing scroll view.
    void scrollRangeToVisible(TextRange range);

    // ---- responder and drawing ----
    bool acceptsFirstResponder() const override { return isSelectable(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponderOfWindow() const;
    void keyDown(const Event& e) override;
    void mouseDown(const Event& e) override;
    void mouseDragged(const Event& e) override;
    void drawRect(const Rect& dirty) override;

    // The command a key press stands for by default, or empty for typing.
    static std::string commandForKey(const Event& e);

    struct Impl;

private:
    void userReplace(TextRange range, const AttributedString& with);
    void textLaidOut();
    void syncOpaque();

    std::unique_ptr<Impl> impl_;
    RichTextViewDelegate* delegate_ = nullptr;
    TextStyle typing_;
    Color insertionPointColor_ = Color::black();
    Color backgroundColor_ = Color::white(1);
    bool drawsBackground_ = true;
    bool editable_ = true;
    bool selectable_ = true;
    bool allowsUndo_ = false;
    bool verticallyResizable_ = true;
    bool focused_ = false;
    Size inset_;
    Size minSize_;
};

}  // namespace plat
