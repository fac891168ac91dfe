/*
 * Draws shapes, images and text through a QPainter, either one the context owns on an image or one
 * that arrives in a ready-made Impl. Constructing a context makes it the thread's current one, and
 * destroying it brings back the one before. An unflipped context has y running up, a flipped one y
 * running down, and the text and image code turns its content upright for either. Text is first
 * offered to two helpers that draw kept shaped lines; what both decline is measured and painted
 * run by run.
 */
#include "platform/ui/GraphicsContext.h"

#include <QGlyphRun>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <vector>

#include "Backend.h"
#include "ShapedLineCache.h"
#include "platform/ui/AttributedString.h"

namespace plat {

namespace {

// Innermost context of this thread. Each context remembers in previous_ the one it replaced, so
// together they form a stack.
thread_local GraphicsContext* gCurrent = nullptr;


QRectF toQ(const Rect& r) { return QRectF(r.minX(), r.minY(), r.width(), r.height()); }

// A text of one style is drawn from its kept shaped line's glyph runs,
// placed as the painted string would be: the same baseline, the same left
// edge.
bool drawShapedLine(QPainter* p, const AttributedString& text, double width) {
    const auto& runs = text.runs();
    // An empty text has no runs and is declined here too.
    if (runs.size() != 1 || runs.front().style.attachment) return false;
    const TextStyle& style = runs.front().style;
    const Font font = style.font.value_or(Font::systemFont(12));
    const QFont qfont = qt::toQFont(font);
    const QString q = QString::fromUtf16(text.text().data(), qsizetype(text.text().size()));
    const qt::ShapedLine* line = qt::shapedLine(font, qfont, p->device(), p->layoutDirection(), q);
    if (!line) return false;
    double x = 0;
    const int align = style.alignment.value_or(0);
    // With a width of 200 and an advance of 80, centred text starts at 60 and right-aligned text
    // at 120. A line wider than the rectangle gets a negative x and begins left of it.
    if (align == int(TextAlignment::Center)) x = (width - line->advance) / 2;
    else if (align == int(TextAlignment::Right)) x = width - line->advance;
    p->setFont(qfont);
    p->setPen(qt::toQColor(style.foregroundColor.value_or(Color::black())));
    // Moves the line so that its baseline falls at ascentOf(font): with 12 there and a lineAscent
    // of 11.5, the origin is 0.5 down.
    const QPointF origin(x, qt::ascentOf(font) - line->lineAscent);
    for (const QGlyphRun& glyphs : line->glyphRuns(-1, -1)) p->drawGlyphRun(origin, glyphs);
    return true;
}

// A text of several runs in one font (colours apart) is drawn from the kept
// shaped line of the whole text, each run's glyphs in its colour: the same
// glyphs at the same places as the runs painted one by one, shaped once.
bool drawShapedRuns(QPainter* p, const AttributedString& text, double width) {
    const auto& runs = text.runs();
    if (runs.size() < 2) return false;
    const Font font = runs.front().style.font.value_or(Font::systemFont(12));
    // A run without a font counts as system font 12, the same default as in the other text paths,
    // so it can match a run that names that font.
    for (const auto& run : runs)
        if (run.style.attachment || !(run.style.font.value_or(Font::systemFont(12)) == font)) return false;
    const QFont qfont = qt::toQFont(font);
    const QString q = QString::fromUtf16(text.text().data(), qsizetype(text.text().size()));
    const qt::ShapedLine* line = qt::shapedLine(font, qfont, p->device(), p->layoutDirection(), q);
    if (!line) return false;
    double x = 0;
    // The first run's alignment places the whole line; those of later runs are ignored.
    const int align = runs.front().style.alignment.value_or(0);
    if (align == int(TextAlignment::Center)) x = (width - line->advance) / 2;
    else if (align == int(TextAlignment::Right)) x = width - line->advance;
    const QPointF origin(x, qt::ascentOf(font) - line->lineAscent);
    p->setFont(qfont);
    // Counts UTF-16 units, as run.length does: runs of 3 and 4 units ask for the ranges starting
    // at 0 and 3.
    int start = 0;
    for (const auto& run : runs) {
        p->setPen(qt::toQColor(run.style.foregroundColor.value_or(Color::black())));
        for (const QGlyphRun& glyphs : line->glyphRuns(start, int(run.length))) p->drawGlyphRun(origin, glyphs);
        start += int(run.length);
    }
    return true;
}

}  // namespace

// An image without pixels leaves the painter null: the context still becomes current, but its
// shape and text calls do nothing. A valid image must outlive the context, whose painter writes
// straight into its pixels.
GraphicsContext::GraphicsContext(Image& image, bool flipped) : impl_(std::make_unique<Impl>()) {
    impl_->flipped = flipped;
    impl_->height = image.size().height;
    impl_->scale = image.scale();
    if (image.isValid()) {
        impl_->ownedPainter = std::make_unique<QPainter>(&image.impl().image);
        impl_->painter = impl_->ownedPainter.get();
        impl_->painter->setRenderHint(QPainter::Antialiasing, true);
        // From here on coordinates are in the image's logical units, not pixels.
        impl_->painter->scale(image.scale(), image.scale());
        // Puts the origin at the bottom left with y running up: at a height of 100, y = 0 lands on
        // 100 from the top and y = 100 on 0. The move must come before the mirroring.
        if (!flipped) {
            impl_->painter->translate(0, impl_->height);
            impl_->painter->scale(1, -1);
        }
    }
    previous_ = gCurrent;
    gCurrent = this;
}

GraphicsContext::GraphicsContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    previous_ = gCurrent;
    gCurrent = this;
}

