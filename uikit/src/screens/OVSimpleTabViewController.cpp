#include "uikit/screens/OVSimpleTabViewController.h"

#include <algorithm>

#include "uikit/screens/OVKitShell.h"

namespace lumoro {

void OVSimpleTabViewController::loadView() {
    OVViewController::loadView();
    view()->setAutoresizesSubviews(true);
    view()->setAutoresizingMask(plat::Autoresizing::WidthSizable | plat::Autoresizing::HeightSizable);
}

void OVSimpleTabViewController::removeController(const OVViewControllerPtr& controller) {
    controllers_.erase(std::remove(controllers_.begin(), controllers_.end(), controller), controllers_.end());
}

void OVSimpleTabViewController::showControllerByIndex(size_t index) {
    if (index < controllers_.size()) showController(controllers_[index]);
}

void OVSimpleTabViewController::showController(const OVViewControllerPtr& controller) {
    if (!controller || controller == current_) return;
    if (current_) {
        current_->viewWillDisappear(false);
        current_->view()->removeFromSuperview();
        current_->viewDidDisappear(false);
    }
    if (OVKitShell* shell = kitShell()) {
        switch (controller->screenKind()) {
            case OVScreenKind::CallList:
                shell->post("WHATSUP_UPDATE");
                break;
            case OVScreenKind::DialogList:
                shell->post("WHATSUP_UPDATE");
                shell->post("ONUNREADCHANGED");
                break;
            case OVScreenKind::Contacts:
                shell->post("CONTACTS_RELOAD");
                break;
            case OVScreenKind::Other:
                break;
        }
    }
    current_ = controller;
    controller->view()->setFrame(view()->bounds());
    controller->viewWillAppear(false);
    view()->addSubview(controller->view());
    controller->viewDidAppear(false);
}

}  // namespace lumoro
