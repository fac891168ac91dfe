/*
 * Draws one menu item as a text layer and an image layer on a gradient layer, and performs the
 * item when clicked. make() constructs the row and then runs build(), which creates the layers and
 * registers click() for a mouse-up inside. After that, each state change repaints the row through
 * handleStateChange.
 */
#include "uikit/menus/OVMenuItemView.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/Font.h"
#include "uikit/menus/MenuAdditions.h"
#include "uikit/menus/OVMenuController.h"

namespace lumoro {

OVMenuItemView::OVMenuItemView(plat::MenuItemPtr item)
    : OVLayerControl(plat::Rect(0, 0, kWidth, kHeight)), item_(std::move(item)) {}

std::shared_ptr<OVMenuItemView> OVMenuItemView::make(plat::MenuItemPtr item) {
    auto row = OVView::make<OVMenuItemView>(std::move(item));
    row->build();
    return row;
}

void OVMenuItemView::build() {
    gradientLayer_ = plat::GradientLayer::make();
    // Read now, because setLayer below replaces the layer it comes from.
    const double scale = layer() ? layer()->contentsScale() : 1;
    gradientLayer_->setContentsScale(scale);
    setLayer(gradientLayer_);

    textLayer_ = OVTextLayer::make();
    disableActions(*textLayer_);
    textLayer_->setTextFont(plat::Font::named("HelveticaNeue", 14));
    textLayer_->setTextColor(plat::Color::black());
    textLayer_->setString(item_ ? item_->title() : std::string());
    textLayer_->sizeToFit();
    const double textHeight = textLayer_->size().height;
    lumoro::setFrameOrigin(*textLayer_, {kTitleX, plat::roundPoint((kHeight - textHeight) / 2) - 1});
    textLayer_->setContentsScale(scale);
    gradientLayer_->addSublayer(textLayer_);

    imageLayer_ = plat::ContentsLayer::make();
    disableActions(*imageLayer_);
    const plat::Size imageSize = item_ && item_->image() ? item_->image()->size() : plat::Size();
    imageLayer_->setFrame({plat::roundPoint((kIconColumn - imageSize.width) / 2),
                           plat::roundPoint((kHeight - imageSize.height) / 2), imageSize.width, imageSize.height});
    gradientLayer_->addSublayer(imageLayer_);

    // Paints the initial look; the image layer has no contents until this call.
    handleStateChange();
    addTarget(OVControlEvent::LeftMouseUpInside, [](OVLayerControl& sender) {
        static_cast<OVMenuItemView&>(sender).click();
    });
}

void OVMenuItemView::handleStateChange() {
    // The layers exist only after build(), so an earlier state change has nothing to paint.
    if (!gradientLayer_) return;
    plat::Cursor::arrow().set();
    // Only hover alters the look; a highlight or selection change repaints the same colours.
    if (isHovered()) {
        // Two equal stops give a flat fill.
        gradientLayer_->setColors({hoverColor(), hoverColor()});
        textLayer_->setTextColor(plat::Color::white(1));
        imageLayer_->setContents(item_ ? highlightedImage(*item_) : nullptr);
    } else {
        gradientLayer_->setColors({});
        textLayer_->setTextColor(plat::Color::black());
        imageLayer_->setContents(item_ ? item_->image() : nullptr);
    }
}

void OVMenuItemView::click() {
    // Closing the popover may release the row, and the item still needs it as sender.
    auto keep = std::static_pointer_cast<OVMenuItemView>(shared_from_this());
    // Closing comes before perform(), so the action runs with the menu already gone.
    if (controller_) controller_->close();
    setHighlighted(false);
    setSelected(false);
    setHovered(false);
    // The sender is the row, not the item; whether the item is enabled is not asked.
    if (item_ && item_->hasAction()) item_->perform(std::any(keep));
}

}  // namespace lumoro
