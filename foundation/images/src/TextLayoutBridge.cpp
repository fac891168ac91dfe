#include "TextLayoutBridge.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace plat::qt {
// The view layer's font resolution, so that measured and drawn text agree.
QFont toQFont(const plat::Font& font);
}  // namespace plat::qt

namespace lumoro::qtbridge {

plat::Size usedTextSize(const plat::AttributedString& text, double width) {
    const plat::Font fallback = plat::Font::systemFont(12);
    const auto& runs = text.runs();
    QFont base = plat::qt::toQFont(runs.empty() ? fallback : runs.front().style.font.value_or(fallback));
    const std::u16string& raw = text.text();
    QString string = QString::fromUtf16(raw.data(), qsizetype(raw.size()));
    // Line and paragraph separators of the text start new lines, as labels show them.
    string.replace(QChar('\n'), QChar::LineSeparator);
    QTextLayout layout(string, base);
    QList<QTextLayout::FormatRange> formats;
    int64_t index = 0;
    for (const auto& run : runs) {
        QTextLayout::FormatRange range;
        range.start = int(index);
        range.length = int(run.length);
        range.format.setFont(plat::qt::toQFont(run.style.font.value_or(fallback)));
        formats.append(range);
        index += run.length;
    }
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(width > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0, used = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width > 0 ? width : 1e7);
        line.setPosition(QPointF(0, height));
        height += line.height();
        used = std::max(used, line.naturalTextWidth());
    }
    layout.endLayout();
    if (height == 0) height = QFontMetricsF(base).height();
    return {used, height};
}

}  // namespace lumoro::qtbridge
