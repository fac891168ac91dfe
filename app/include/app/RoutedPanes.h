#pragma once
// What the key monitor needs of the main window's panes and of the
// menu-command controller: the right pane's navigation state, its open
// conversation and modal view, going back and forward, the conversation's
// focus and search box, the left pane's focus, back-or-close, and the
// keyboard's stops that Tab goes round.

#include <vector>

#include "app/KeyStop.h"

namespace lumoro {

class RoutedPanes {
public:
    virtual ~RoutedPanes() = default;
    // A transition of the right pane's navigation is running.
    virtual bool isNavigationLocked() const = 0;
    // The conversation screen holds a conversation.
    virtual bool hasOpenDialog() const = 0;
    // The navigation's current screen is the conversation screen.
    virtual bool isConversationInFront() const = 0;
    virtual bool isModalViewActive() const = 0;
    // Hides the modal view, animated.
    virtual void hideModalView() = 0;
    virtual void navigationGoBack() = 0;
    // The current screen's right-button action (forward).
    virtual void rightButtonAction() = 0;
    // Makes the conversation screen the first responder.
    virtual void focusConversation() = 0;
    virtual void showSearchBox() = 0;
    // Makes the left pane the first responder.
    virtual void focusLeftPane() = 0;
    // The menu-command controller's back-or-close, as the "Profile.Back" item sends it.
    virtual void backOrClose() = 0;
    // The main window's keyboard stops in Tab order: the list, then the
    // conversation's (while it is in front). By default none.
    virtual std::vector<KeyStop> keyStops() const { return {}; }
};

}  // namespace lumoro
