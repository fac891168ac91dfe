#pragma once
// An attributed text laid out in a container of a given size: lines wrap at
// word boundaries within the container's width less the line fragment
// padding on each side. Answers which character lies under a point and which
// rectangles a range of characters covers, and draws what it laid out, so
// hit testing and drawing agree.
//
// Coordinates are the container's: origin at its top-left corner, y down.
// Line and paragraph separators (and "\n") start new lines. Attachments take
// no room.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Geometry.h"

namespace plat {

class GraphicsContext;

class TextLayout {
public:
    TextLayout(const AttributedString& text, Size containerSize, double lineFragmentPadding = 0);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    const AttributedString& text() const { return text_; }
    Size containerSize() const { return containerSize_; }
    double lineFragmentPadding() const { return padding_; }

    int lineCount() const;
    // The widest line's width (padding included) and the height of all lines.
    Size usedSize() const;

    // The character under `point`: on the line at its height (the first or
    // the last line when above or below them all), the character whose box
    // holds the point's x, or the nearest one at either end of the line.
    // -1 for an empty text.
    int64_t characterIndexAtPoint(Point point) const;
    // One rectangle per line the range touches, each spanning the range's part of that line.
    std::vector<Rect> rectsForRange(TextRange range) const;

    // One laid-out line: its baseline origin (container coordinates), its
    // typographic ascent, descent and leading, the width of its glyphs and
    // the characters it holds.
    struct LineMetrics {
        Point origin;
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        double width = 0;
        TextRange range;
    };
    // Lines are numbered from the top; an index out of range gives an empty line.
    LineMetrics lineMetrics(int line) const;
    // The caret position nearest to `x` on the line: the index of the
    // character boundary (the line's end position included), -1 without the line.
    int64_t indexForOffset(int line, double x) const;
    // The x offset of the character boundary at `index` on the line; the
    // index is clamped to the line's characters.
    double offsetForIndex(int line, int64_t index) const;

    // Draws the text with the container's top-left corner at that of `rect`
    // (in the context's coordinates); nothing is clipped. Lines wholly out
    // of the context's clip (and of the part of a view being painted) are
    // left out: they would change no pixel.
    void draw(GraphicsContext& context, const Rect& rect) const;

    struct Impl;

private:
    AttributedString text_;
    Size containerSize_;
    double padding_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
