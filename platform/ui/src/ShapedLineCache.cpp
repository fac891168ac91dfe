#include "ShapedLineCache.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTextLine>
#include <QTextOption>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

namespace plat::qt {
namespace {

constexpr size_t kMostLines = 512;
constexpr double kUnboundedWidth = 100000;

bool drawnAsOneLine(const QString& text) {
    for (const QChar c : text)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    return true;
}

// The lines by key, and their keys in the order they came: a full cache
// lets its oldest line go for each new one, so no single drawing pays for
// dropping hundreds of layouts at once (a list scrolling over new labels
// would, every few hundred of them).
struct ShapedLines {
    std::unordered_map<std::string, std::unique_ptr<ShapedLine>> byKey;
    std::deque<std::string> order;
};

ShapedLines& shapedLines() {
    thread_local ShapedLines lines;
    return lines;
}

template <typename T>
void appendBytes(std::string& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The resolution a font is resolved at on `device`; a font without a device
// takes the primary screen's, so a text measured without a device shares its
// line with a view drawing it on that screen.
int resolutionOf(const QPaintDevice* device) {
    if (device) return device->logicalDpiY();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return qRound(screen->logicalDotsPerInchY());
    return 0;
}

std::unique_ptr<ShapedLine> shape(const QFont& qfont, const QPaintDevice* device, Qt::LayoutDirection direction,
                                  const QString& text) {
    auto shaped = std::make_unique<ShapedLine>();
    QTextLayout& layout = shaped->layout;
    layout.setText(text);
    layout.setFont(device ? QFont(qfont, device) : qfont);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setLineWidth(kUnboundedWidth);
    layout.endLayout();
    if (layout.lineCount() != 1) return nullptr;
    // The laid-out line's advance is QFontMetricsF's width of the text (the
    // same shaping): taking it here shapes the text once, not twice.
    shaped->advance = layout.lineAt(0).horizontalAdvance();
    shaped->lineAscent = layout.lineAt(0).ascent();
    return shaped;
}

}  // namespace

const QList<QGlyphRun>& ShapedLine::glyphRuns(int from, int length) const {
    for (const Piece& piece : pieces_)
        if (piece.from == from && piece.length == length) return piece.runs;
    pieces_.push_back({from, length, layout.glyphRuns(from, length)});
    return pieces_.back().runs;
}

const ShapedLine* shapedLine(const Font& font, const QFont& qfont, const QPaintDevice* device,
                             Qt::LayoutDirection direction, const QString& text) {
    if (!drawnAsOneLine(text)) return nullptr;
    // A widget's own painter says Auto where a painter rendering it into an
    // image says the widget's direction: an automatic direction is the
    // text's own (as the layout would find it), so both share one line.
    if (direction == Qt::LayoutDirectionAuto) direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    auto& [lines, order] = shapedLines();
    std::string key = font.name();
    key.push_back('\0');
    appendBytes(key, font.pointSize());
    appendBytes(key, resolutionOf(device));
    appendBytes(key, int(direction));
    key.append(reinterpret_cast<const char*>(text.utf16()), size_t(text.size()) * sizeof(char16_t));
    if (auto found = lines.find(key); found != lines.end()) return found->second.get();
    auto shaped = shape(qfont, device, direction, text);
    if (!shaped) return nullptr;
    if (lines.size() >= kMostLines) {
        lines.erase(order.front());
        order.pop_front();
    }
    order.push_back(key);
    return lines.emplace(std::move(key), std::move(shaped)).first->second.get();
}

void clearShapedLines() {
    shapedLines().byKey.clear();
    shapedLines().order.clear();
}

}  // namespace plat::qt
