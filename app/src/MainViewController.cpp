#include "app/MainViewController.h"

#include "app/standins/PlaceholderPanes.h"
#include "platform/ui/Window.h"

namespace lumoro {

void MainViewController::loadView() {
    OVViewController::loadView();
    const plat::Rect bounds = view()->bounds();
    left_ = OVViewController::make<PlaceholderLeftPane>(plat::Rect(0, 0, kLeftPaneWidth, bounds.height()));
    right_ = OVViewController::make<PlaceholderRightPane>(
        plat::Rect(kLeftPaneWidth, 0, bounds.width() - kLeftPaneWidth, bounds.height()));
    left_->view()->setAutoresizingMask(plat::Autoresizing::HeightSizable);
    right_->view()->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
    view()->addSubview(left_->view());
    view()->addSubview(right_->view());
}

RightPane* MainViewController::rightViewController() const {
    if (!isViewLoaded()) return nullptr;
    return right_.get();
}

LeftPane* MainViewController::leftViewController() const {
    if (!isViewLoaded()) return nullptr;
    return left_.get();
}

void MainViewController::updateWindowMinSize() {
    if (!isViewLoaded()) return;
    if (plat::Window* window = view()->window()) window->setMinSize(kMinimumSize);
}

}  // namespace lumoro