// Contexts must end in the reverse order of their creation and on the thread that made them;
// otherwise gCurrent would not return to the enclosing context.
GraphicsContext::~GraphicsContext() { gCurrent = previous_; }

GraphicsContext* GraphicsContext::current() { return gCurrent; }

bool GraphicsContext::isFlipped() const { return impl_->flipped; }
double GraphicsContext::height() const { return impl_->height; }

// A view's painter may be redirected (a snapshot at another density): its
// transform to device pixels says the density, not the widget's own ratio.
double GraphicsContext::pixelScale() const {
    if (impl_->scale > 0) return impl_->scale;
    if (!impl_->painter) return 1.0;
    const QTransform toDevice = impl_->painter->deviceTransform();
    // The length of the mapped x unit vector, so rotation does not disturb it: a density of 2
    // turned by 90 degrees has m11 = 0 and m12 = ±2, which still gives 2.
    const double scale = std::hypot(toDevice.m11(), toDevice.m12());
    return scale > 0 ? scale : 1.0;
}

// Declares p and leaves the calling function when there is no painter, so it fits only functions
// that return void.
#define PAINTER                          \
    QPainter* p = impl_->painter;        \
    if (!p) return;

void GraphicsContext::saveState() { PAINTER p->save(); }
void GraphicsContext::restoreState() { PAINTER p->restore(); }
void GraphicsContext::translate(double dx, double dy) { PAINTER p->translate(dx, dy); }
// Intersecting means the clip can only shrink until restoreState() brings back an earlier one.
void GraphicsContext::clipToRect(const Rect& rect) { PAINTER p->setClipRect(toQ(rect), Qt::IntersectClip); }
// Replaces the opacity instead of multiplying it: 0.5 set twice stays 0.5.
void GraphicsContext::setAlpha(double alpha) { PAINTER p->setOpacity(alpha); }
// Copy overwrites the destination, alpha included, and Clear empties it; any other op blends as
// SourceOver. The mode stays in force until it is set again or restoreState() is called.
void GraphicsContext::setCompositeOp(CompositeOp op) {
    PAINTER p->setCompositionMode(op == CompositeOp::Copy    ? QPainter::CompositionMode_Source
                                  : op == CompositeOp::Clear ? QPainter::CompositionMode_Clear
                                                             : QPainter::CompositionMode_SourceOver);
}

namespace {

// A rectangle kept upright whose edges land on device pixels covers each
// pixel wholly or not at all, so antialiasing changes none of its pixels;
// filled without it, the raster engine copies whole spans where its
// rasterizer would walk every row's coverage.
bool landsOnWholePixels(const QPainter& painter, const QRectF& rect) {
    const QTransform& transform = painter.deviceTransform();
    // Moves, scaling and mirroring pass; a rotation is refused, even one by 90 degrees.
    if (transform.type() > QTransform::TxScale) return false;
    const QRectF mapped = transform.mapRect(rect);
    constexpr double kTolerance = 1e-6;
    // At a scale of 1.5, edges at 2 and 4 map to 3 and 6 and pass, while an edge at 1 maps to 1.5
    // and fails. The tolerance absorbs floating-point rounding.
    for (double edge : {mapped.left(), mapped.top(), mapped.right(), mapped.bottom()})
        if (std::abs(edge - std::round(edge)) > kTolerance) return false;
    return true;
}

}  // namespace

void GraphicsContext::fillRect(const Rect& rect, Color color) {
    PAINTER
    const QRectF area = toQ(rect);
    if (p->testRenderHint(QPainter::Antialiasing) && landsOnWholePixels(*p, area)) {
        p->setRenderHint(QPainter::Antialiasing, false);
        p->fillRect(area, qt::toQColor(color));
        // The hint was on when tested above, so switching it back on restores the painter without
        // a save and restore.
        p->setRenderHint(QPainter::Antialiasing, true);
        return;
    }
    p->fillRect(area, qt::toQColor(color));
}

