#include "chat/ui/messagelist/MessageTypingView.h"

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

void MessageTypingView::setText(std::string text) {
    text_ = std::move(text);
    setNeedsDisplay(true);
}

void MessageTypingView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    auto* context = plat::GraphicsContext::current();
    if (!context || text_.empty()) return;
    plat::TextAttributes attributes;
    attributes.font = plat::Font::named("HelveticaNeue", 11);
    attributes.color = plat::Color::rgb255(150, 150, 150);
    context->drawText(text_, {{80, 2}, {bounds().width() - 100, 14}}, attributes);
}

}  // namespace lumoro
