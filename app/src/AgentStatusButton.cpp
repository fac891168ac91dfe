/*
 * A button that draws its own title, with a text and a colour for each state. drawRect() asks
 * currentState() which state applies and looks both up; the setters store a value and request a
 * redraw.
 */
#include "app/AgentStatusButton.h"

#include <cmath>

#include "platform/ui/Event.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

// A state without a title of its own borrows the Normal one, so setting Normal alone is enough;
// with neither, the title is empty.
std::string AgentStatusButton::titleForState(int state) const {
    if (auto it = titles_.find(state); it != titles_.end()) return it->second;
    if (auto it = titles_.find(Normal); it != titles_.end()) return it->second;
    return {};
}

void AgentStatusButton::setTitleForState(const std::string& title, int state) {
    titles_[state] = title;
    setNeedsDisplay(true);
}

plat::Color AgentStatusButton::titleColorForState(int state) const {
    if (auto it = colors_.find(state); it != colors_.end()) return it->second;
    if (auto it = colors_.find(Normal); it != colors_.end()) return it->second;
    return plat::Color::black();
}

void AgentStatusButton::setTitleColorForState(plat::Color color, int state) {
    colors_[state] = color;
    setNeedsDisplay(true);
}

// Highlighted is tested first, so a button that is both pressed and hovered draws as Highlighted.
int AgentStatusButton::currentState() const {
    if (isHighlighted()) return Highlighted;
    if (isHovered()) return Hovered;
    return Normal;
}

void AgentStatusButton::drawRect(const plat::Rect&) {
    auto* context = plat::GraphicsContext::current();
    if (!context) return;
    const int state = currentState();
    plat::TextAttributes attributes;
    attributes.font = plat::Font::named("HelveticaNeue", 13);
    attributes.color = titleColorForState(state);
    attributes.alignment = plat::TextAlignment::Center;
    const double lineHeight = 16;
    // Rounding puts the line on a whole coordinate: a height of 29 gives (29 - 16) / 2 = 6.5,
    // drawn at 7.
    const plat::Rect line{0, std::round((bounds().height() - lineHeight) / 2), bounds().width(), lineHeight};
    context->drawText(titleForState(state), line, attributes);
}

void AgentStatusButton::keyDown(const plat::Event& e) {
    // Return and Space send the same event as a mouse click, so the button's actions need no
    // separate keyboard handling.
    if (e.keyCode != plat::KeyCode::Return && e.keyCode != plat::KeyCode::Space) return OVLayerControl::keyDown(e);
    sendActionsForControlEvents(OVControlEvent::LeftMouseUpInside);
}

}  // namespace lumoro
