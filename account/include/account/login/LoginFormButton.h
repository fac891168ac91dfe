#pragma once
// A filled, rounded button of the login forms with a centred title. It acts
// when the mouse button goes down on it, or, while it has the keyboard focus,
// on Space or Return; Tab and Shift-Tab move along the form's key-view loop.
// A disabled button ignores both, draws greyed and cannot take the focus.
// While focused it draws a focus ring.

#include <functional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class KeyViewLoop;

class LoginFormButton : public OVView {
public:
    using Action = std::function<void()>;

    using OVView::OVView;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    void setTitleFont(const plat::Font& font);
    void setTitleColor(const plat::Color& color);
    void setFillColor(const plat::Color& color);
    void setCornerRadius(double radius);
    void setAction(Action action) { action_ = std::move(action); }
    // The loop Tab walks; not owned, the form keeps it.
    void setKeyViewLoop(const KeyViewLoop* loop) { loop_ = loop; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Runs the action as a click would (nothing while disabled or hidden).
    void performClick();

    bool acceptsFirstResponder() const override { return enabled_ && !isHidden(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFocused() const { return focused_; }
    void mouseDown(const plat::Event& e) override;
    void keyDown(const plat::Event& e) override;
    void drawRect(const plat::Rect& dirty) override;

private:
    std::string title_;
    plat::Font font_ = plat::Font::named("HelveticaNeue-Medium", 13);
    plat::Color titleColor_ = plat::Color::white(1);
    plat::Color fillColor_ = plat::Color::rgb255(0, 155, 217);
    double cornerRadius_ = 4;
    Action action_;
    const KeyViewLoop* loop_ = nullptr;
    bool enabled_ = true;
    bool focused_ = false;
};

}  // namespace lumoro
