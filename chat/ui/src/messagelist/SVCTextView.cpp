/*
 * Draws one attributed text, paints coloured marks and the user's selection over it, and answers
 * which character or link lies at a point. Drawing has two layers: drawRect paints the background
 * and the text, which are kept, and drawOverKeptDrawing repaints the marks over them. The
 * selection is a mark with real set; a fixed range lies in that mark, whereas a drag lives in
 * startSelectPosition and currentSelectPosition. Either becomes selectRange_ when paintMark runs,
 * for a drawing or for measureSelection, and copy, indexIsSelected and mouseUp read it from there.
 */
#include "chat/ui/messagelist/SVCTextView.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwctype>

#include "foundation/FileUtils.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/Event.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/SharedTextLayouts.h"

namespace lumoro {

namespace {

constexpr plat::TextRange kNoSelection{plat::TextRange::kNotFound, 0};

bool isUnset(plat::Point p) { return p.x == -1 || p.y == -1; }

bool isAlphanumeric(char16_t c) {
    // Half of a surrogate pair is no character by itself, so it is ruled out before iswalnum,
    // whose answer follows the C locale. For a double click such a unit ends the word.
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    return std::iswalnum(static_cast<wint_t>(c)) != 0;
}

}  // namespace

SVCTextView::SVCTextView(plat::Rect frame) : OVView(frame) {
    setWantsLayer(true);
    // Every change of what is drawn (text, marks, selection, colours) asks
    // for display: a list scrolling past an unchanged text puts its pixels
    // back, and a change of marks or selection alone keeps the text's.
    setKeepsDrawing(true);
}

void SVCTextView::setAttributedString(const plat::AttributedString& text) {
    text_ = text;
    hasText_ = true;
    // Layout, marks and range all belong to the old text, so they go with it. setSelectionRange
    // then finds no real mark and adds one without a range, which paintMark needs to show a later
    // drag.
    layout_.reset();
    marks_.clear();
    selectRange_ = kNoSelection;
    setSelectionRange(kNoSelection);
    setNeedsDisplay(true);
}

void SVCTextView::setEditable(bool editable) {
    editable_ = editable;
    // Marks are painted only while editable_ is set. Turning it off leaves them in marks_, and the
    // kept text does not change, so repainting the upper layer is enough.
    setNeedsDisplayOverKeptDrawing();
}

void SVCTextView::setSelectionRange(plat::TextRange range) {
    startSelectPosition = kUnset;
    currentSelectPosition = kUnset;
    auto real = std::find_if(marks_.begin(), marks_.end(), [](const SVCTextMark& m) { return m.real; });
    // Comparing with the mark alone is not enough: after a drag the mark still has no range while
    // selectRange_ holds, say, {3, 4}. Clearing must then go on to a redraw, or the highlight
    // would stay.
    if (real != marks_.end() && real->range == range && range == selectRange_) return;
    if (real != marks_.end()) marks_.erase(real);
    // selectRange_ is not touched here; it follows at the next drawing or measureSelection.
    marks_.push_back({range, selectColor_, true});
    setNeedsDisplayOverKeptDrawing();
}

void SVCTextView::addMark(const std::optional<SVCTextMark>& mark) {
    if (!mark) return;
    marks_.push_back(*mark);
    setNeedsDisplayOverKeptDrawing();
}

void SVCTextView::addMarks(const std::vector<SVCTextMark>& marks) {
    if (marks.empty()) return;
    marks_.insert(marks_.end(), marks.begin(), marks.end());
    setNeedsDisplayOverKeptDrawing();
}

void SVCTextView::replaceMarks(const std::vector<SVCTextMark>& marks) {
    auto unreal = [](const SVCTextMark& m) { return !m.real; };
    auto same = [](const SVCTextMark& a, const SVCTextMark& b) {
        return a.range == b.range && a.color == b.color && a.real == b.real;
    };
    // Walks the old marks, leaving out the selection, beside the new ones. Old A, B against new A,
    // B, C shows no difference inside the loop but leaves next on C, so the test after it still
    // sees the change.
    auto next = marks.begin();
    bool changed = false;
    for (const SVCTextMark& mark : marks_) {
        if (!unreal(mark)) continue;
        if (next == marks.end() || !same(mark, *next)) {
            changed = true;
            break;
        }
        ++next;
    }
    if (!changed && next == marks.end()) return;
    // The selection first, then the new marks: the order a new item gives.
    std::erase_if(marks_, unreal);
    marks_.insert(marks_.end(), marks.begin(), marks.end());
    setNeedsDisplayOverKeptDrawing();
}

void SVCTextView::setBackgroundColor(const plat::Color& color) {
    background_ = color;
    // The background belongs to the kept drawing, so unlike a change of marks this needs the whole
    // view drawn again.
    setNeedsDisplay(true);
}

plat::TextRange SVCTextView::measureSelection() {
    if (!hasText_ || !editable_) return selectRange_;
    // Reset first, because paintSegment adds to the range. The null context below makes paintMark
    // count without painting, so this can run outside a drawing.
    selectRange_ = kNoSelection;
    for (const auto& mark : marks_)
        if (mark.real) paintMark(nullptr, mark);
    return selectRange_;
}

const plat::TextLayout& SVCTextView::layout() {
    // The layout depends on the size, so a resize is noticed here at the next use.
    if (!layout_ || layout_->containerSize() != bounds().size) layout_ = plat::SharedTextLayouts::layout(text_, bounds().size);
    return *layout_;
}

bool SVCTextView::isDragging() const { return !isUnset(currentSelectPosition); }

SVCTextView::LineBox SVCTextView::lineBox(int line) {
    const auto metrics = layout().lineMetrics(line);
    LineBox box;
    // Line metrics count downwards from the top, the view upwards from the bottom: in a view 100
    // high an origin of 20 becomes 80.
    box.originY = bounds().height() - metrics.origin.y;
    box.start = metrics.range.location;
    box.end = metrics.range.location + metrics.range.length;
    // An ascent of 12.4, a descent of 3.2 and no leading give floor(12.4 + 4) = 16.
    box.height = int(std::floor(metrics.ascent + std::ceil(metrics.descent) + metrics.leading));
    return box;
}

// The first line from the top whose band holds the point; a point outside
// every band takes the last line below the view's top and the first above it.
int SVCTextView::lineIndexAt(plat::Point point) {
    const int count = layout().lineCount();
    // A layout without lines gives -1, which callers must rule out before asking for a line's
    // metrics.
    if (count == 0) return -1;
    for (int i = 0; i < count; ++i) {
        const LineBox box = lineBox(i);
        if (box.originY < point.y && point.y < box.originY + box.height) return i;
    }
    return point.y < bounds().height() ? count - 1 : 0;
}

int64_t SVCTextView::indexOnLine(int line, double x) { return layout().indexForOffset(line, x); }

int64_t SVCTextView::currentIndexInLocation(plat::Point point) {
    const int line = lineIndexAt(point);
    if (line < 0 || text_.length() == 0) return -1;
    const auto metrics = layout().lineMetrics(line);
    if (!(0 < point.x && point.x < std::trunc(metrics.width))) return -1;
    // With character edges at 0, 10 and 20, a point at 17 is nearest to boundary 2. Its offset of
    // 20 lies past the point, so the index steps back to 1, the character under it.
    int64_t index = indexOnLine(line, point.x);
    // The boundary nearest the point may be the right edge of the character under it.
    if (index > metrics.range.location && layout().offsetForIndex(line, index) > point.x) --index;
    if (index >= text_.length()) index = text_.length() - 1;
    return index;
}

bool SVCTextView::indexIsSelected(int64_t index) const {
    if (selectRange_.location == plat::TextRange::kNotFound) return false;
    // The end is left out: a range {4, 3} holds 4, 5 and 6 but not 7.
    return selectRange_.location <= index && index < selectRange_.location + selectRange_.length;
}

std::optional<std::string> SVCTextView::linkAtPoint(plat::Point point, bool* onText) {
    // Cleared first, so each early return reports a point off the text. checkCursor needs this to
    // tell plain text from empty space when no link comes back.
    if (onText) *onText = false;
    if (!bounds().contains(point) || text_.length() == 0) return std::nullopt;
    const int line = lineIndexAt(point);
    if (line < 0) return std::nullopt;
    const auto metrics = layout().lineMetrics(line);
    if (!(0 < point.x && point.x < metrics.width)) return std::nullopt;
    const int64_t index = std::clamp<int64_t>(indexOnLine(line, point.x), 0, text_.length() - 1);
    if (onText) *onText = true;
    return text_.styleAt(index).link;
}

// The text is kept as pixels; the marks are painted over it at every
// drawing, so a change of marks lays nothing out and draws no glyph.
void SVCTextView::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    context->fillRect(bounds(), background_);
    // Nothing to lay out before a text is given: the background alone.
    if (!hasText_) return;
    layout().draw(*context, bounds());
}

