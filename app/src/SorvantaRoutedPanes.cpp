#include "app/SorvantaRoutedPanes.h"

#include "app/Sorvanta.h"
#include "app/RightViewController.h"
#include "platform/core/Log.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "uikit/screens/OVNavigationController.h"

namespace lumoro {

namespace {

// The pane as a screen, when it is one.
template <class Pane>
OVViewController* screenOf(Pane* pane) {
    return dynamic_cast<OVViewController*>(pane);
}

// The navigation of the right pane's screens: the pane's own stack, or the
// pane itself where it is one.
OVNavigationController* rightNavigation() {
    OVViewController* screen = screenOf(Sorvanta::rightViewController());
    if (auto* pane = dynamic_cast<RightViewController*>(screen)) return pane->navigationViewController().get();
    return dynamic_cast<OVNavigationController*>(screen);
}

void focusView(plat::View* view) {
    if (plat::Window* window = view ? view->window() : nullptr) window->makeFirstResponder(view);
}

}  // namespace

bool SorvantaRoutedPanes::isNavigationLocked() const {
    OVNavigationController* navigation = rightNavigation();
    return navigation && navigation->isLocked();
}

bool SorvantaRoutedPanes::hasOpenDialog() const {
    RightPane* pane = Sorvanta::rightViewController();
    return pane && pane->currentConversation().has_value();
}

bool SorvantaRoutedPanes::isConversationInFront() const {
    RightPane* pane = Sorvanta::rightViewController();
    return pane && pane->isActiveDialog();
}

bool SorvantaRoutedPanes::isModalViewActive() const {
    RightPane* pane = Sorvanta::rightViewController();
    return pane && pane->isModalViewActive();
}

void SorvantaRoutedPanes::hideModalView() {
    if (RightPane* pane = Sorvanta::rightViewController()) pane->hideModalView(true, true);
}

void SorvantaRoutedPanes::navigationGoBack() {
    if (RightPane* pane = Sorvanta::rightViewController()) pane->navigationGoBack();
}

void SorvantaRoutedPanes::rightButtonAction() {
    if (OVNavigationController* navigation = rightNavigation()) {
        if (const auto& current = navigation->currentController()) current->rightButtonAction();
        return;
    }
    if (OVViewController* screen = screenOf(Sorvanta::rightViewController())) screen->rightButtonAction();
}

void SorvantaRoutedPanes::focusConversation() {
    OVViewController* screen = screenOf(Sorvanta::rightViewController());
    if (auto* pane = dynamic_cast<RightViewController*>(screen)) {
        const auto& messages = pane->messagesViewController();
        if (messages && messages->isViewLoaded()) {
            focusView(messages->keyView().get());
            return;
        }
    }
    if (screen && screen->isViewLoaded()) focusView(screen->view().get());
}

void SorvantaRoutedPanes::showSearchBox() {
    OVViewController* screen = screenOf(Sorvanta::rightViewController());
    auto* pane = dynamic_cast<RightViewController*>(screen);
    if (!pane || !pane->messagesViewController()) {
        LUM_LOG_INFO("no conversation screen to search in");
        return;
    }
    pane->messagesViewController()->showSearchBox();
}

void ConversationScreen::showSearchBox() { LUM_LOG_INFO("the conversation has no search box yet"); }
std::shared_ptr<plat::View> ConversationScreen::keyView() { return view(); }
void ConversationScreen::setConnectionBannerState(int state) {
    LUM_LOG_INFO("connection banner state %d: the conversation has no banner", state);
}

void SorvantaRoutedPanes::focusLeftPane() {
    OVViewController* screen = screenOf(Sorvanta::leftViewController());
    if (screen && screen->isViewLoaded()) focusView(screen->view().get());
}

void SorvantaRoutedPanes::backOrClose() {
    auto item = plat::MenuItem::make("Profile.Back");
    sorvanta_.firstController().backOrClose(std::any(item));
}

}  // namespace lumoro
