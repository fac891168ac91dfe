#pragma once
// The typing line: the view of the typing row at the bottom of the list.
// It follows the typing set of the open conversation (the chat engine's
// typing manager, posted under the dialog's "typing" name) and shows who
// types, in grey, after three dots whose big twins light up one after the
// other every 0.16 s. On the service path it follows no conversation.
//
// Main thread. The pulse runs on a scheduler (the main queue by default;
// tests pass their own clock).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NotificationEvent.h"
#include "schema/Schema.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class MessageTypingView : public OVView {
public:
    static constexpr double kPulseSeconds = 0.16;
    static constexpr double kFadeSeconds = 0.12;
    static constexpr double kBigDotSeconds = 0.14;
    // Runs a task after a delay in seconds.
    using Scheduler = std::function<void(double seconds, std::function<void()> task)>;

    using OVView::OVView;
    ~MessageTypingView() override;
    void initialize() override;

    void setScheduler(Scheduler scheduler) { scheduler_ = std::move(scheduler); }
    void setDialog(std::shared_ptr<TL_conversation> dialog);
    const std::shared_ptr<TL_conversation>& dialog() const { return dialog_; }
    void typingRedrawNotification(const NotificationEvent& event);
    void redrawByArray(const std::vector<int32_t>& userIds);
    // Whether a typing text shows.
    bool isActive() const { return !text_.empty(); }
    const std::string& text() const { return text_; }
    const std::shared_ptr<OVTextField>& textField() const { return textField_; }

    bool isAnimating() const { return animating_; }
    // The column (0 to 2) whose big dot the last pulse lit; -1 before any.
    int32_t litColumn() const { return litColumn_; }
    int32_t pulseStep() const { return pulseStep_; }
    void suspendAnimations();
    void resumeAnimations();
    void drawRect(const plat::Rect& dirty) override;

private:
    void beginTypingAnimation(bool animated);
    void endTypingAnimation(bool animated);
    void startPulse();
    void typingAnimationEvent(uint64_t generation);
    void schedule(double seconds, std::function<void()> task);

    std::shared_ptr<TL_conversation> dialog_;
    std::shared_ptr<OVTextField> textField_;
    std::string text_;
    Scheduler scheduler_;
    bool animating_ = false;
    bool suspended_ = false;
    int32_t pulseStep_ = 0;
    int32_t litColumn_ = -1;
    // A new generation stops the pulse scheduled by the one before.
    uint64_t pulseGeneration_ = 0;
};

}  // namespace lumoro