void SVCTextView::drawOverKeptDrawing(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    painted_.clear();
    if (!hasText_ || !editable_) return;
    // Counted afresh from the marks, so each drawing brings the range in line with the current
    // drag.
    selectRange_ = kNoSelection;
    for (const auto& mark : std::vector<SVCTextMark>(marks_)) paintMark(context, mark);
}

void SVCTextView::paintSegment(plat::GraphicsContext* context, const SVCTextMark& mark, int line, int64_t s, int64_t e) {
    // Dragging to the left on one line puts the end before the start.
    if (e < s) std::swap(s, e);
    const auto metrics = layout().lineMetrics(line);
    const LineBox box = lineBox(line);
    const double x = std::trunc(layout().offsetForIndex(line, s));
    const double width = std::trunc(layout().offsetForIndex(line, e)) - x;
    const double height = box.height == 22 ? 21 : box.height;
    // The rectangle reaches below the line's origin by the descent less the leading, rounded up: a
    // descent of 3.2 with no leading lowers it by 4.
    const double y = box.originY - std::ceil(metrics.descent - metrics.leading);
    const plat::Rect rect{{x, y}, {width, height}};
    if (context) {
        context->fillRect(rect, mark.color.value_or(selectColor_));
        painted_.push_back(rect);
    }
    if (!mark.real) return;
    // The range grows segment by segment, whichever way the lines come: a drag upwards that adds
    // 10 to 14 and then 6 to 10 moves the location from 10 to 6 and ends as {6, 8}. The sum of
    // lengths is right only because the segments adjoin.
    if (selectRange_.location == plat::TextRange::kNotFound || selectRange_.location > s) selectRange_.location = s;
    selectRange_.length += e - s;
}

