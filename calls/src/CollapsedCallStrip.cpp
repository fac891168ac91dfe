/*
 * Shows one centred line of text that CallWindow lays over its collapsed content, and passes
 * clicks to the handler the window set. The setters store a value and ask for a redraw, which
 * drawRect() then does from the stored state.
 */
#include "calls/CollapsedCallStrip.h"

#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {
namespace {

const plat::Color kStripGrey = plat::Color::rgb255(232, 232, 232);
const plat::Color kEdgeGrey = plat::Color::rgb255(200, 200, 200);
const plat::Color kTextColor = plat::Color::rgb255(51, 51, 51);

}  // namespace

void CollapsedCallStrip::setText(std::string text) {
    // The window's timer sets the text every second, so an unchanged one costs no redraw.
    if (text == text_) return;
    text_ = std::move(text);
    setNeedsDisplay(true);
}

void CollapsedCallStrip::setDrawsLine(bool draws) {
    if (draws == drawsLine_) return;
    drawsLine_ = draws;
    setNeedsDisplay(true);
}

void CollapsedCallStrip::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    // Without the line nothing is painted, neither background nor text, yet mouseDown() still
    // takes clicks.
    if (!context || !drawsLine_) return;
    const plat::Rect area = bounds();
    context->fillRect(area, kStripGrey);
    context->fillRect({area.origin.x, area.origin.y, area.size.width, 1}, kEdgeGrey);
    plat::TextAttributes attributes;
    attributes.font = plat::Font::named("HelveticaNeue", kFontSize);
    attributes.color = kTextColor;
    attributes.alignment = plat::TextAlignment::Center;
    // Centres the line vertically: a strip 30 high with a 16-point line starts it at 7.
    const double line = attributes.font.lineHeight();
    context->drawText(text_, {area.origin.x + 8, area.origin.y + (area.size.height - line) / 2, area.size.width - 16, line},
                      attributes);
}

void CollapsedCallStrip::mouseDown(const plat::Event&) {
    if (clickHandler_) clickHandler_();
}

}  // namespace lumoro
