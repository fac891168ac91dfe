/*
 * Edits and draws styled text with attachments on top of a QTextDocument, with positions counted
 * in UTF-16 units. A key becomes a command for doCommand() or typed text, and both kinds of edit
 * end in userReplace(), which asks the delegate, changes the document as one undo step and reports
 * the change. setAttributedString() and replaceCharactersInRange() bypass the delegate and leave
 * no undo step. Changes to the layout go through textLaidOut(), which fits width, height and
 * display in that order. Styles pass into Qt formats through formatFor() and back through
 * styleFor(), so a property added to one has to be added to the other.
 */
#include "platform/ui/RichTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "Backend.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

// The font's own name and size travel in the format beside the QFont, so styleFor() can rebuild
// the same Font instead of deriving one from what Qt resolved.
constexpr int kFontNameProperty = QTextFormat::UserProperty + 1;
constexpr int kFontSizeProperty = QTextFormat::UserProperty + 2;
// Holds the id under which Impl::attachments keeps the attachment.
constexpr int kAttachmentProperty = QTextFormat::UserProperty + 3;

// A character beyond U+FFFF takes two units, high then low: U+1F600 is D83D DE00. Deleting looks
// for such pairs so as not to leave half a character.
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

QString toQString(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

// One unit replaces one unit, so an index into the result is still a position in the document. A
// line separator, U+2028, is left as it is.
std::u16string fromQString(const QString& s) {
    std::u16string out(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
    // Paragraph separators are the document's form of line feeds.
    std::replace(out.begin(), out.end(), char16_t(0x2029), u'\n');
    return out;
}

// Inserted text: Windows and old Mac line ends become line feeds.
std::string normaliseLineEnds(const std::string& utf8) {
    // For example "a\r\nb\rc" becomes "a\nb\nc": a pair counts as one line end because its second
    // half is skipped.
    std::string text;
    text.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r') {
            text += '\n';
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else {
            text += utf8[i];
        }
    }
    return text;
}

// The placeholder means nothing outside this view, so copied plain text leaves it out.
std::u16string withoutAttachments(std::u16string text) {
    text.erase(std::remove(text.begin(), text.end(), AttributedString::kAttachmentCharacter), text.end());
    return text;
}

}  // namespace

// The cursor is built from the document and therefore has to be declared after it.
struct RichTextView::Impl {
    QTextDocument document;
    // The insertion point and selection in one. Qt moves it along when the text changes through
    // another cursor.
    QTextCursor cursor{&document};
    // Owns the attachments for the document, whose formats carry only the id.
    std::map<int, TextAttachmentPtr> attachments;
    // Found by the attachment's address. Where a cell exists, it takes over both size and drawing
    // from the attachment's image.
    std::map<const TextAttachment*, TextAttachmentCellPtr> cells;
    // Not reset when the text is replaced, so the name of a new image resource cannot meet one
    // from the earlier text.
    int nextAttachmentId = 1;
    double lineSpacing = 0;
    double padding = 5;

    Impl() {
        // Without Qt's own margin, document coordinates start exactly at the text container's
        // origin; the blank space comes from the padding alone.
        document.setDocumentMargin(0);
        document.setUndoRedoEnabled(false);
        applyPadding();
    }

    // The blank space at each end of every line, inside the container.
    void applyPadding() {
        QTextFrameFormat frame = document.rootFrame()->frameFormat();
        frame.setLeftMargin(padding);
        frame.setRightMargin(padding);
        document.rootFrame()->setFrameFormat(frame);
    }

    // Qt counts the separator that ends the last paragraph as well, so an empty document has one
    // character and a length of 0.
    int64_t length() const { return std::max<int64_t>(0, document.characterCount() - 1); }

    // Qt lays the whole document out again on every width set, even the
    // width it has; the document keeps itself laid out through edits, so
    // only a new width is set.
    void fitWidth(double width) {
        // Insets wider than the view would give a negative width, which Qt takes as no wrapping at
        // all.
        width = std::max(1.0, width);
        if (document.textWidth() != width) document.setTextWidth(width);
    }

    // An attachment used twice keeps one id, and with it one image resource.
    int attachmentId(const TextAttachmentPtr& attachment) {
        for (const auto& [id, known] : attachments)
            if (known == attachment) return id;
        int id = nextAttachmentId++;
        attachments[id] = attachment;
        return id;
    }

    // The cell decides first, then the image; one with neither takes a single unit of space.
    // formatFor() reads this at insertion, so a cell has to be set beforehand for its size to be
    // reserved.
    Size attachmentSize(const TextAttachmentPtr& attachment) const {
        if (auto it = cells.find(attachment.get()); it != cells.end() && it->second) return it->second->cellSize();
        if (attachment->image()) return attachment->image()->size();
        return {1, 1};
    }

