#pragma once
// The kit's drawn push button: a background image and a centred title, each
// chosen per state (0 normal, 1 hover, 2 pressed, 3 pressed while hovered,
// 4 disabled, title colour only), with its own hover and press tracking. The
// action goes out when the mouse button goes down.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/TrackingArea.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class OVButton : public OVView {
public:
    using Action = std::function<void()>;
    // Entered and exited, mouse moved, active in the key window.
    static constexpr unsigned kTrackingOptions = 35;

    explicit OVButton(plat::Rect frame = {});

    // Codes 0..3 store a background; any other stores nothing. Redraws either way.
    void setImage(plat::ImagePtr image, int state);
    // Codes 0..4 store a title colour; any other stores nothing. No redraw.
    void setTextColor(std::optional<plat::Color> color, int state);
    // The button keeps the target alive; the action runs on it at a click.
    void setTarget(std::shared_ptr<void> target, Action selector);
    void setTextOffset(plat::Size offset);
    void setDisabled(bool disabled);
    // Presses the button whatever the argument; only mouse-up releases it.
    void setPressed(bool pressed);
    void setAcceptCursor(bool accept) { acceptCursor_ = accept; }

    plat::Size sizeOfText() const;
    plat::TextAttributes getAttributes() const;

    // Re-chooses the state's image and colour, then asks for the redraw.
    void setNeedsDisplay(bool flag) override;
    void drawRect(const plat::Rect& dirty) override;

    void mouseEntered(const plat::Event& e) override;
    void mouseExited(const plat::Event& e) override;
    void mouseDown(const plat::Event& e) override;
    void mouseUp(const plat::Event& e) override;
    void updateTrackingAreas() override;
    void cursorUpdate(const plat::Event* e) override;

    // Plain stores, no redraw.
    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text) { text_ = std::move(text); }
    const std::optional<plat::Font>& textFont() const { return textFont_; }
    void setTextFont(std::optional<plat::Font> font) { textFont_ = std::move(font); }
    bool isHover() const { return isHover_; }
    void setIsHover(bool hover) { isHover_ = hover; }
    bool isPressed() const { return isPressed_; }
    bool disabled() const { return disabled_; }
    bool acceptCursor() const { return acceptCursor_; }
    const plat::ImagePtr& bgImage() const { return bgImage_; }
    void setBgImage(plat::ImagePtr image) { bgImage_ = std::move(image); }
    const std::optional<plat::Color>& bgColor() const { return bgColor_; }
    void setBgColor(std::optional<plat::Color> color) { bgColor_ = color; }
    plat::Size textOffset() const { return textOffset_; }
    const plat::TrackingAreaPtr& trackingArea() const { return trackingArea_; }
    const Action& selector() const { return selector_; }
    const std::shared_ptr<void>& target() const { return target_; }

    plat::ImagePtr normalBackground, hoverBackground, pressedBackground, pressedHoverBackground;
    std::optional<plat::Color> normalTextColor, hoverTextColor, pressedTextColor, pressedHoverTextColor,
        disabledTextColor;

private:
    void chooseStateLook();
    void invalidateCursor();

    bool disabled_ = false;
    bool acceptCursor_ = true;
    bool isHover_ = false;
    bool isPressed_ = false;
    std::optional<std::string> text_;
    std::optional<plat::Font> textFont_;
    plat::ImagePtr bgImage_;
    std::optional<plat::Color> bgColor_;
    plat::TrackingAreaPtr trackingArea_;
    std::shared_ptr<void> target_;
    Action selector_;
    plat::Size textOffset_;
};

}  // namespace lumoro
