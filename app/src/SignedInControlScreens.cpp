/*
 * Wraps another set of control screens: the request for the main window runs the signedIn
 * callback, which must not be empty, while call windows and alerts go to the delegate unchanged.
 */
#include "app/SignedInControlScreens.h"

namespace lumoro {

SignedInControlScreens::SignedInControlScreens(ControlScreens& delegate, std::function<void()> signedIn)
    : delegate_(delegate), signedIn_(std::move(signedIn)) {}

void SignedInControlScreens::initializeMainWindow() { signedIn_(); }

void SignedInControlScreens::openCallWindow(const CallWindowSetup& setup) { delegate_.openCallWindow(setup); }

void SignedInControlScreens::alertMsgWithTitle(const std::string& title, const std::string& content) {
    delegate_.alertMsgWithTitle(title, content);
}

}  // namespace lumoro