    QTextCharFormat formatFor(const TextStyle& style, const Font& fallback) {
        Font font = style.font.value_or(fallback);
        QTextCharFormat format;
        if (style.attachment) {
            QTextImageFormat image;
            int id = attachmentId(style.attachment);
            QString name = QStringLiteral("attachment:%1").arg(id);
            QImage pixels;
            bool drawnByCell = cells.count(style.attachment.get()) > 0;
            if (style.attachment->image() && !drawnByCell) pixels = style.attachment->image()->impl().image;
            // With a cell, or without an image, the layout gets a transparent pixel stretched to
            // the wanted size: the space is reserved and nothing shows through beneath the cell.
            if (pixels.isNull()) {
                pixels = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
                pixels.fill(Qt::transparent);
            }
            // The layout finds the picture by this name, so the resource has to exist before the
            // character is inserted.
            document.addResource(QTextDocument::ImageResource, QUrl(name), pixels);
            Size size = attachmentSize(style.attachment);
            image.setName(name);
            image.setWidth(size.width);
            image.setHeight(size.height);
            image.setProperty(kAttachmentProperty, id);
            // Replaces the whole format, which is why font, colour and link are set afterwards.
            // The image properties survive in the plain character format.
            format = image;
        }
        format.setFont(qt::toQFont(font));
        format.setProperty(kFontNameProperty, QString::fromStdString(font.name()));
        format.setProperty(kFontSizeProperty, font.pointSize());
        if (style.foregroundColor) format.setForeground(qt::toQColor(*style.foregroundColor));
        if (style.link) {
            format.setAnchor(true);
            format.setAnchorHref(QString::fromStdString(*style.link));
        }
        return format;
    }

    // The reverse of formatFor(). What the format does not carry stays unset in the style, and an
    // id no longer in the map gives no attachment.
    TextStyle styleFor(const QTextCharFormat& format) const {
        TextStyle style;
        if (format.hasProperty(kFontNameProperty))
            style.font = Font::named(format.property(kFontNameProperty).toString().toStdString(),
                                     format.property(kFontSizeProperty).toDouble());
        // No brush means no colour was given. Leaving it unset lets such text follow the view's
        // text colour.
        if (format.foreground().style() != Qt::NoBrush) {
            QColor c = format.foreground().color();
            style.foregroundColor = Color::rgb(c.redF(), c.greenF(), c.blueF(), c.alphaF());
        }
        if (format.isAnchor() && !format.anchorHref().isEmpty()) style.link = format.anchorHref().toStdString();
        if (format.hasProperty(kAttachmentProperty))
            if (auto it = attachments.find(format.property(kAttachmentProperty).toInt()); it != attachments.end())
                style.attachment = it->second;
        return style;
    }

    // Writes at the given cursor, which moves on behind each piece, so the runs end up in order.
    // The fallback font serves runs without a font of their own.
    void insert(QTextCursor& at, const AttributedString& text, const Font& fallback) {
        int64_t index = 0;
        for (const auto& run : text.runs()) {
            std::u16string piece = text.text().substr(size_t(index), size_t(run.length));
            index += run.length;
            QTextCharFormat format = formatFor(run.style, fallback);
            if (run.style.attachment) {
                // One image character per attachment character of the run.
                for (char16_t c : piece) {
                    // Another character inside an attachment's run keeps font, colour and link but
                    // loses the attachment; otherwise it would appear as a second image.
                    if (c == AttributedString::kAttachmentCharacter) at.insertText(QString(QChar::ObjectReplacementCharacter), format);
                    else at.insertText(QString(QChar(c)), formatFor({run.style.font, run.style.foregroundColor, run.style.link, {}, {}, {}}, fallback));
                }
                continue;
            }
            at.insertText(toQString(piece), format);
        }
        // Text without any runs would be skipped by the loop, so it goes in whole with the
        // fallback font.
        if (text.runs().empty() && text.length() > 0) at.insertText(toQString(text.text()), formatFor({}, fallback));
    }

    // Returns the half-open range from..to, cutting each fragment to it: for 3..8 a fragment at
    // 5..10 contributes 5..8, its first three units.
    AttributedString read(int64_t from, int64_t to) const {
        AttributedString out;
        // The style of the latest fragment read. Line feeds take it, because paragraph separators
        // belong to no fragment.
        TextStyle last;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            int64_t blockStart = block.position();
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                QTextFragment fragment = it.fragment();
                int64_t start = fragment.position(), end = start + fragment.length();
                int64_t a = std::max(start, from), b = std::min(end, to);
                if (a >= b) continue;
                last = styleFor(fragment.charFormat());
                std::u16string piece = fromQString(fragment.text().mid(qsizetype(a - start), qsizetype(b - a)));
                out.appendText(piece, last);
            }
            // The separator is the last position of its block: "abc" at 0 has length 4 and its
            // separator at 3. The last block's is left out, as in length().
            int64_t separator = blockStart + block.length() - 1;
            if (block.next().isValid() && separator >= from && separator < to) out.appendText(u"\n", last);
        }
        return out;
    }

    // Restyling the whole text in code joins the user's last edit in the
    // undo history rather than becoming a step of its own.
    template <typename Change>
    void restyleAll(Change&& change) {
        QTextCursor all(&document);
        // Joining is possible only when there is an earlier step; otherwise a block of its own is
        // opened. Both end with the same endEditBlock().
        if (document.isUndoAvailable()) all.joinPreviousEditBlock();
        else all.beginEditBlock();
        all.select(QTextCursor::Document);
        change(all);
        all.endEditBlock();
    }

    void applyLineSpacing() {
        restyleAll([this](QTextCursor& all) {
            QTextBlockFormat block;
            // The value is added between lines rather than replacing their height. Merging leaves
            // the other paragraph settings alone.
            block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
            all.mergeBlockFormat(block);
        });
    }
};

