#include "uikit/screens/OVNavigationBar.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"

namespace lumoro {

using namespace plat::Autoresizing;

void OVNavigationBar::initialize() {
    setAutoresizesSubviews(true);
    setAutoresizingMask(WidthSizable | MinYMargin);
    leftBlock_ = OVView::make<OVView>(plat::Rect{});
    leftBlock_->setAutoresizingMask(MaxXMargin);
    centerBlock_ = OVView::make<OVView>(plat::Rect{});
    centerBlock_->setAutoresizingMask(WidthSizable);
    rightBlock_ = OVView::make<OVView>(plat::Rect{});
    rightBlock_->setAutoresizingMask(MinXMargin);
    addSubview(leftBlock_);
    addSubview(centerBlock_);
    addSubview(rightBlock_);
}

void OVNavigationBar::setLeftView(std::shared_ptr<OVView> view, bool) {
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    plat::Size size = leftView_ ? leftView_->bounds().size : plat::Size{};
    leftBlock_->setFrameSize(size);
    if (leftView_) leftBlock_->addSubview(leftView_);
    leftBlock_->setFrameOrigin({32, (bounds().height() - size.height) / 2});
    buildSizes();
}

void OVNavigationBar::setRightView(std::shared_ptr<OVView> view, bool) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    plat::Size size = rightView_ ? rightView_->bounds().size : plat::Size{};
    if (rightView_) rightBlock_->addSubview(rightView_);
    rightBlock_->setFrameOrigin({bounds().width() - size.width - 30, (bounds().height() - size.height) / 2});
    rightBlock_->setFrameSize(size);
    buildSizes();
}

void OVNavigationBar::setCenterView(std::shared_ptr<OVView> view, bool) {
    if (centerView_) centerView_->removeFromSuperview();
    centerView_ = std::move(view);
    if (centerView_) {
        centerView_->setAutoresizingMask(WidthSizable);
        centerView_->setFrameSize(centerBlock_->bounds().size);
        centerBlock_->addSubview(centerView_);
    }
    centerBlock_->setFrameOrigin({0, 0});
    buildSizes();
}

void OVNavigationBar::buildSizes() {
    float left = leftView_ ? float(leftView_->frame().width()) : 0.0f;
    float right = rightView_ ? float(rightView_->frame().width()) : 0.0f;
    double m = std::max(left, right);
    plat::Size size = bounds().size;
    centerBlock_->setFrameSize({size.width - 60 - 2 * m, size.height});
    centerBlock_->setFrameOrigin({m + 32, 0});
}

void OVNavigationBar::drawRect(const plat::Rect& dirty) {
    plat::GraphicsContext* context = plat::GraphicsContext::current();
    if (!context) return;
    context->fillRect(dirty, plat::Color::rgb255(253, 253, 253));
    context->fillRect({{0, 0}, {bounds().width(), 1}}, plat::Color::rgb255(228, 228, 228));
}

}  // namespace lumoro
