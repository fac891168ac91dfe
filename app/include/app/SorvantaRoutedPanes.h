#pragma once
// The routed panes of the running application: the panes reached through
// the application object, and its menu-command controller.

#include <memory>

#include "app/RoutedPanes.h"

namespace lumoro {

class Sorvanta;
class FocusRingView;

class SorvantaRoutedPanes final : public RoutedPanes {
public:
    explicit SorvantaRoutedPanes(Sorvanta& sorvanta) : sorvanta_(sorvanta) {}

    bool isNavigationLocked() const override;
    bool hasOpenDialog() const override;
    bool isConversationInFront() const override;
    bool isModalViewActive() const override;
    void hideModalView() override;
    void navigationGoBack() override;
    void rightButtonAction() override;
    void focusConversation() override;
    void showSearchBox() override;
    void focusLeftPane() override;
    void backOrClose() override;
    std::vector<KeyStop> keyStops() const override;
    // Draws the focus ring around the stop that holds the keyboard, or none.
    void showFocusOf(plat::Responder* focus);

private:
    Sorvanta& sorvanta_;
    std::shared_ptr<FocusRingView> focusRing_;
    // The stop the ring was last put on (compared only, never followed).
    const plat::Responder* ringedStop_ = nullptr;
};

}  // namespace lumoro