void GraphicsContext::strokeRect(const Rect& rect, Color color, double width) {
    PAINTER p->save();
    p->setPen(QPen(qt::toQColor(color), width));
    p->setBrush(Qt::NoBrush);
    // The pen is centred on the outline, so the inset of half its width keeps the stroke inside
    // rect: a width of 2 on 0 to 10 covers 0 to 2 and 8 to 10.
    p->drawRect(toQ(rect.insetBy(width / 2, width / 2)));
    p->restore();
}

void GraphicsContext::fillRoundedRect(const Rect& rect, double radius, Color color) {
    PAINTER p->save();
    // Without this the painter's current pen would also draw an outline.
    p->setPen(Qt::NoPen);
    p->setBrush(qt::toQColor(color));
    p->drawRoundedRect(toQ(rect), radius, radius);
    p->restore();
}

void GraphicsContext::strokeRoundedRect(const Rect& rect, double radius, Color color, double width) {
    PAINTER p->save();
    p->setPen(QPen(qt::toQColor(color), width));
    p->setBrush(Qt::NoBrush);
    // The radius belongs to the middle of the stroke, so the outer corner is rounder by half the
    // width: radius 5 and width 2 give 6 outside.
    p->drawRoundedRect(toQ(rect.insetBy(width / 2, width / 2)), radius, radius);
    p->restore();
}

void GraphicsContext::fillEllipse(const Rect& rect, Color color) {
    PAINTER p->save();
    p->setPen(Qt::NoPen);
    p->setBrush(qt::toQColor(color));
    p->drawEllipse(toQ(rect));
    p->restore();
}

void GraphicsContext::fillPath(const BezierPath& path, Color color) {
    PAINTER p->fillPath(qt::toQPainterPath(path), qt::toQColor(color));
}

void GraphicsContext::strokePath(const BezierPath& path, Color color) {
    // Centred on the path, with half the line width on either side; unlike strokeRect(), nothing
    // is inset.
    PAINTER p->strokePath(qt::toQPainterPath(path), QPen(qt::toQColor(color), path.lineWidth()));
}

void GraphicsContext::strokeLine(Point from, Point to, Color color, double width) {
    PAINTER p->save();
    // Flat caps end the line exactly at its two points; QPen's default square cap would add half
    // the width at each end.
    p->setPen(QPen(qt::toQColor(color), width, Qt::SolidLine, Qt::FlatCap));
    p->drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
    p->restore();
}

void GraphicsContext::fillRadialGradient(const Rect& rect, Color inner, Color outer) {
    PAINTER QPointF centre(rect.midX(), rect.midY());
    // Half the diagonal, so the outer colour is reached just at the corners: a 60 by 80 rectangle
    // gives 50.
    double radius = std::hypot(rect.width(), rect.height()) / 2;
    QRadialGradient g(centre, radius);
    g.setColorAt(0, qt::toQColor(inner));
    g.setColorAt(1, qt::toQColor(outer));
    p->fillRect(toQ(rect), g);
}

void GraphicsContext::fillLinearGradient(const Rect& rect, Color start, Color end, double angleDegrees) {
    PAINTER double a = angleDegrees * M_PI / 180;
    // The gradient line is as long as the longer side, whatever the angle. In a 100 by 40
    // rectangle, 0 degrees uses the full range of colours, while 90 degrees shows only the part
    // from 0.3 to 0.7.
    double half = std::max(rect.width(), rect.height()) / 2;
    QPointF c(rect.midX(), rect.midY());
    QLinearGradient g(c - QPointF(std::cos(a) * half, std::sin(a) * half), c + QPointF(std::cos(a) * half, std::sin(a) * half));
    g.setColorAt(0, qt::toQColor(start));
    g.setColorAt(1, qt::toQColor(end));
    p->fillRect(toQ(rect), g);
}

void GraphicsContext::drawImage(Image& image, const Rect& dest) { image.drawInRect(*this, dest); }

// An empty source stands for the whole image, and fraction multiplies the opacity already set on
// the painter.
void GraphicsContext::drawImage(Image& image, const Rect& dest, const Rect& source, CompositeOp op, double fraction) {
    image.drawInRect(*this, dest, source, op, fraction);
}

void GraphicsContext::drawText(const std::string& utf8, const Rect& rect, const TextAttributes& attributes) {
    // The initializer is positional, so its order must follow the fields of TextStyle.
    AttributedString text(utf8, TextStyle{attributes.font, attributes.color, {}, {}, {}, int(attributes.alignment)});
    drawAttributedString(text, rect);
}

