#pragma once
// The view package's text field: layer-backed, with a placeholder title of
// its own (font, colour), a horizontal text inset, a focus-ring switch and
// one background image per state. The placeholder shows while the field is
// empty and not being edited; the text and the field editor keep the inset.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/TextField.h"

namespace lumoro {

class BTRTextField : public plat::TextField {
public:
    enum class State { Normal, Highlighted, Disabled };

    explicit BTRTextField(plat::Rect frame = {});

    const std::string& placeholderTitle() const { return placeholderTitle_; }
    void setPlaceholderTitle(std::string title);
    const plat::Font& placeholderFont() const { return placeholderFont_; }
    void setPlaceholderFont(const plat::Font& font);
    const plat::Color& placeholderTextColor() const { return placeholderTextColor_; }
    void setPlaceholderTextColor(const plat::Color& color);
    // The placeholder as drawn, in the field's alignment; none without a title.
    std::optional<plat::AttributedString> placeholderTitleString() const;

    // Space left and right of the text, in points.
    double textInsetX() const { return textInsetX_; }
    void setTextInsetX(double inset);
    bool drawsFocusRing() const { return drawsFocusRing_; }
    void setDrawsFocusRing(bool flag);

    // Highlighted while the field is being edited; disabled wins.
    State state() const;
    void setBackgroundImage(plat::ImagePtr image, State state);
    // The image set for `state`, else the normal one.
    plat::ImagePtr backgroundImageForState(State state) const;

    // Where the text (and the field editor while editing) sits.
    plat::Rect textRect() const;

    void setEnabled(bool enabled) override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void setFrame(const plat::Rect& frame) override;
    void drawRect(const plat::Rect& dirty) override;

    static constexpr double kFocusRingWidth = 2;

private:
    void placeEditor();
    plat::AttributedString aligned(const plat::AttributedString& text) const;

    std::string placeholderTitle_;
    plat::Font placeholderFont_ = plat::Font::systemFont(13);
    plat::Color placeholderTextColor_ = plat::Color::white(0.6);
    double textInsetX_ = kTextInsetX;
    bool drawsFocusRing_ = true;
    std::map<State, plat::ImagePtr> backgroundImages_;
};

}  // namespace lumoro
