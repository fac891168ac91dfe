#pragma once
// The meeting-key panel: one key field over a row of three buttons. The user
// creates a meeting key for the account (or learns the existing ones),
// starts and stops the meeting of the key in the field, and joins any
// meeting by its key: the panel asks the service where the meeting is held,
// sets the capture size, places a video call there with the key as
// conference number and opens the call window. What it learns stays in the
// user defaults (MeetingDefaults.h). Return in the field joins.
//
// The panel stays alive while a request is outstanding and handles the reply
// even after its popover closed. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "conference/links/ConferenceLinks.h"
#include "platform/core/Value.h"
#include "uikit/controls/OVButton.h"
#include "uikit/text/OVBlueInputTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

class ShowMeetingKeyViewController;

class MeetingKeyView : public OVView {
public:
    static constexpr double kFieldHeight = 35;
    static constexpr double kButtonHeight = 47;

    MeetingKeyView(plat::Rect frame, ConferenceLinks links);
    // Builds the panel and, last, refreshes the meeting status.
    void initialize() override;

    // Outline colours back to normal and the field empty; the defaults keep their values.
    void clear();
    bool becomeFirstResponder() override;
    bool acceptsFirstResponder() const override { return true; }

    void actionCreateMeetingKey();
    void actionJoinMeetingKey();
    void actionStartMeetingKey();
    void actionStopMeetingKey();
    // Shows "Stop Meeting" when the field's key is the account's and its
    // meeting runs; forgets a started meeting that no longer runs.
    void getMeetingStatus();
    void startMeetingKey(const std::string& key);
    void stopMeetingKey(const std::string& key);
    void alertMsgWithTitle(const std::string& title, const std::string& content);

    const std::shared_ptr<OVBlueInputTextField>& meetingKeyField() const { return meetingKeyField_; }
    const std::shared_ptr<OVButton>& createMeetingKeyButton() const { return createButton_; }
    const std::shared_ptr<OVButton>& joinMeetingKeyButton() const { return joinButton_; }
    const std::shared_ptr<OVButton>& startMeetingKeyButton() const { return startMeetingKeyButton_; }
    // Whether the third button now stops the meeting.
    bool startButtonStops() const { return startButtonStops_; }
    void setController(const std::shared_ptr<ShowMeetingKeyViewController>& controller) { controller_ = controller; }
    std::shared_ptr<ShowMeetingKeyViewController> controller() const { return controller_.lock(); }

private:
    std::shared_ptr<OVButton> makeButton(double x, const std::string& titleKey, void (MeetingKeyView::*action)());
    void setStartButtonStops(bool stops);
    void askStatus(const std::string& key, bool forField);
    void showKeyListing(const plat::Value& reply);
    void joinInfoArrived(const plat::Value& reply);
    std::shared_ptr<MeetingKeyView> self();

    ConferenceLinks links_;
    std::shared_ptr<OVBlueInputTextField> meetingKeyField_;
    std::shared_ptr<OVButton> createButton_;
    std::shared_ptr<OVButton> joinButton_;
    std::shared_ptr<OVButton> startMeetingKeyButton_;
    bool startButtonStops_ = false;
    std::weak_ptr<ShowMeetingKeyViewController> controller_;
};

}  // namespace lumoro
