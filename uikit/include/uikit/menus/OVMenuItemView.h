#pragma once
// One row of a kit menu: 200 x 36 points, the item's icon centred in the
// first 46 points and its title at x = 48; flat blue with a white title and
// the highlighted image while the mouse is over it. A click closes the
// popover and then runs the item's action with the row as sender.
#include <memory>

#include "platform/ui/ContentsLayer.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Menu.h"
#include "uikit/animation/OVAnimations.h"
#include "uikit/menus/OVLayerControl.h"

namespace lumoro {

class OVMenuController;

class OVMenuItemView : public OVLayerControl {
public:
    static constexpr double kWidth = 200;
    static constexpr double kHeight = 36;
    static constexpr double kIconColumn = 46;
    static constexpr double kTitleX = 48;
    static plat::Color hoverColor() { return plat::Color::rgb255(80, 133, 189); }

    explicit OVMenuItemView(plat::MenuItemPtr item);
    static std::shared_ptr<OVMenuItemView> make(plat::MenuItemPtr item);

    const plat::MenuItemPtr& item() const { return item_; }
    const std::shared_ptr<OVTextLayer>& textLayer() const { return textLayer_; }
    const std::shared_ptr<plat::ContentsLayer>& imageLayer() const { return imageLayer_; }
    const std::shared_ptr<plat::GradientLayer>& gradientLayer() const { return gradientLayer_; }
    // The controller closed on a click; not owned.
    OVMenuController* controller() const { return controller_; }
    void setController(OVMenuController* controller) { controller_ = controller; }

    void handleStateChange() override;
    void click();

private:
    void build();

    plat::MenuItemPtr item_;
    std::shared_ptr<OVTextLayer> textLayer_;
    std::shared_ptr<plat::ContentsLayer> imageLayer_;
    std::shared_ptr<plat::GradientLayer> gradientLayer_;
    OVMenuController* controller_ = nullptr;
};

}  // namespace lumoro
