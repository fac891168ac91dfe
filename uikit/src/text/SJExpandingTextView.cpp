/*
 * Runs a configurable action when a key is released and grows an enclosing view to fit the text.
 * keyUp() triggers the action, may then clear the text, and calls didChangeText() to measure
 * again.
 */
#include "uikit/text/SJExpandingTextView.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/ui/Event.h"

namespace lumoro {

void SJExpandingTextView::setAction(const std::string& action, std::shared_ptr<SJActionTarget> sender) {
    action_ = action;
    actionSender_ = std::move(sender);
}

// Needs a non-null actionSender_, which keyUp() checks first. A trailing colon in the action name
// decides the argument: "send:" passes this view, "send" passes null.
void SJExpandingTextView::runAction() {
    LUM_LOG_RAW(plat::log::Level::Debug, "%s [Line %d] Enter", __func__, __LINE__);
    bool withArgument = !action_.empty() && action_.back() == ':';
    std::string target = actionSender_->description();
    try {
        actionSender_->performAction(action_, withArgument ? this : nullptr);
    } catch (...) {
        // An action that fails must not take the view down with it.
        if (withArgument)
            LUM_LOG_RAW(plat::log::Level::Debug,
                        "%s [Line %d] SJExpandingTextView: Unable to performSelector: withObject:self . Selector '%s'. "
                        "Object: '%s'",
                        __func__, __LINE__, action_.c_str(), target.c_str());
        else
            LUM_LOG_RAW(plat::log::Level::Debug,
                        "%s [Line %d] SJExpandingTextView: Unable to performSelector: . Selector '%s'. Object: '%s'",
                        __func__, __LINE__, action_.c_str(), target.c_str());
    }
}

void SJExpandingTextView::keyUp(const plat::Event& e) {
    // An actionKey_ of 0 means none was chosen, and Return is used.
    bool matches = actionKey_ != 0 ? e.keyCode == actionKey_ : e.keyCode == plat::KeyCode::Return;
    if (matches) {
        // The action comes before the clearing, so its target can still read the text.
        if (actionSender_ && !action_.empty()) runAction();
        if (clearsTextOnEnter_) {
            setString("");
            didChangeText();
        }
    }
    plat::RichTextView::keyUp(e);
}

void SJExpandingTextView::didChangeText() {
    plat::Size used = usedSize();
    double height = used.height + heightMargin_;
    double width = used.width;
    // A minimumWidth_ of 0 turns the first test off. With a minimum of 100, a frame 200 wide and
    // text 120 wide, the first test holds and the holder becomes 120 wide.
    bool resize = (minimumWidth_ != 0 && width >= minimumWidth_) || width >= frame().size.width;
    if (!resize) return;
    // The view resized is the superview's superview, not this one.
    plat::View* holder = superview() ? superview()->superview() : nullptr;
    if (holder) holder->setFrameSize({width, height});
}

}  // namespace lumoro
