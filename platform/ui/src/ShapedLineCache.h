#pragma once
// Single lines of text shaped once and kept: shaping is most of what drawing
// a label costs, and the same labels (rows, buttons, headings, names) are
// drawn again at every redraw and every time their screen is made again.
// Per thread: Qt's text layouts are not shared across threads.

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPaintDevice>
#include <QString>
#include <QTextLayout>

#include <vector>

#include "platform/ui/Font.h"

namespace plat::qt {

struct ShapedLine {
    QTextLayout layout;
    double advance = 0;     // the text's width as QFontMetricsF measures it
    double lineAscent = 0;  // the laid-out line's ascent

    // The glyphs of the `length` characters from `from` (all of them for
    // -1, -1), taken from the layout once and kept with the line: a label
    // drawn again draws the same glyph runs without making them anew.
    const QList<QGlyphRun>& glyphRuns(int from, int length) const;

private:
    struct Piece {
        int from, length;
        QList<QGlyphRun> runs;
    };
    mutable std::vector<Piece> pieces_;
};

// The line of `text` in `font` (resolved for `device`, or for the primary
// screen without one), or none for a text a single laid-out line would not
// draw as one painted string (line breaks, tabs).
const ShapedLine* shapedLine(const Font& font, const QFont& qfont, const QPaintDevice* device,
                             Qt::LayoutDirection direction, const QString& text);

// Drops this thread's lines (the application object is going away).
void clearShapedLines();

}  // namespace plat::qt
