/*
 * Lays out a borderless, single text field that stretches with its row, and draws a thin line
 * along the row's edge.
 */
#include "directory/ui/UserInfoShortTextEditView.h"

#include "platform/ui/GraphicsContext.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

void UserInfoShortTextEditView::initialize() {
    OVView::initialize();
    const plat::Rect box = bounds();
    // Ten less than the row, placed at 8, leaves 2 free on the right: in a row of 300 the field
    // runs from 8 to 298. The flexible width set below keeps those margins.
    textView_ = std::make_shared<OVTextField>(plat::Rect{0, 0, box.width() - 10, 26});
    textView_->setFrameOrigin({8, 8});
    textView_->setBordered(false);
    textView_->setBezeled(false);
    textView_->setDrawsBackground(false);
    textView_->setFont(plat::Font::named("Helvetica", 22));
    textView_->setAutoresizingMask(plat::Autoresizing::WidthSizable);
    addSubview(textView_);
    setAutoresizesSubviews(true);
    setAutoresizingMask(plat::Autoresizing::WidthSizable);
}

void UserInfoShortTextEditView::drawRect(const plat::Rect& dirty) {
    OVView::drawRect(dirty);
    if (auto* context = plat::GraphicsContext::current())
        context->fillRect({0, 0, bounds().width(), 1}, plat::Color::rgb255(0xE6, 0xE6, 0xE6));
}

}  // namespace lumoro
