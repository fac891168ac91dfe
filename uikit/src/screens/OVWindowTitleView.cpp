/*
 * Paints a window title as grey text with a faint white shadow, level with the strip that the
 * title bar takes up at the top of the view. Setting a title stores it and asks for a redraw; the
 * drawing then works out the strip's height from the window, builds the display string and paints
 * it twice. The text style is one shared object, so a variant has to be made from a copy.
 */
#include "uikit/screens/OVWindowTitleView.h"

#include "platform/ui/AttributedString.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"

namespace lumoro {

namespace {

// Counted in UTF-16 units, the unit of the string it is compared with.
constexpr size_t kPaddedLength = 25;

const plat::TextStyle& titleStyle() {
    // Made on first use and shared by every title view.
    static const plat::TextStyle style = [] {
        plat::TextStyle s;
        s.font = plat::Font::named("Lucida Grande", 13);
        s.foregroundColor = plat::Color::rgb255(125, 125, 125);
        s.alignment = int(plat::TextAlignment::Center);
        return s;
    }();
    return style;
}

std::u16string toUtf16(const std::string& utf8) { return plat::AttributedString(utf8).text(); }

}  // namespace

void OVWindowTitleView::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    setNeedsDisplay(true);
}

std::u16string OVWindowTitleView::displayText(const std::optional<std::string>& title) {
    if (!title || title->empty()) return {};
    // The dash and the space count towards the padded length: a title of 4 letters makes 6 units
    // and gets 19 no-break spaces, one of 23 units or more gets none.
    std::u16string text = u"\u2014 " + toUtf16(*title);
    while (text.size() < kPaddedLength) text.push_back(u'\u00A0');
    return text;
}

void OVWindowTitleView::drawRect(const plat::Rect&) {
    double titleBar = 0;
    if (plat::Window* w = window()) {
        plat::Rect content = w->contentView() ? w->contentView()->bounds() : plat::Rect{};
        // A window frame 422 high around content 400 high gives a bar of 22. Without a window the
        // bar stays 0.
        titleBar = plat::frameRectForContentRect(content, w->styleMask()).height() - content.height();
    }
    plat::Rect b = bounds();
    drawString(title_, plat::Rect(0, b.height() - titleBar, b.width(), titleBar));
}

void OVWindowTitleView::drawString(const std::optional<std::string>& text, const plat::Rect& rect) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    plat::AttributedString line(displayText(text), titleStyle());
    plat::Rect place(150, rect.minY() - 2, rect.width(), rect.height());
    // The white shadow half a point below the text, then the text.
    plat::AttributedString shadow(line.text(), [] {
        plat::TextStyle s = titleStyle();
        s.foregroundColor = plat::Color::white(1, 0.5);
        return s;
    }());
    context->drawAttributedString(shadow, plat::Rect(place.minX(), place.minY() - 0.5, place.width(), place.height()));
    context->drawAttributedString(line, place);
}

}  // namespace lumoro
