// Keyboard use of the call screen: the order Tab walks, the moves of the
// focus, and the screen's own keys (Escape, the keypad's keys).

#include <algorithm>

#include "calls/CallViewController.h"
#include "calls/KeypadNumberField.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Event.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "uikit/controls/OVButton.h"
#include "uikit/controls/OVImageButton.h"

namespace lumoro {

std::vector<plat::View*> CallViewController::keyboardChain() const {
    std::vector<plat::View*> candidates = {micButton_.get(), muteSelf_.get(), holdButton_.get(), layoutButton_.get(),
                                           shareDesktopButton_.get(), onvifButton_.get(), userDetailButton_.get()};
    for (const auto& remote : remoteButtons_) candidates.push_back(remote.get());
    candidates.insert(candidates.end(), {micSettingButton_.get(), exitButton_.get(), micSlider_.get(),
                                         phoneNumber_.get()});
    // The keys in the order of a phone's keypad: 1 to 9, *, 0, #.
    std::vector<OVImageButton*> keys;
    for (const auto& key : keypadKeys_) keys.push_back(key.get());
    std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return a->tag() < b->tag(); });
    candidates.insert(candidates.end(), keys.begin(), keys.end());
    candidates.insert(candidates.end(), {videoButton_.get(), tableView_.get(), onvifTableView_.get(),
                                         stopShareButton_.get(), videoSettingButton_.get()});
    for (const auto& button : onvifBarButtons_) candidates.push_back(button.get());
    std::vector<plat::View*> chain;
    for (plat::View* view : candidates)
        if (view && view->window() && !view->isHiddenOrHasHiddenAncestor() && view->acceptsFirstResponder())
            chain.push_back(view);
    return chain;
}

bool CallViewController::moveKeyboardFocus(bool forward) {
    plat::Window* window = view()->window();
    const std::vector<plat::View*> chain = keyboardChain();
    if (!window || chain.empty()) return false;
    plat::Responder* current = window->firstResponder();
    long at = -1;
    for (size_t i = 0; i < chain.size(); ++i) {
        auto* field = dynamic_cast<plat::TextField*>(chain[i]);
        if (chain[i] == current || (field && current && field->currentEditor() == current)) at = long(i);
    }
    const long count = long(chain.size());
    const long next = at < 0 ? (forward ? 0 : count - 1) : ((at + (forward ? 1 : -1)) % count + count) % count;
    return window->makeFirstResponder(chain[size_t(next)]);
}

void CallViewController::focusNumberFieldNeighbour(bool forward) {
    std::weak_ptr<CallViewController> weak = self();
    // After the field has finished ending its editing.
    plat::dispatchMain([weak, forward] {
        auto me = weak.lock();
        if (!me || !me->phoneNumber_) return;
        plat::Window* window = me->view()->window();
        if (window) window->makeFirstResponder(me->phoneNumber_.get());
        me->moveKeyboardFocus(forward);
    });
}

bool CallViewController::handleScreenKey(const plat::Event& event) {
    if (event.keyCode == plat::KeyCode::Tab && !(event.modifierFlags & plat::ModifierFlag::Command))
        return moveKeyboardFocus(!(event.modifierFlags & plat::ModifierFlag::Shift));
    if (event.keyCode == plat::KeyCode::Escape) {
        if (showKeypadView_) loadKeypadView(nullptr);
        else if (showMicView_) loadMicView();
        else if (mIsShareDesktop_ && !mIsSharing_) loadShareDesktopView();
        else if (mIsOnvifView_) loadOnvifShareView();
        else if (mIsShowAllUser_) loadAllUserDetailView();
        else return false;
        return true;
    }
    if (showKeypadView_ && event.characters.size() == 1) {
        static const std::string kKeys = "123456789*0#";
        const size_t index = kKeys.find(event.characters[0]);
        if (index == std::string::npos) return false;
        for (const auto& key : keypadKeys_) {
            if (key->tag() == kFirstKeyTag + long(index)) {
                key->press();
                return true;
            }
        }
    }
    return false;
}

}  // namespace lumoro