RichTextView::RichTextView(Rect frame) : View(frame), impl_(std::make_unique<Impl>()) {
    typing_.font = Font::systemFont(12);
    // The first height becomes the least one sizeToFit() will shrink to.
    minSize_ = frame.size;
    impl_->fitWidth(frame.size.width);
    syncOpaque();
}

void RichTextView::setDrawsBackground(bool flag) {
    drawsBackground_ = flag;
    syncOpaque();
    setNeedsDisplay(true);
}

void RichTextView::setBackgroundColor(const Color& color) {
    backgroundColor_ = color;
    syncOpaque();
    setNeedsDisplay(true);
}

// Drawing its background, the view covers everything behind it.
void RichTextView::syncOpaque() { setOpaque(drawsBackground_ && backgroundColor_.alpha >= 1); }

void RichTextView::viewDidMoveToSuperview() {
    // Inside a clip view the text view should be at least as high as the clip, so moving into one
    // calls for a new height.
    if (dynamic_cast<ClipView*>(superview())) sizeToFit();
}

RichTextView::~RichTextView() = default;

// ---- content ----

std::u16string RichTextView::text() const {
    QString raw = impl_->document.toRawText();
    return fromQString(raw);
}

std::string RichTextView::string() const { return AttributedString::toUtf8(text()); }

int64_t RichTextView::length() const { return impl_->length(); }

// Takes the typing style, so the new text looks like what the user would type.
void RichTextView::setString(const std::string& utf8) { setAttributedString(AttributedString(utf8, typing_)); }

AttributedString RichTextView::attributedString() const { return impl_->read(0, length()); }

void RichTextView::setAttributedString(const AttributedString& text) {
    // Turning undo off also drops the history, whose steps would no longer fit the new text. It
    // stays off until the line spacing is applied, so that leaves no step either.
    impl_->document.setUndoRedoEnabled(false);
    impl_->document.clear();
    // Clearing the document resets its root frame and with it the padding.
    impl_->applyPadding();
    impl_->attachments.clear();
    QTextCursor at(&impl_->document);
    impl_->insert(at, text, font());
    if (impl_->lineSpacing > 0) impl_->applyLineSpacing();
    impl_->document.setUndoRedoEnabled(allowsUndo_);
    // A fresh cursor carries no selection over from the old text; it is put at the end.
    impl_->cursor = QTextCursor(&impl_->document);
    impl_->cursor.setPosition(int(length()));
    textLaidOut();
}

// The range is cut to the text, and a negative length becomes an empty range, which makes this a
// pure insertion.
void RichTextView::replaceCharactersInRange(TextRange range, const AttributedString& with) {
    int64_t size = length();
    int64_t from = std::clamp<int64_t>(range.location, 0, size);
    int64_t to = std::clamp<int64_t>(range.end(), from, size);
    // Read before the edit, because the view's cursor shifts on its own while the document
    // changes.
    TextRange selection = selectedRange();
    impl_->document.setUndoRedoEnabled(false);
    QTextCursor at(&impl_->document);
    at.setPosition(int(from));
    at.setPosition(int(to), QTextCursor::KeepAnchor);
    at.removeSelectedText();
    impl_->insert(at, with, font());
    if (impl_->lineSpacing > 0) impl_->applyLineSpacing();
    impl_->document.setUndoRedoEnabled(allowsUndo_);
    // The selection keeps its place relative to the text around the edit.
    int64_t delta = with.length() - (to - from);
    // Replacing 2..5 by 7 units gives a delta of 4: a selection at 10 moves to 14, while one
    // starting at 3, inside the replaced part, becomes a caret behind the new text at 9. One
    // starting at or before 2 keeps its place.
    if (selection.location >= to) selection.location += delta;
    else if (selection.location > from) selection = {from + with.length(), 0};
    setSelectedRange(selection);
    textLaidOut();
}

// The QFont and both font properties are merged together; otherwise reading the text back would
// return the old font. The typing style is left alone, which setFont() changes as well.
void RichTextView::setFontOfAllText(const Font& font) {
    QTextCharFormat format;
    format.setFont(qt::toQFont(font));
    format.setProperty(kFontNameProperty, QString::fromStdString(font.name()));
    format.setProperty(kFontSizeProperty, font.pointSize());
    impl_->restyleAll([&](QTextCursor& all) { all.mergeCharFormat(format); });
    textLaidOut();
}

