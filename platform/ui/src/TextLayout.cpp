#include "platform/ui/TextLayout.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <optional>

#include "Backend.h"
#include "PaintableArea.h"

namespace plat {

namespace {

Font fallbackFont() { return Font::systemFont(12); }

QString toQString(const std::u16string& text) {
    QString s = QString::fromUtf16(text.data(), qsizetype(text.size()));
    // Same length, so indices stay those of the text.
    s.replace(QChar('\n'), QChar::LineSeparator);
    s.replace(QChar(0x2029), QChar::LineSeparator);
    return s;
}

Qt::Alignment toQtAlignment(const AttributedString& text) {
    int align = text.runs().empty() ? 0 : text.runs().front().style.alignment.value_or(0);
    if (align == int(TextAlignment::Center)) return Qt::AlignHCenter;
    if (align == int(TextAlignment::Right)) return Qt::AlignRight;
    return Qt::AlignLeft;
}

// Room kept around what can be painted: a glyph's ink may reach past its
// line's box (accents above, descenders and marks below).
constexpr double kInkMargin = 48;

// What the painter can still change, in its present coordinates, widened
// by the ink margin; none when nothing bounds it or it turns what it draws.
std::optional<QRectF> paintableRect(const QPainter& painter) {
    const std::optional<QRectF> device = paintableDeviceRect(painter);
    if (!device || device->isEmpty()) return device;
    const QRectF area = painter.deviceTransform().inverted().mapRect(*device);
    return area.adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
}

}  // namespace

struct TextLayout::Impl {
    QTextLayout layout;
    double height = 0;
    double used = 0;
    // The pen of a text in one style, which is laid out without formats.
    QColor pen = qt::toQColor(Color::black());
};

namespace {

// A text in one font and colour needs no formats: the layout's font is the
// run's and the colour is the pen's. Formats cost a collection of their own
// and a font to resolve for every piece of text shaped and drawn.
bool isOneStyle(const AttributedString& text) {
    const auto& runs = text.runs();
    return runs.size() == 1 && runs.front().length == text.length();
}

}  // namespace

TextLayout::TextLayout(const AttributedString& text, Size containerSize, double lineFragmentPadding)
    : text_(text), containerSize_(containerSize), padding_(lineFragmentPadding), impl_(std::make_unique<Impl>()) {
    const auto& runs = text_.runs();
    QTextLayout& layout = impl_->layout;
    layout.setText(toQString(text_.text()));
    layout.setFont(qt::toQFont(runs.empty() ? fallbackFont() : runs.front().style.font.value_or(fallbackFont())));
    if (isOneStyle(text_)) {
        if (const auto& color = runs.front().style.foregroundColor) impl_->pen = qt::toQColor(*color);
    } else {
        QList<QTextLayout::FormatRange> formats;
        int64_t index = 0;
        for (const auto& run : runs) {
            QTextLayout::FormatRange range;
            range.start = int(index);
            range.length = int(run.length);
            range.format.setFont(qt::toQFont(run.style.font.value_or(fallbackFont())));
            if (run.style.foregroundColor) range.format.setForeground(qt::toQColor(*run.style.foregroundColor));
            formats.append(range);
            index += run.length;
        }
        layout.setFormats(formats);
    }
    QTextOption option(toQtAlignment(text_));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // The shaped glyphs stay for drawing and hit testing, which would
    // otherwise shape every line again each time.
    layout.setCacheEnabled(true);

    const double lineWidth = std::max(1.0, containerSize.width - 2 * padding_);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(padding_, impl_->height));
        impl_->height += line.height();
        impl_->used = std::max(impl_->used, line.naturalTextWidth());
    }
    layout.endLayout();
}

TextLayout::~TextLayout() = default;

int TextLayout::lineCount() const { return impl_->layout.lineCount(); }

Size TextLayout::usedSize() const {
    if (text_.length() == 0) return {0, 0};
    return {impl_->used + 2 * padding_, impl_->height};
}