void SVCTextView::paintMark(plat::GraphicsContext* context, const SVCTextMark& mark) {
    const int count = layout().lineCount();
    if (count == 0) return;
    const bool ranged = mark.range.location != plat::TextRange::kNotFound;
    // A mark without a range has something to paint only if it is the selection and a drag is
    // under way.
    if (!ranged && (!mark.real || !isDragging())) return;
    if (ranged) {
        // Clamped to the text: a range may come from a longer text than the one shown.
        int64_t start = std::clamp<int64_t>(mark.range.location, 0, text_.length());
        int64_t remaining = std::clamp<int64_t>(mark.range.length, 0, text_.length() - start);
        for (int line = 0; line < count && remaining > 0; ++line) {
            const LineBox box = lineBox(line);
            if (start < box.start || start > box.end) continue;
            const int64_t s = start;
            const int64_t e = s + std::min(remaining, box.end - s);
            if (e == s) continue;
            start = e;
            remaining -= e - s;
            paintSegment(context, mark, line, s, e);
        }
        return;
    }
    const int startLine = lineIndexAt(startSelectPosition);
    const int endLine = lineIndexAt(currentSelectPosition);
    const bool upwards = endLine < startLine;
    const int span = std::abs(endLine - startLine);
    for (int line = startLine;; line += upwards ? -1 : 1) {
        const LineBox box = lineBox(line);
        int64_t s = indexOnLine(line, startSelectPosition.x);
        int64_t e = indexOnLine(line, currentSelectPosition.x);
        if (span > 0) {
            if (line != endLine) e = box.end;
            if (line != startLine) s = box.start;
            if (upwards && line == startLine) e = box.start, s = indexOnLine(line, startSelectPosition.x);
            if (upwards && line == endLine) s = indexOnLine(line, currentSelectPosition.x), e = box.end;
        }
        paintSegment(context, mark, line, s, e);
        if (line == endLine) break;
    }
}

