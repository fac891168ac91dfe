#include "uikit/screens/OVProgressModalView.h"

#include "uikit/views/ViewAdditions.h"

namespace lumoro {

void OVProgressModalView::initialize() {
    using namespace plat::Autoresizing;
    setWantsLayer(true);
    // The overlay itself is clear: its fade goes to the square and the
    // spinner, so it repaints them and not the whole content beneath.
    setPassesOpacityToSubviews(true);
    setAutoresizingMask(WidthSizable | HeightSizable);
    constexpr unsigned kKeepPlace = MinXMargin | MaxXMargin | MinYMargin | MaxYMargin;

    progressContainer_ = OVView::make<OVView>(plat::Rect{{0, 0}, {80, 80}});
    progressContainer_->setWantsLayer(true);
    progressContainer_->layer()->setCornerRadius(6);
    progressContainer_->layer()->setBackgroundColor(plat::Color::rgb255(0, 0, 0));
    progressContainer_->layer()->setOpacity(0.8);
    setCenterByView(*progressContainer_, this);
    progressContainer_->setAutoresizingMask(kKeepPlace);
    addSubview(progressContainer_);

    progressIndicator_ = std::make_shared<plat::Spinner>(plat::Rect{{0, 0}, {30, 30}});
    progressIndicator_->setColor(plat::Color::rgb255(255, 255, 255));
    progressIndicator_->setNumberOfLines(10);
    progressIndicator_->setLineLength(8);
    progressIndicator_->setLineWidth(3);
    progressIndicator_->setInnerMargin(5);
    setCenterByView(*progressIndicator_, this);
    progressIndicator_->setAutoresizingMask(kKeepPlace);
    addSubview(progressIndicator_);
    progressIndicator_->startAnimation();
}

}  // namespace lumoro
