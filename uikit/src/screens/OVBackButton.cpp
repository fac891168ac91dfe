#include "uikit/screens/OVBackButton.h"

#include <algorithm>
#include <cmath>

#include "uikit/screens/OVKitShell.h"

namespace lumoro {

namespace {
// Between the arrow and the title's first letter.
constexpr double kArrowGap = 3;
}  // namespace

void OVBackButton::initialize() {
    OVButton::initialize();
    plat::ImagePtr arrow = kitShell() ? kitShell()->imageNamed("boxBack") : nullptr;
    plat::Size arrowSize = arrow ? arrow->size() : plat::Size{};
    imageView_ = std::make_shared<plat::ImageView>(plat::Rect{{0, 2}, arrowSize});
    imageView_->setImage(arrow);
    addSubview(imageView_);
    // A button clicks only with a target: a token of its own, not itself
    // (a weak link avoids holding itself).
    std::weak_ptr<plat::View> weak = weak_from_this();
    setTarget(std::make_shared<int>(0), [weak] {
        if (auto self = std::static_pointer_cast<OVBackButton>(weak.lock())) self->click();
    });
    setAutoresizesSubviews(true);
    setTextFont(plat::Font::named("HelveticaNeue", 14));
    setWantsLayer(true);
    setFrameOrigin({0, 1});
    setTextColor(plat::Color::rgb255(29, 128, 204), 0);
    setStringValue(title_);
    setAcceptCursor(false);
}

// The arrow is shown no taller than the title's line.
double OVBackButton::arrowSide(double lineHeight) const {
    const plat::ImagePtr arrow = imageView_ ? imageView_->image() : nullptr;
    return arrow ? std::min(arrow->size().height, lineHeight) : 0;
}

size_t OVBackButton::leadingSpaces() {
    setText(" ");
    const plat::Size space = sizeOfText();
    if (space.width <= 0) return 2;
    return std::max<size_t>(2, static_cast<size_t>(std::ceil((arrowSide(space.height) + kArrowGap) / space.width)));
}

void OVBackButton::setStringValue(const std::string& title) {
    setText(std::string(leadingSpaces(), ' ') + title);
    sizeToFit();
}

void OVBackButton::sizeToFit() {
    plat::Size text = sizeOfText();
    setFrameSize({text.width + 10, text.height});
    if (!imageView_) return;
    const double side = arrowSide(text.height);
    imageView_->setFrame({0, (text.height - side) / 2, side, side});
}

void OVBackButton::click() {
    if (OVKitShell* shell = kitShell()) shell->navigationGoBack();
}

}  // namespace lumoro
