/*
 * Draws a text field with a background image or colour, a focus ring, a placeholder and a
 * horizontal text inset. While the field has an editor, the drawing covers only the surroundings
 * and the editor shows the text. placeEditor therefore has to keep the editor where the drawing
 * would put the text, and it runs again when the focus, the frame or the inset changes. The state
 * is not stored but worked out from the enabled flag and the editor each time it is asked for.
 */
#include "uikit/text/BTRTextField.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/FieldEditor.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

namespace {
const plat::Color kFocusRingColor = plat::Color::rgb255(59, 153, 252, 0.8);
}

BTRTextField::BTRTextField(plat::Rect frame) : plat::TextField(frame) { setWantsLayer(true); }

void BTRTextField::setPlaceholderTitle(std::string title) {
    placeholderTitle_ = std::move(title);
    setNeedsDisplay(true);
}

void BTRTextField::setPlaceholderFont(const plat::Font& font) {
    placeholderFont_ = font;
    setNeedsDisplay(true);
}

void BTRTextField::setPlaceholderTextColor(const plat::Color& color) {
    placeholderTextColor_ = color;
    setNeedsDisplay(true);
}

std::optional<plat::AttributedString> BTRTextField::placeholderTitleString() const {
    // No value, rather than an empty string, tells drawRect that there is nothing to draw.
    if (placeholderTitle_.empty()) return std::nullopt;
    plat::TextStyle style;
    style.font = placeholderFont_;
    style.foregroundColor = placeholderTextColor_;
    style.alignment = int(alignment());
    return plat::AttributedString(placeholderTitle_, style);
}

void BTRTextField::setTextInsetX(double inset) {
    // A negative inset counts as 0, so the text area cannot become wider than the field.
    textInsetX_ = std::max(0.0, inset);
    placeEditor();
    setNeedsDisplay(true);
}

void BTRTextField::setDrawsFocusRing(bool flag) {
    drawsFocusRing_ = flag;
    setNeedsDisplay(true);
}

BTRTextField::State BTRTextField::state() const {
    // Disabled comes first: a disabled field does not count as highlighted even if it still has an
    // editor.
    if (!isEnabled()) return State::Disabled;
    return currentEditor() ? State::Highlighted : State::Normal;
}

void BTRTextField::setBackgroundImage(plat::ImagePtr image, State state) {
    if (image) backgroundImages_[state] = std::move(image);
    else backgroundImages_.erase(state);
    setNeedsDisplay(true);
}

plat::ImagePtr BTRTextField::backgroundImageForState(State state) const {
    auto found = backgroundImages_.find(state);
    if (found != backgroundImages_.end()) return found->second;
    found = backgroundImages_.find(State::Normal);
    return found != backgroundImages_.end() ? found->second : nullptr;
}

plat::Rect BTRTextField::textRect() const {
    plat::Rect area = bounds();
    // The inset is taken off both sides: a field 200 wide with an inset of 8 has text from x 8,
    // 184 wide. An inset too large for the field gives width 0, not a negative one.
    double width = std::max(0.0, area.size.width - 2 * textInsetX_);
    return {{area.origin.x + textInsetX_, area.origin.y}, {width, area.size.height}};
}

void BTRTextField::setEnabled(bool enabled) {
    plat::TextField::setEnabled(enabled);
    setNeedsDisplay(true);
}

bool BTRTextField::becomeFirstResponder() {
    bool answer = plat::TextField::becomeFirstResponder();
    // Comes after the base call, since placeEditor does nothing while there is no editor.
    placeEditor();
    setNeedsDisplay(true);
    return answer;
}

bool BTRTextField::resignFirstResponder() {
    bool answer = plat::TextField::resignFirstResponder();
    setNeedsDisplay(true);
    return answer;
}

void BTRTextField::setFrame(const plat::Rect& frame) {
    plat::TextField::setFrame(frame);
    placeEditor();
}

void BTRTextField::placeEditor() {
    plat::FieldEditor* editor = currentEditor();
    plat::View* clip = editorClipView();
    // The inset and the frame can be set while nobody edits the field, and then there is nothing
    // to place.
    if (!editor || !clip) return;
    plat::Rect inset = textRect();
    clip->setFrame(inset);
    // The editor draws from its top edge: give it one line, centred as the
    // text is drawn while the field is not edited.
    const double line = std::min(inset.size.height, std::ceil(font().lineHeight()));
    // The position is relative to the clip view, which already carries the inset, so x is 0. With
    // a height of 30 and a line of 16, y is 7; in a field lower than its line, the line is cut to
    // the field's height and y is 0.
    editor->setFrame({{0, std::round((inset.size.height - line) / 2)}, {inset.size.width, line}});
}

plat::AttributedString BTRTextField::aligned(const plat::AttributedString& text) const {
    plat::AttributedString result;
    int64_t index = 0;
    for (const auto& run : text.runs()) {
        plat::TextStyle style = run.style;
        // A run that sets its own alignment keeps it; the field's alignment only fills in where
        // none is given.
        if (!style.alignment) style.alignment = int(alignment());
        result.appendText(text.text().substr(size_t(index), size_t(run.length)), style);
        index += run.length;
    }
    return result;
}

void BTRTextField::drawRect(const plat::Rect&) {
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    plat::Rect area = bounds();
    if (plat::ImagePtr image = backgroundImageForState(state())) {
        // The image stands in for both the fill and the plain border, which are skipped.
        image->drawInRect(*context, area);
    } else {
        if (drawsBackground() && backgroundColor()) context->fillRect(area, *backgroundColor());
        if (isBordered() || isBezeled()) context->strokeRect(area, plat::Color::white(0.6), 1);
    }
    if (currentEditor()) {
        if (drawsFocusRing_) {
            // A stroke is centred on its path, so moving the path in by half the ring's width
            // keeps the ring inside the bounds.
            double inset = kFocusRingWidth / 2;
            context->strokeRoundedRect(area.insetBy(inset, inset), 3, kFocusRingColor, kFocusRingWidth);
        }
        return;  // the editor draws the text being edited
    }
    std::optional<plat::AttributedString> shown;
    if (!stringValue().empty()) shown = aligned(attributedStringValue());
    else shown = placeholderTitleString();
    if (!shown) return;
    plat::Rect inset = textRect();
    double height = shown->size().height;
    // Centres the text vertically: a height of 30 with text 16 high starts 7 points in. Taller
    // text sticks out equally at both ends.
    context->drawAttributedString(*shown, {{inset.origin.x, inset.origin.y + (inset.size.height - height) / 2},
                                           {inset.size.width, height}});
}

}  // namespace lumoro
