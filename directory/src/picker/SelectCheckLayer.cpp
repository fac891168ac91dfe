/*
 * Draws the check mark of a picker row as a layer of its own, with a custom scale property that
 * the row animates for its pulse. Each draw reads the scale currently presented and sizes the
 * picture by it.
 */
#include "directory/picker/SelectCheckLayer.h"

#include "foundation/images/BundleImage.h"
#include "platform/ui/GraphicsContext.h"

namespace lumoro {

std::shared_ptr<SelectCheckLayer> SelectCheckLayer::make() {
    auto layer = std::make_shared<SelectCheckLayer>();
    // Only the row's own animations move or fade it.
    layer->setActions({{"position", false}, {"bounds", false}, {"opacity", false}});
    return layer;
}

plat::Size SelectCheckLayer::pictureSize() {
    const plat::ImagePtr checked = imageNamed("ComposeCheckActive");
    // The fallback keeps the layer's size usable when the picture cannot be loaded.
    return checked ? checked->size() : plat::Size{20, 20};
}

void SelectCheckLayer::setChecked(bool checked) {
    if (checked_ == checked) return;
    checked_ = checked;
    setNeedsDisplay();
}

plat::AnimationValue SelectCheckLayer::customModelValue(const std::string& key) const {
    // The scale is not a built-in layer property, so its resting value has to be supplied here.
    if (key == kScaleKey) return 1.0;
    return std::monostate{};
}

double SelectCheckLayer::presentationScale() const {
    const plat::AnimationValue value = presentationValue(kScaleKey);
    return std::holds_alternative<double>(value) ? std::get<double>(value) : 1.0;
}

void SelectCheckLayer::drawContent(plat::GraphicsContext& context) {
    const plat::ImagePtr picture = imageNamed(checked_ ? "ComposeCheckActive" : "ComposeCheck");
    if (!picture) return;
    const plat::Size size = bounds().size;
    const double scale = presentationScale();
    // Centred by halving what is left over: at scale 0.8 a 20 by 20 layer shows a 16 by 16
    // picture, 2 in from each side.
    const plat::Size shown{size.width * scale, size.height * scale};
    context.drawImage(*picture, {(size.width - shown.width) / 2, (size.height - shown.height) / 2, shown.width,
                                 shown.height});
}

}  // namespace lumoro
