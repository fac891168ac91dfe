#include "app/ChatTabView.h"

#include <algorithm>
#include <cmath>

namespace lumoro {

const plat::TextAttributes& attributes() {
    // A function-local static is built once, also against concurrent first calls.
    static const plat::TextAttributes style{plat::Font::named("HelveticaNeue-Bold", 11),
                                            plat::Color::rgb255(250, 250, 250), plat::TextAlignment::Left};
    return style;
}

void ChatTabView::setUnreadCount(const std::string& text) {
    unreadCount_ = text;
    const plat::Size measured = attributes().font.sizeOfText(text);
    undreadSize_ = {std::ceil(measured.width), std::ceil(measured.height)};
    draw();
}

void ChatTabView::draw() {
    setFrameSize({std::max(undreadSize_.width + kTextPadding, kHeight), kHeight});
    setNeedsDisplay(true);
}

void ChatTabView::drawRect(const plat::Rect&) {
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    const double width = bounds().width();
    const double middle = std::round(width / 2);
    // The capsule inset one point from every edge, 20 points high.
    context->fillRoundedRect({1, 1, width - 2, 20}, 10, plat::Color::rgb255(220, 62, 52));
    const double x = std::round(middle - undreadSize_.width / 2);
    context->drawText(unreadCount_, {x, 4, undreadSize_.width + 2, undreadSize_.height}, attributes());
}

}  // namespace lumoro