void GraphicsContext::drawAttributedString(const AttributedString& text, const Rect& rect) {
    PAINTER p->save();
    // Text is laid out from the top-left of its rectangle, upright.
    if (!impl_->flipped) {
        // With y running up, maxY is the top edge. After the mirroring, both branches leave the
        // origin at the top left with y running down, which all the code below relies on.
        p->translate(rect.minX(), rect.maxY());
        p->scale(1, -1);
    } else {
        p->translate(rect.minX(), rect.minY());
    }
    // Both helpers decline before they touch the painter, so the next attempt starts from an
    // unchanged state.
    if (drawShapedLine(p, text, rect.width()) || drawShapedRuns(p, text, rect.width())) {
        p->restore();
        return;
    }
    // Each run is measured once; its width places the line and the next run.
    // The line width adds up exactly as AttributedString::size() does. A
    // left-aligned line needs no width for its last run.
    const auto& runs = text.runs();
    const bool leftAligned =
        runs.empty() || (runs.front().style.alignment.value_or(0) != int(TextAlignment::Center) &&
                         runs.front().style.alignment.value_or(0) != int(TextAlignment::Right));
    std::vector<QFont> fonts;
    std::vector<double> advances;
    fonts.reserve(runs.size());
    advances.reserve(runs.size());
    double lineWidth = 0, ascent = 0;
    int64_t index = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& run = runs[i];
        const Font font = run.style.font.value_or(Font::systemFont(12));
        fonts.push_back(qt::toQFont(font));
        // The largest ascent of all runs becomes the one baseline they share.
        ascent = std::max(ascent, qt::ascentOf(font));
        if (run.style.attachment && run.style.attachment->image()) {
            const Size s = run.style.attachment->image()->size();
            // An attachment stands on the baseline: a tall one lowers the line.
            ascent = std::max(ascent, s.height);
            lineWidth += s.width * double(run.length);
            advances.push_back(s.width);
        } else if (leftAligned && i + 1 == runs.size()) {
            // Holds the place so that advances keeps one entry per run. Nothing follows this run,
            // so its width is never needed.
            advances.push_back(0);
        } else {
            std::u16string piece = text.text().substr(size_t(index), size_t(run.length));
            advances.push_back(
                QFontMetricsF(fonts.back()).horizontalAdvance(QString::fromUtf16(piece.data(), qsizetype(piece.size()))));
            lineWidth += advances.back();
        }
        index += run.length;
    }
    double x = 0;
    if (!runs.empty()) {
        // A left-aligned line keeps x = 0; its lineWidth may lack the last run and must not be
        // used for placing.
        int align = runs.front().style.alignment.value_or(0);
        if (align == int(TextAlignment::Center)) x = (rect.width() - lineWidth) / 2;
        else if (align == int(TextAlignment::Right)) x = rect.width() - lineWidth;
    }
    index = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& run = runs[i];
        std::u16string piece = text.text().substr(size_t(index), size_t(run.length));
        index += run.length;
        if (run.style.attachment && run.style.attachment->image()) {
            Image& img = *run.style.attachment->image();
            Size s = img.size();
            // Back in the context's own orientation for the image.
            p->save();
            // Moves to the baseline and turns y upwards, so the image stands on the baseline and
            // rises from it.
            p->translate(x, ascent);
            p->scale(1, -1);
            bool wasFlipped = impl_->flipped;
            // drawBitmap() chooses its orientation by this flag, which has to match the painter's
            // local y-up state. Left at true, it would draw the image upside down.
            impl_->flipped = false;
            img.drawBitmap(*this, Rect(0, 0, s.width, s.height), Rect(), CompositeOp::SourceOver, 1.0);
            impl_->flipped = wasFlipped;
            p->restore();
            x += s.width;
            continue;
        }
        QString q = QString::fromUtf16(piece.data(), qsizetype(piece.size()));
        p->setFont(fonts[i]);
        p->setPen(qt::toQColor(run.style.foregroundColor.value_or(Color::black())));
        // The point is the left end of the baseline. Text is neither wrapped nor clipped, so a
        // long line runs on past rect.
        p->drawText(QPointF(x, ascent), q);
        x += advances[i];
    }
    p->restore();
}

QPainterPath qt::toQPainterPath(const BezierPath& path) {
    // No fill rule is set, so QPainterPath's default odd-even rule decides which overlapping areas
    // are filled.
    QPainterPath q;
    for (const auto& e : path.elements()) {
        switch (e.type) {
            case BezierPath::ElementType::MoveTo: q.moveTo(e.points[0].x, e.points[0].y); break;
            case BezierPath::ElementType::LineTo: q.lineTo(e.points[0].x, e.points[0].y); break;
            case BezierPath::ElementType::CurveTo:
                // Two control points come first, then the end point, the order cubicTo() expects.
                q.cubicTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
                break;
            case BezierPath::ElementType::Close: q.closeSubpath(); break;
        }
    }
    return q;
}

#undef PAINTER

}  // namespace plat