void RichTextView::setLineSpacing(double points) {
    // Remembered as well as applied, because inserted paragraphs do not bring the spacing along
    // and the edit methods have to apply it again.
    impl_->lineSpacing = points;
    impl_->applyLineSpacing();
    textLaidOut();
}

double RichTextView::lineSpacing() const { return impl_->lineSpacing; }

double RichTextView::lineFragmentPadding() const { return impl_->padding; }

void RichTextView::setLineFragmentPadding(double points) {
    impl_->padding = std::max(0.0, points);
    impl_->applyPadding();
    textLaidOut();
}

Font RichTextView::font() const { return typing_.font.value_or(Font::systemFont(12)); }

void RichTextView::setFont(const Font& font) {
    typing_.font = font;
    setFontOfAllText(font);
}

Color RichTextView::textColor() const { return typing_.foregroundColor.value_or(Color::black()); }

// Colour does not alter any measure, so a redraw is enough and the text is not laid out again.
void RichTextView::setTextColor(const Color& color) {
    typing_.foregroundColor = color;
    QTextCharFormat format;
    format.setForeground(qt::toQColor(color));
    impl_->restyleAll([&](QTextCursor& all) { all.mergeCharFormat(format); });
    setNeedsDisplay(true);
}

void RichTextView::setAllowsUndo(bool flag) {
    allowsUndo_ = flag;
    // Switching undo off also discards the steps recorded so far.
    impl_->document.setUndoRedoEnabled(flag);
}

// ---- selection ----

TextRange RichTextView::selectedRange() const {
    // Start and end come in text order, whichever way the user dragged.
    int64_t a = impl_->cursor.selectionStart(), b = impl_->cursor.selectionEnd();
    return {a, b - a};
}

void RichTextView::setSelectedRange(TextRange range) {
    int64_t size = length();
    int64_t location = std::clamp<int64_t>(range.location, 0, size);
    // In a text of 10, location 8 with length 5 becomes 8..10; a negative length gives a caret.
    int64_t end = std::clamp<int64_t>(range.location + std::max<int64_t>(0, range.length), location, size);
    // The first call sets the anchor and the second stretches the selection from it, so a later
    // extension moves the end and keeps the start.
    impl_->cursor.setPosition(int(location));
    impl_->cursor.setPosition(int(end), QTextCursor::KeepAnchor);
    setNeedsDisplay(true);
}

// ---- user edits ----

void RichTextView::userReplace(TextRange range, const AttributedString& with) {
    // The range is not clamped here: callers pass the current selection or one worked out from it.
    if (!editable_) return;
    // Asked before anything changes, so a refusal leaves text, selection and undo history as they
    // were.
    if (!shouldChangeTextInRange(range, with.text())) return;
    // Works with the view's own cursor, which leaves the caret behind the inserted text.
    QTextCursor& at = impl_->cursor;
    // Groups removal and insertion, so that one undo brings the replaced text back.
    at.beginEditBlock();
    at.setPosition(int(range.location));
    at.setPosition(int(range.end()), QTextCursor::KeepAnchor);
    at.removeSelectedText();
    impl_->insert(at, with, font());
    at.endEditBlock();
    if (impl_->lineSpacing > 0) impl_->applyLineSpacing();
    // The layout is settled before the delegate hears of the change and may ask for sizes.
    // Scrolling comes last and reads the selection afresh, since the delegate may have changed the
    // text.
    textLaidOut();
    didChangeText();
    scrollRangeToVisible(selectedRange());
}

void RichTextView::insertText(const std::string& utf8) {
    insertAttributedText(AttributedString(normaliseLineEnds(utf8), typing_));
}

void RichTextView::insertAttributedText(const AttributedString& text) { userReplace(selectedRange(), text); }

void RichTextView::deleteBackward() {
    // A selection is deleted as it stands; only a caret needs a range worked out, and at the start
    // of the text there is none.
    TextRange range = selectedRange();
    if (range.length == 0) {
        if (range.location == 0) return;
        std::u16string all = text();
        int64_t from = range.location - 1;
        // A character outside the basic plane goes as a whole.
        if (from > 0 && isLowSurrogate(all[size_t(from)]) && isHighSurrogate(all[size_t(from - 1)])) --from;
        range = {from, range.location - from};
    }
    userReplace(range, {});
}

void RichTextView::deleteForward() {
    TextRange range = selectedRange();
    if (range.length == 0) {
        int64_t size = length();
        if (range.location >= size) return;
        std::u16string all = text();
        int64_t to = range.location + 1;
        // The mirror of deleteBackward(): with the caret at 1 before the pair at 1 and 2, the end
        // moves from 2 to 3.
        if (to < size && isHighSurrogate(all[size_t(to - 1)]) && isLowSurrogate(all[size_t(to)])) ++to;
        range.length = to - range.location;
    }
    userReplace(range, {});
}

