#pragma once
// A clickable label: a text field that is neither editable nor selectable,
// runs its tap callback when the mouse button goes down, and can show a
// colour of its own while disabled.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TrackingArea.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

class OVTextButton : public OVTextField {
public:
    using TapBlock = std::function<void()>;
    // Entered and exited, active in the active application, in the visible rectangle.
    static constexpr unsigned kTrackingOptions = 577;

    explicit OVTextButton(plat::Rect frame = {});
    static std::shared_ptr<OVTextButton> make(plat::Rect frame = {});

    // The blue buttons of the profile screens and the navigation bars.
    static std::shared_ptr<OVTextButton> standartUserProfileButtonWithTitle(const std::string& title);
    static std::shared_ptr<OVTextButton> standartUserProfileNavigationButtonWithTitle(const std::string& title);
    static std::shared_ptr<OVTextButton> standartMessageNavigationButtonWithTitle(const std::string& title);
    static plat::Color factoryTitleColor() { return plat::Color::rgb255(29, 128, 204); }

    void initialize();
    void updateTrackingAreas() override;
    // Also room for an attributed title's own fonts and pictures (a title
    // may end in an arrow).
    void sizeToFit() override;
    // While enabled the colour is also the one restored on enabling.
    void setTextColor(const plat::Color& color) override;
    void setDisable(bool disable);

    void mouseDown(const plat::Event& e) override;
    void mouseEntered(const plat::Event& e) override;
    void mouseExited(const plat::Event& e) override;
    // Keeps whatever cursor is current.
    void cursorUpdate(const plat::Event* e) override;

    bool disable() const { return disable_; }
    const std::optional<plat::Color>& disableColor() const { return disableColor_; }
    void setDisableColor(std::optional<plat::Color> color) { disableColor_ = color; }
    const TapBlock& tapBlock() const { return tapBlock_; }
    void setTapBlock(TapBlock block) { tapBlock_ = std::move(block); }
    const std::optional<plat::Color>& normalColor() const { return normalColor_; }
    void setNormalColor(std::optional<plat::Color> color) { normalColor_ = color; }
    const plat::TrackingAreaPtr& trackingArea() const { return trackingArea_; }
    void setTrackingArea(plat::TrackingAreaPtr area) { trackingArea_ = std::move(area); }

private:
    static std::shared_ptr<OVTextButton> blueButton(const std::string& title, const plat::Font& font);
    void invalidateCursor();

    bool disable_ = false;
    TapBlock tapBlock_;
    std::optional<plat::Color> disableColor_;
    std::optional<plat::Color> normalColor_;
    plat::TrackingAreaPtr trackingArea_;
};

}  // namespace lumoro
