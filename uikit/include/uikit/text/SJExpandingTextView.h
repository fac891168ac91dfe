#pragma once
// A text view that resizes its enclosing scroll view to the size of its text
// and runs a target's action when an action key (Return by default) is
// released, optionally clearing itself afterwards.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/RichTextView.h"

namespace lumoro {

class SJExpandingTextView;

// The object an action runs on: actions are named, and a name ending in ":"
// takes the view as its one argument (`sender` is null otherwise).
class SJActionTarget {
public:
    virtual ~SJActionTarget() = default;
    virtual void performAction(const std::string& action, SJExpandingTextView* sender) = 0;
    virtual std::string description() const = 0;
};

class SJExpandingTextView : public plat::RichTextView {
public:
    explicit SJExpandingTextView(plat::Rect frame = {}) : plat::RichTextView(frame) {}

    // Replaces any earlier pair; the target is held.
    void setAction(const std::string& action, std::shared_ptr<SJActionTarget> sender);
    const std::string& action() const { return action_; }
    const std::shared_ptr<SJActionTarget>& actionSender() const { return actionSender_; }
    bool clearsTextOnEnter() const { return clearsTextOnEnter_; }
    void setClearsTextOnEnter(bool flag) { clearsTextOnEnter_ = flag; }
    // 0 means Return.
    uint16_t actionKey() const { return actionKey_; }
    void setActionKey(uint16_t key) { actionKey_ = key; }
    int32_t minimumWidth() const { return minimumWidth_; }
    void setMinimumWidth(int32_t width) { minimumWidth_ = width; }
    int32_t heightMargin() const { return heightMargin_; }
    void setHeightMargin(int32_t margin) { heightMargin_ = margin; }

    void keyUp(const plat::Event& e) override;
    // The resize step; it replaces the change report: no delegate hears of edits.
    void didChangeText() override;

private:
    void runAction();

    std::string action_;
    std::shared_ptr<SJActionTarget> actionSender_;
    bool clearsTextOnEnter_ = false;
    uint16_t actionKey_ = 0;
    int32_t minimumWidth_ = 0;
    int32_t heightMargin_ = 0;
};

}  // namespace lumoro