void RichTextView::copy() {
    TextRange range = selectedRange();
    // Without a selection the pasteboard keeps what it had.
    if (range.length == 0) return;
    std::u16string selected = text().substr(size_t(range.location), size_t(range.length));
    Pasteboard::general().setString(AttributedString::toUtf8(withoutAttachments(selected)));
}

void RichTextView::cut() {
    // A read-only view does not copy on a cut either; copy() alone remains available there.
    if (selectedRange().length == 0 || !editable_) return;
    copy();
    userReplace(selectedRange(), {});
}

void RichTextView::paste() {
    Pasteboard& board = Pasteboard::general();
    // Text is preferred when the board offers both. A picture goes in as one attachment character
    // in the typing style.
    if (auto pasted = board.string()) {
        insertText(*pasted);
    } else if (ImagePtr image = board.image()) {
        insertAttributedText(attachmentString(std::make_shared<TextAttachment>(image), typing_));
    }
}

bool RichTextView::canUndo() const { return impl_->document.isUndoAvailable(); }
bool RichTextView::canRedo() const { return impl_->document.isRedoAvailable(); }

void RichTextView::undo() {
    if (!editable_ || !canUndo()) return;
    // Qt moves the view's cursor to the place of the undone change. The delegate is told
    // afterwards but not asked first.
    impl_->document.undo(&impl_->cursor);
    textLaidOut();
    didChangeText();
}

void RichTextView::redo() {
    if (!editable_ || !canRedo()) return;
    impl_->document.redo(&impl_->cursor);
    textLaidOut();
    didChangeText();
}

bool RichTextView::shouldChangeTextInRange(TextRange range, const std::u16string& replacement) {
    // Without a delegate every change is allowed.
    return !delegate_ || delegate_->textViewShouldChangeTextInRange(*this, range, replacement);
}

void RichTextView::didChangeText() {
    if (delegate_) delegate_->textDidChange(*this);
}

bool RichTextView::textViewDoCommandBySelector(const std::string& selector) {
    return delegate_ && delegate_->textViewDoCommandBySelector(*this, selector);
}

void RichTextView::insertNewline() { insertText("\n"); }

// The line separator breaks the line without starting a paragraph.
void RichTextView::insertLineBreak() { insertText("\u2028"); }

bool RichTextView::doCommand(const std::string& selector) {
    // The delegate comes first and can replace any command, including plain editing ones such as
    // "insertNewline:".
    if (textViewDoCommandBySelector(selector)) return true;
    int64_t size = length();
    TextRange range = selectedRange();
    auto moveTo = [this](int64_t position, bool extend) {
        if (extend) {
            impl_->cursor.setPosition(int(std::clamp<int64_t>(position, 0, length())), QTextCursor::KeepAnchor);
            setNeedsDisplay(true);
        } else {
            setSelectedRange({position, 0});
        }
    };
    // Steps that depend on lines or on the moving end of a selection are left to Qt's cursor,
    // which keeps the anchor when extending.
    auto move = [this](QTextCursor::MoveOperation op, bool extend) {
        impl_->cursor.movePosition(op, extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setNeedsDisplay(true);
    };
    // With a selection, plain left and right collapse it instead of stepping: 4..7 gives 4 or 7. A
    // name not listed goes to View, as "cancelOperation:" and "insertBacktab:" do.
    if (selector == "insertNewline:") insertNewline();
    else if (selector == "insertNewlineIgnoringFieldEditor:") insertText("\n");
    else if (selector == "insertLineBreak:") insertLineBreak();
    else if (selector == "insertTab:") insertText("\t");
    else if (selector == "deleteBackward:") deleteBackward();
    else if (selector == "deleteForward:") deleteForward();
    else if (selector == "moveLeft:") moveTo(range.length ? range.location : std::max<int64_t>(0, range.location - 1), false);
    else if (selector == "moveRight:") moveTo(range.length ? range.end() : std::min(size, range.location + 1), false);
    else if (selector == "moveLeftAndModifySelection:") move(QTextCursor::PreviousCharacter, true);
    else if (selector == "moveRightAndModifySelection:") move(QTextCursor::NextCharacter, true);
    else if (selector == "moveUp:") move(QTextCursor::Up, false);
    else if (selector == "moveDown:") move(QTextCursor::Down, false);
    else if (selector == "moveToBeginningOfLine:") move(QTextCursor::StartOfLine, false);
    else if (selector == "moveToEndOfLine:") move(QTextCursor::EndOfLine, false);
    else if (selector == "moveToBeginningOfDocument:") moveTo(0, false);
    else if (selector == "moveToEndOfDocument:") moveTo(size, false);
    else if (selector == "selectAll:") setSelectedRange({0, size});
    else if (selector == "copy:") copy();
    else if (selector == "cut:") cut();
    else if (selector == "paste:") { if (editable_) paste(); }
    else if (selector == "undo:") undo();
    else if (selector == "redo:") redo();
    else return View::doCommand(selector);
    // Means the name was known, not that something changed: an undo without history also counts as
    // handled.
    return true;
}

// ---- attachments ----

AttributedString RichTextView::attachmentString(const TextAttachmentPtr& attachment, const TextStyle& style) {
    // The link is dropped from the copied style, so a picture pasted while typing link text does
    // not become a link.
    TextStyle withAttachment = style;
    withAttachment.attachment = attachment;
    withAttachment.link.reset();
    return AttributedString(std::u16string(1, AttributedString::kAttachmentCharacter), withAttachment);
}

void RichTextView::setCellForAttachment(const TextAttachmentPtr& attachment, TextAttachmentCellPtr cell) {
    if (!attachment) return;
    // A null cell removes the entry. Text already inserted keeps the space reserved for it.
    if (cell) impl_->cells[attachment.get()] = std::move(cell);
    else impl_->cells.erase(attachment.get());
}

TextAttachmentCellPtr RichTextView::cellForAttachment(const TextAttachment* attachment) const {
    auto it = impl_->cells.find(attachment);
    return it == impl_->cells.end() ? nullptr : it->second;
}

// ---- layout ----

void RichTextView::setTextContainerInset(Size inset) {
    inset_ = inset;
    // The inset narrows the room for the lines, so they have to be broken again.
    textLaidOut();
}

Point RichTextView::textContainerOrigin() const { return {inset_.width, inset_.height}; }

// Though const, this first brings the layout to the current width; other methods call it for that
// alone. The insets are not part of the result.
Size RichTextView::usedSize() const {
    QTextDocument& doc = impl_->document;
    impl_->fitWidth(frame().size.width - 2 * inset_.width);
    double width = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextLayout* layout = block.layout();
        if (!layout) continue;
        // Takes the widest line as it came out after wrapping, so short text gives less than the
        // view's width. A widest line of 180 with padding 5 gives 190.
        for (int i = 0; i < layout->lineCount(); ++i) width = std::max(width, layout->lineAt(i).naturalTextWidth());
    }
    return {width + 2 * impl_->padding, doc.documentLayout()->documentSize().height()};
}