int64_t TextLayout::characterIndexAtPoint(Point point) const {
    const QTextLayout& layout = impl_->layout;
    if (text_.length() == 0 || layout.lineCount() == 0) return -1;
    QTextLine line = layout.lineAt(layout.lineCount() - 1);
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine candidate = layout.lineAt(i);
        if (point.y < candidate.y() + candidate.height()) {
            line = candidate;
            break;
        }
    }
    const int start = line.textStart();
    const int end = start + std::max(1, line.textLength());  // one past the last character of the line
    // The cursor positions on either side tell whose box the point is in.
    int index = start;
    for (int i = start; i < end; ++i) {
        const double right = line.cursorToX(i + 1);
        if (point.x < right) {
            index = i;
            break;
        }
        index = i;
    }
    index = std::clamp<int>(index, 0, int(text_.length()) - 1);
    // Never the second half of a surrogate pair.
    if (index > 0 && QChar::isLowSurrogate(text_.text()[size_t(index)])) --index;
    return index;
}

std::vector<Rect> TextLayout::rectsForRange(TextRange range) const {
    std::vector<Rect> rects;
    const QTextLayout& layout = impl_->layout;
    const int64_t from = std::max<int64_t>(0, range.location);
    const int64_t to = std::min<int64_t>(text_.length(), range.location == TextRange::kNotFound ? 0 : range.end());
    if (from >= to) return rects;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        const int64_t lineStart = line.textStart();
        const int64_t lineEnd = lineStart + line.textLength();
        const int64_t a = std::max(from, lineStart);
        const int64_t b = std::min(to, lineEnd);
        if (a >= b) continue;
        const double x1 = line.cursorToX(int(a));
        const double x2 = line.cursorToX(int(b));
        rects.push_back(Rect(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height()));
    }
    return rects;
}

TextLayout::LineMetrics TextLayout::lineMetrics(int index) const {
    const QTextLayout& layout = impl_->layout;
    if (index < 0 || index >= layout.lineCount()) return {};
    QTextLine line = layout.lineAt(index);
    LineMetrics metrics;
    metrics.origin = {line.x(), line.y() + line.ascent()};
    metrics.ascent = line.ascent();
    metrics.descent = line.descent();
    metrics.leading = line.leading();
    metrics.width = line.naturalTextWidth();
    metrics.range = {line.textStart(), line.textLength()};
    return metrics;
}

int64_t TextLayout::indexForOffset(int index, double x) const {
    const QTextLayout& layout = impl_->layout;
    if (index < 0 || index >= layout.lineCount()) return -1;
    return layout.lineAt(index).xToCursor(x, QTextLine::CursorBetweenCharacters);
}

double TextLayout::offsetForIndex(int index, int64_t character) const {
    const QTextLayout& layout = impl_->layout;
    if (index < 0 || index >= layout.lineCount()) return 0;
    QTextLine line = layout.lineAt(index);
    const int64_t start = line.textStart();
    const int64_t clamped = std::clamp<int64_t>(character, start, start + line.textLength());
    return line.cursorToX(int(clamped));
}

void TextLayout::draw(GraphicsContext& context, const Rect& rect) const {
    auto& impl = context.impl();
    QPainter* painter = impl.painter;
    if (!painter) return;
    // Laid out from the top-left of the rectangle, upright.
    painter->save();
    if (!impl.flipped) {
        painter->translate(rect.minX(), rect.maxY());
        painter->scale(1, -1);
    } else {
        painter->translate(rect.minX(), rect.minY());
    }
    painter->setPen(impl_->pen);
    // Lines wholly out of what can be painted are left out: a long text
    // half scrolled out of sight places and looks up only the glyphs in sight.
    const std::optional<QRectF> paintable = paintableRect(*painter);
    if (!paintable) impl_->layout.draw(painter, QPointF(0, 0));
    else if (!paintable->isEmpty()) impl_->layout.draw(painter, QPointF(0, 0), {}, *paintable);
    painter->restore();
}

}  // namespace plat
