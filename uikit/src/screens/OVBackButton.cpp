#include "uikit/screens/OVBackButton.h"

#include "uikit/screens/OVKitShell.h"

namespace lumoro {

void OVBackButton::initialize() {
    OVButton::initialize();
    plat::ImagePtr arrow = kitShell() ? kitShell()->imageNamed("boxBack") : nullptr;
    plat::Size arrowSize = arrow ? arrow->size() : plat::Size{};
    imageView_ = std::make_shared<plat::ImageView>(plat::Rect{{0, 2}, arrowSize});
    imageView_->setImage(arrow);
    addSubview(imageView_);
    // The button holds its target; a weak link avoids holding itself.
    std::weak_ptr<plat::View> weak = weak_from_this();
    setTarget(nullptr, [weak] {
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

void OVBackButton::setStringValue(const std::string& title) {
    setText("  " + title);
    sizeToFit();
}

void OVBackButton::sizeToFit() {
    plat::Size text = sizeOfText();
    setFrameSize({text.width + 10, text.height});
}

void OVBackButton::click() {
    if (OVKitShell* shell = kitShell()) shell->navigationGoBack();
}

}  // namespace lumoro