Rect RichTextView::usedRect() const {
    Point origin = textContainerOrigin();
    Size size = usedSize();
    return {origin.x, origin.y, size.width, size.height};
}

// Expects the width of the text container, without insets. The document is laid out at that width,
// measured and then set back, so asking does not disturb the display.
double RichTextView::heightForWidth(double width) const {
    QTextDocument& doc = impl_->document;
    double previous = doc.textWidth();
    impl_->fitWidth(width);
    double height = doc.documentLayout()->documentSize().height();
    if (doc.textWidth() != previous) doc.setTextWidth(previous);
    return height;
}

void RichTextView::sizeToFit() {
    if (!verticallyResizable_) return;
    // With a least height of 100, text of 240 and insets of 10 the result is 260; a clip view 300
    // high raises it to 300, so the view fills the clip below short text.
    double height = std::max(minSize_.height, usedSize().height + 2 * inset_.height);
    if (auto* clip = dynamic_cast<ClipView*>(superview())) height = std::max(height, clip->frame().size.height);
    // Stops here when nothing changes, which spares a needless frame change.
    if (std::abs(height - frame().size.height) < 1e-9) return;
    Rect f = frame();
    f.size.height = height;
    // Goes past this class's own setFrame(), which would call back into sizeToFit().
    View::setFrame(f);
}

void RichTextView::setFrame(const Rect& frame) {
    // Compared before the base class stores the new frame. An unchanged width keeps the line
    // breaks, so at most the height has to follow the clip view.
    bool widthChanged = frame.size.width != this->frame().size.width;
    View::setFrame(frame);
    if (widthChanged) textLaidOut();
    else if (dynamic_cast<ClipView*>(superview())) sizeToFit();
}

void RichTextView::textLaidOut() {
    // The width has to come first, because the height that sizeToFit() measures depends on the
    // line breaks.
    impl_->fitWidth(frame().size.width - 2 * inset_.width);
    sizeToFit();
    setNeedsDisplay(true);
}

// ---- hit testing ----

int64_t RichTextView::characterIndexForPoint(Point point) const {
    usedSize();  // settles the layout at the current width
    Point origin = textContainerOrigin();
    // A fuzzy hit gives the nearest position, so a click beside or below the text still places the
    // caret. The clamp turns Qt's -1 for no hit into 0.
    int position = impl_->document.documentLayout()->hitTest(QPointF(point.x - origin.x, point.y - origin.y), Qt::FuzzyHit);
    return std::clamp<int64_t>(position, 0, length());
}