bool SVCTextView::checkClickCount(const plat::Event& e) {
    if (e.clickCount == 3) {
        const plat::TextRange all{0, text_.length()};
        setSelectionRange(all);
        // Set here as well, so that copy and indexIsSelected know the range before the next
        // drawing counts it.
        selectRange_ = all;
        return true;
    }
    if (e.clickCount != 2) return false;
    const int64_t index = currentIndexInLocation(convertPointFromWindow(e.locationInWindow));
    if (index < 0 || index >= text_.length()) return false;
    const auto& chars = text_.text();
    // A space or sign is selected alone, while a letter or digit widens to its word: in "one two"
    // a double click on index 5 reaches from 4 to 7, giving {4, 3}.
    plat::TextRange range{index, 1};
    if (isAlphanumeric(chars[size_t(index)])) {
        int64_t from = index;
        int64_t to = index + 1;
        while (from > 0 && isAlphanumeric(chars[size_t(from - 1)])) --from;
        while (to < text_.length() && isAlphanumeric(chars[size_t(to)])) ++to;
        range = {from, to - from};
    }
    setSelectionRange(range);
    selectRange_ = range;
    return true;
}

void SVCTextView::mouseDown(const plat::Event& e) {
    OVView::mouseDown(e);
    mouseDownHook(e);
}

void SVCTextView::mouseDownHook(const plat::Event& e) {
    if (!editable_) return;
    // Must come before the start is stored, since setSelectionRange unsets both drag points.
    setSelectionRange(kNoSelection);
    startSelectPosition = convertPointFromWindow(e.locationInWindow);
    // Left unset, so a press without movement does not count as a drag.
    currentSelectPosition = kUnset;
    setNeedsDisplayOverKeptDrawing();
}

void SVCTextView::mouseDragged(const plat::Event& e) {
    OVView::mouseDragged(e);
    plat::Cursor::iBeam().set();
    mouseDraggedHook(e);
}

void SVCTextView::mouseDraggedHook(const plat::Event& e) {
    if (!editable_) return;
    // Only the pointer is stored; the range follows when a drawing or measureSelection runs
    // paintMark.
    currentSelectPosition = convertPointFromWindow(e.locationInWindow);
    setNeedsDisplayOverKeptDrawing();
}

void SVCTextView::mouseUp(const plat::Event& e) {
    // A drag selects even before the next drawing counts its range: a
    // selection released over a link does not open it.
    const bool selected = selectRange_.location != plat::TextRange::kNotFound || isDragging();
    if (!selected) {
        if (auto link = linkAtPoint(convertPointFromWindow(e.locationInWindow), nullptr)) open_link(*link);
    } else {
        OVView::mouseUp(e);
    }
    // Comes after the link test, so the word or whole text selected by this very click does not
    // count as a selection there.
    checkClickCount(e);
    plat::Cursor::arrow().set();
}

void SVCTextView::checkCursor(plat::Point point) {
    bool onText = false;
    const auto link = linkAtPoint(point, &onText);
    if (onText && editable_) (link ? plat::Cursor::pointingHand() : plat::Cursor::iBeam()).set();
    else plat::Cursor::arrow().set();
}

void SVCTextView::mouseMoved(const plat::Event& e) { checkCursor(convertPointFromWindow(e.locationInWindow)); }

void SVCTextView::mouseExited(const plat::Event&) { plat::Cursor::arrow().set(); }

void SVCTextView::updateTrackingAreas() {
    using namespace plat::TrackingOption;
    // The old area covers the former bounds, so it is taken out before one for the present bounds
    // goes in.
    if (trackingArea_) removeTrackingArea(trackingArea_);
    trackingArea_ = std::make_shared<plat::TrackingArea>(bounds(), MouseEnteredAndExited | MouseMoved | ActiveAlways, this);
    addTrackingArea(trackingArea_);
}

bool SVCTextView::resignFirstResponder() {
    resignFirstResponderHook();
    return true;
}

// Losing first responder drops the selection, a fixed range and a drag alike.
void SVCTextView::resignFirstResponderHook() { setSelectionRange(kNoSelection); }

bool SVCTextView::doCommand(const std::string& selector) {
    // Without a selection the command is passed on to OVView, as other commands are.
    if (selector == "copy:" && selectRange_.location != plat::TextRange::kNotFound) {
        copy();
        return true;
    }
    return OVView::doCommand(selector);
}

void SVCTextView::copy() {
    if (selectRange_.location == plat::TextRange::kNotFound) return;
    const auto& chars = text_.text();
    // Both values are cut to the text, counted in UTF-16 units: a range {4, 10} in a text of 7
    // copies the 3 units from 4 on.
    const size_t from = std::min(chars.size(), size_t(selectRange_.location));
    const size_t length = std::min(chars.size() - from, size_t(selectRange_.length));
    plat::Pasteboard::general().setString(plat::AttributedString::toUtf8(chars.substr(from, length)));
}

}  // namespace lumoro
