#include "uikit/text/OVTokenCell.h"

#include <cmath>

#include "platform/ui/AttributedString.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

using plat::Color;
using plat::Point;
using plat::Rect;
using plat::Size;

namespace {

constexpr double kRoundingSlack = 1;

// Control point distance of a quarter circle drawn with one cubic curve.
constexpr double kQuarterArc = 0.5522847498;

void halfCircle(plat::BezierPath& path, Point centre, double r, bool bulgeLeft) {
    double k = r * kQuarterArc;
    if (bulgeLeft) {
        // From the top of the circle round the left side to its bottom.
        path.curveTo({centre.x - r, centre.y}, {centre.x - k, centre.y - r}, {centre.x - r, centre.y - k});
        path.curveTo({centre.x, centre.y + r}, {centre.x - r, centre.y + k}, {centre.x - k, centre.y + r});
    } else {
        path.curveTo({centre.x + r, centre.y}, {centre.x + k, centre.y + r}, {centre.x + r, centre.y + k});
        path.curveTo({centre.x, centre.y - r}, {centre.x + r, centre.y - k}, {centre.x + k, centre.y - r});
    }
}

}  // namespace

OVTokenCell::OVTokenCell(std::string title) : title_(std::move(title)), font_(plat::Font::named("Helvetica-Light", 12)) {}

Size OVTokenCell::cellSize() const {
    Size title = font_.sizeOfText(title_);
    return cellSizeForTitleSize({title.width, title.height + 4});
}

Size OVTokenCell::cellSizeForTitleSize(Size titleSize) const {
    // The rectangle from the origin made integral: its sizes round up.
    return {std::ceil(titleSize.width + titleSize.height + 10), std::ceil(titleSize.height)};
}

double OVTokenCell::cellBaselineOffset() const { return font_.descender(); }

Rect OVTokenCell::titleRectForBounds(const Rect& bounds) const {
    double h = bounds.height();
    double w = std::max(bounds.width(), h + 10);
    double inset = h / 2 + 5;
    return {bounds.minX() + inset, bounds.minY(), w - 2 * inset, h};
}

plat::BezierPath OVTokenCell::tokenPathForBounds(const Rect& bounds) const {
    double h = bounds.height();
    double w = std::max(bounds.width(), h + 10);
    double inset = h / 2 + 5;
    double left = bounds.minX() + inset, right = bounds.minX() + w - inset;
    double r = h / 2, mid = bounds.minY() + r;
    double top = bounds.minY(), bottom = bounds.minY() + h;
    plat::BezierPath path;
    path.moveTo({left, top});
    halfCircle(path, {left, mid}, r, true);   // ends at the bottom of the left cap
    path.lineTo({right, bottom});
    halfCircle(path, {right, mid}, r, false);  // ends at the top of the right cap
    path.lineTo({left, top});
    path.close();
    path.setLineWidth(2);
    return path;
}

void OVTokenCell::drawWithFrame(plat::GraphicsContext& context, const Rect& frame, plat::RichTextView& view,
                                int64_t characterIndex) {
    mode_ = kModeNormal;
    plat::TextRange selected = view.selectedRange();
    // A caret (an empty selection) never selects a token.
    if (characterIndex >= selected.location && characterIndex - selected.location < selected.length) mode_ = kModeSelected;
    drawTokenWithFrame(context, frame);
}

void OVTokenCell::drawWithFrame(plat::GraphicsContext& context, const Rect& frame) {
    mode_ = kModeNormal;
    drawTokenWithFrame(context, frame);
}

void OVTokenCell::drawTokenWithFrame(plat::GraphicsContext& context, const Rect& frame) {
    context.saveState();
    auto fill = tokenFillColorForDrawingMode(mode_);
    auto stroke = tokenStrokeColorForDrawingMode(mode_);
    if (fill) context.fillPath(tokenPathForBounds(frame), *fill);
    if (stroke) {
        // A two-point stroke clipped to the capsule shows one point inside its edge.
        plat::BezierPath edge = tokenPathForBounds(frame.insetBy(0.5, 0.5));
        edge.setLineWidth(1);
        context.strokePath(edge, *stroke);
    }
    drawTitleWithFrame(context, frame);
    context.restoreState();
}

void OVTokenCell::drawTitleWithFrame(plat::GraphicsContext& context, const Rect& frame) {
    auto colour = tokenTitleColorForDrawingMode(mode_);
    if (!colour) return;
    Rect title = titleRectForBounds(frame);
    // Two points down in the view's flipped coordinates.
    title = title.offsetBy(0, context.isFlipped() ? 2 : -2);
    context.saveState();
    context.clipToRect(Rect(title.minX(), title.minY(), title.width() + kRoundingSlack, title.height()));
    plat::TextStyle style;
    style.font = font_;
    style.foregroundColor = *colour;
    plat::AttributedString text(truncatedTitle(title.width()), style);
    context.drawAttributedString(text, title);
    context.restoreState();
}

std::string OVTokenCell::truncatedTitle(double width) const {
    // Cell sizes are rounded to whole points, which may take up to a point
    // from the title's room; a title that fits before rounding is not cut.
    width += kRoundingSlack;
    if (font_.sizeOfText(title_).width <= width) return title_;
    std::u16string text = plat::AttributedString::fromUtf8(title_);
    const std::string ellipsis = "\u2026";
    while (!text.empty()) {
        text.pop_back();
        if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
        std::string candidate = plat::AttributedString::toUtf8(text) + ellipsis;
        if (font_.sizeOfText(candidate).width <= width) return candidate;
    }
    return ellipsis;
}

std::optional<Color> OVTokenCell::tokenFillColorForDrawingMode(int mode) {
    switch (mode) {
        case kModeNormal: return Color::rgb(0.8706, 0.9059, 0.9725);
        case kModeHighlighted: return Color::rgb(0.733, 0.8078, 0.9451);
        case kModeSelected: return Color::rgb(0.349, 0.5451, 0.9255);
        default: return std::nullopt;
    }
}

std::optional<Color> OVTokenCell::tokenStrokeColorForDrawingMode(int mode) {
    switch (mode) {
        case kModeNormal: return Color::rgb(0.6431, 0.7412, 0.9255);
        case kModeHighlighted: return Color::rgb(0.4275, 0.5843, 0.8784);
        case kModeSelected: return Color::rgb(0.349, 0.5451, 0.9255);
        default: return std::nullopt;
    }
}

std::optional<Color> OVTokenCell::tokenTitleColorForDrawingMode(int mode) {
    switch (mode) {
        case kModeNormal:
        case kModeHighlighted: return Color::black();         // the control text colour
        case kModeSelected: return Color::white(1);           // the alternate selected control text colour
        default: return std::nullopt;
    }
}

}  // namespace lumoro