namespace {

// The rectangles of a range, one per laid-out line it touches, in the
// text container's coordinates.
std::vector<Rect> lineRects(QTextDocument& doc, int64_t from, int64_t to) {
    std::vector<Rect> rects;
    for (QTextBlock block = doc.findBlock(int(from)); block.isValid(); block = block.next()) {
        int64_t blockStart = block.position();
        if (blockStart > to) break;
        QTextLayout* layout = block.layout();
        // Line positions are relative to their block; this box moves them into the document's
        // coordinates.
        QRectF box = doc.documentLayout()->blockBoundingRect(block);
        for (int i = 0; layout && i < layout->lineCount(); ++i) {
            QTextLine line = layout->lineAt(i);
            int64_t lineStart = blockStart + line.textStart();
            int64_t lineEnd = lineStart + line.textLength();
            if (lineEnd < from || lineStart > to) continue;
            if (to > from && (lineEnd == from && lineEnd != lineStart)) continue;
            // cursorToX() expects positions counted from the start of the block.
            int a = int(std::max(from, lineStart) - blockStart), b = int(std::min(to, lineEnd) - blockStart);
            double x1 = line.cursorToX(a), x2 = line.cursorToX(b);
            // In right-to-left text the end lies left of the start, hence the smaller x and the
            // absolute width.
            rects.push_back({box.x() + std::min(x1, x2), box.y() + line.y(), std::abs(x2 - x1), line.height()});
            // An empty range is a caret: one rectangle of zero width is enough, taken from the
            // first line that holds the position.
            if (to == from) return rects;
        }
    }
    return rects;
}

}  // namespace

Rect RichTextView::firstRectForCharacterRange(TextRange range) const {
    // Settles the layout at the current width, as the rectangles are read straight from its lines.
    usedSize();
    int64_t from = std::clamp<int64_t>(range.location, 0, length());
    int64_t to = std::clamp<int64_t>(range.end(), from, length());
    auto rects = lineRects(impl_->document, from, to);
    if (rects.empty()) return {};
    Point origin = textContainerOrigin();
    return rects.front().offsetBy(origin.x, origin.y);
}

Rect RichTextView::boundingRectForCharacterRange(TextRange range) const {
    usedSize();
    int64_t from = std::clamp<int64_t>(range.location, 0, length());
    int64_t to = std::clamp<int64_t>(range.end(), from, length());
    auto rects = lineRects(impl_->document, from, to);
    if (rects.empty()) return {};
    Rect all = rects.front();
    // Covers every touched line, so a range over several lines gives one box around them all.
    for (const Rect& r : rects) all = all.unionWith(r);
    Point origin = textContainerOrigin();
    return all.offsetBy(origin.x, origin.y);
}

void RichTextView::scrollRangeToVisible(TextRange range) {
    auto* clip = dynamic_cast<ClipView*>(superview());
    if (!clip) return;
    Rect r = boundingRectForCharacterRange(range);
    // A caret has no width; one unit gives the clip view something to bring into sight.
    if (r.size.width < 1) r.size.width = 1;
    // The clip view scrolls in its document view's coordinates, so the rectangle is converted
    // first.
    clip->scrollRectToVisible(convertRectTo(r, clip->documentView()));
}

// ---- responder ----

bool RichTextView::becomeFirstResponder() {
    focused_ = true;
    setNeedsDisplay(true);
    return true;
}

bool RichTextView::resignFirstResponder() {
    focused_ = false;
    setNeedsDisplay(true);
    return true;
}

bool RichTextView::isFirstResponderOfWindow() const {
    Window* w = window();
    return w && w->firstResponder() == static_cast<const Responder*>(this);
}

// An empty result means the key stands for no command, and keyDown() decides what becomes of it.
std::string RichTextView::commandForKey(const Event& e) {
    uint64_t flags = e.modifierFlags & ModifierFlag::DeviceIndependentMask;
    bool shift = flags & ModifierFlag::Shift;
    bool command = flags & ModifierFlag::Command;
    switch (e.keyCode) {
        case KeyCode::Return:
        case KeyCode::KeypadEnter:
            // No command on purpose of this branch: keyDown() then sees the Command flag and hands
            // the event to View.
            if (command) return {};
            if (flags & ModifierFlag::Option) return "insertNewlineIgnoringFieldEditor:";
            if (flags & ModifierFlag::Control) return "insertLineBreak:";
            return "insertNewline:";
        case KeyCode::Escape: return "cancelOperation:";
        case KeyCode::Tab: return shift ? "insertBacktab:" : "insertTab:";
        case KeyCode::Delete: return "deleteBackward:";
        case KeyCode::ForwardDelete: return "deleteForward:";
        case KeyCode::LeftArrow: return shift ? "moveLeftAndModifySelection:" : "moveLeft:";
        case KeyCode::RightArrow: return shift ? "moveRightAndModifySelection:" : "moveRight:";
        case KeyCode::UpArrow: return "moveUp:";
        case KeyCode::DownArrow: return "moveDown:";
        case KeyCode::Home: return "moveToBeginningOfDocument:";
        case KeyCode::End: return "moveToEndOfDocument:";
        default: break;
    }
    // Letters are commands only together with Command; otherwise they fall through and are typed.
    if (command) {
        switch (e.keyCode) {
            case KeyCode::A: return "selectAll:";
            case KeyCode::C: return "copy:";
            case KeyCode::X: return "cut:";
            case KeyCode::V: return "paste:";
            case KeyCode::Z: return shift ? "redo:" : "undo:";
            default: break;
        }
    }
    return {};
}

void RichTextView::keyDown(const Event& e) {
    std::string command = commandForKey(e);
    if (!command.empty()) {
        doCommand(command);
        return;
    }
    // A shortcut this view does not know is passed on and not typed as text.
    if (e.modifierFlags & (ModifierFlag::Command | ModifierFlag::Control)) {
        View::keyDown(e);
        return;
    }
    if (!editable_) return;
    std::string typed;
    // Drops control characters. The unsigned cast keeps the bytes of multi-byte characters, such
    // as C3 A9 for "é", which would be negative as signed char.
    for (char c : e.characters)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) typed += c;
    if (!typed.empty()) insertText(typed);
}

void RichTextView::mouseDown(const Event& e) {
    if (!isSelectable()) {
        View::mouseDown(e);
        return;
    }
    if (Window* w = window(); w && !isFirstResponderOfWindow()) w->makeFirstResponder(this);
    int64_t index = characterIndexForPoint(convertPointFromWindow(e.locationInWindow));
    // With Shift the anchor stays and the selection reaches to the click; without it the click
    // sets a new anchor, from which mouseDragged() extends.
    if (e.modifierFlags & ModifierFlag::Shift) {
        impl_->cursor.setPosition(int(index), QTextCursor::KeepAnchor);
        setNeedsDisplay(true);
    } else {
        setSelectedRange({index, 0});
    }
}

void RichTextView::mouseDragged(const Event& e) {
    if (!isSelectable()) return;
    int64_t index = characterIndexForPoint(convertPointFromWindow(e.locationInWindow));
    impl_->cursor.setPosition(int(index), QTextCursor::KeepAnchor);
    setNeedsDisplay(true);
}

// ---- drawing ----

void RichTextView::drawRect(const Rect& dirty) {
    GraphicsContext* context = GraphicsContext::current();
    if (!context) return;
    if (drawsBackground_) context->fillRect(dirty, backgroundColor_);
    QPainter* painter = context->impl().painter;
    if (!painter) return;
    Point origin = textContainerOrigin();
    // Called for its effect on the layout, which has to match the current width before it is
    // drawn.
    usedSize();
    painter->save();
    painter->translate(origin.x, origin.y);
    QAbstractTextDocumentLayout::PaintContext paint;
    // Serves text without a colour of its own; colours set in the formats win over it.
    paint.palette.setColor(QPalette::Text, qt::toQColor(textColor()));
    // The painter has been moved to the container's origin, so the dirty rectangle moves the
    // opposite way: with an inset of 5, x = 0 becomes -5.
    paint.clip = QRectF(dirty.minX() - origin.x, dirty.minY() - origin.y, dirty.width(), dirty.height());
    TextRange range = selectedRange();
    if (range.length > 0) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = impl_->cursor;
        selection.format.setBackground(QColor(179, 215, 255));
        paint.selections.push_back(selection);
    }
    impl_->document.documentLayout()->draw(painter, paint);
    painter->restore();

    // Attachments with cells draw themselves over their reserved space.
    if (!impl_->cells.empty()) {
        // Runs after the document is drawn, so the cells lie on top. Without cells the search is
        // skipped altogether.
        std::u16string all = text();
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] != AttributedString::kAttachmentCharacter) continue;
            // Reading one character back is how its placeholder leads to the attachment, through
            // the id in its format.
            TextStyle style = impl_->read(int64_t(i), int64_t(i) + 1).styleAt(0);
            if (!style.attachment) continue;
            auto cell = cellForAttachment(style.attachment.get());
            if (!cell) continue;
            Rect glyph = firstRectForCharacterRange({int64_t(i), 1});
            Size size = cell->cellSize();
            // The reserved image sits on the baseline; the cell keeps its own size.
            Rect frame(glyph.minX(), glyph.maxY() - size.height, size.width, size.height);
            // Saved and restored around each cell, so that its changes to the context do not reach
            // the next one or the caret.
            context->saveState();
            cell->drawWithFrame(*context, frame, *this, int64_t(i));
            context->restoreState();
        }
    }

    // The caret gives way to a selection and shows only while the view is editable and holds the
    // focus.
    if (focused_ && editable_ && range.length == 0 && isFirstResponderOfWindow()) {
        Rect caret = firstRectForCharacterRange({range.location, 0});
        // When no laid-out line supplies a rectangle, the caret takes the origin and the height of
        // the typing font.
        if (caret.height() <= 0) caret = {origin.x, origin.y, 0, font().lineHeight()};
        context->fillRect({caret.minX(), caret.minY(), 1, caret.height()}, insertionPointColor_);
    }
}

}  // namespace plat
