#pragma once
// The conference detail screen the right pane shows for a conference
// conversation: the members under a header, the owner's actions on single
// members (switch the video to them, mute, remove, invite again), and the
// screen's own conference call with the conference-wide switches (mute all,
// deafen all, lock), the start of the video conference and the deletion.
//
// The owner is the user whose id is the record's owner id. Owner-only
// actions do nothing for other users; the conference-wide switches change
// the buttons at once and are not rolled back when the service refuses.
// Main thread only; REST replies arrive there.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "conference/detail/ConferenceBottomItem.h"
#include "conference/detail/ConferenceButtonsView.h"
#include "conference/detail/ConferenceHeaderItem.h"
#include "conference/detail/ConferenceMainUIHeaderView.h"
#include "conference/detail/ConferenceParticipantItem.h"
#include "conference/links/ConferenceHostScreen.h"
#include "conference/links/ConferenceLinks.h"
#include "conference/lumConference.h"
#include "platform/ui/Timer.h"
#include "uikit/lists/OVTableView.h"
#include "uikit/screens/OVViewController.h"

namespace lumoro {

class TL_conversation;
class OVModalWindow;
class VideoConferenceViewController;

class ConferenceMainUIViewController : public OVViewController,
                                       public OVTableViewDelegate,
                                       public ConferenceButtonsViewDelegate {
public:
    static constexpr double kBottomHeight = 40;
    static constexpr double kPopoverRetrySeconds = 1.0;

    ConferenceMainUIViewController(plat::Rect frame, ConferenceLinks links);
    ~ConferenceMainUIViewController() override;

    void loadView() override;
    void viewDidAppear(bool animated) override;

    // The hosting conversation screen, told each conference this screen shows.
    void setMMessageViewController(const std::weak_ptr<ConferenceHostScreen>& host) { host_ = host; }

    // Shows a conversation's conference: an "ad hoc" one from the local
    // record with its call started at once, any other after a reload.
    void setDialog(const std::shared_ptr<TL_conversation>& dialog);
    void reloadParticipants();
    void startConference(const lumConferencePtr& conference);
    void navigationGoBack();
    void save();

    // Member actions (owner only).
    void switchParticipantByItem(const std::shared_ptr<ConferenceParticipantItem>& item);
    void muteParticipantByItem(const std::shared_ptr<ConferenceParticipantItem>& item);
    void kickParticipantByItem(const std::shared_ptr<ConferenceParticipantItem>& item);
    void inviteParticipantByItem(const std::shared_ptr<ConferenceParticipantItem>& item);

    // Call and conference control.
    void doConfStartOrStop() override;
    void doVideoConfStartOrStop() override;
    void muteConference() override;
    void turnSpeakerConference() override;
    void lockConference() override;
    void deleteConference() override;
    void RefreshConferenceInfo();
    void joinAudioConference();
    void inviteMemberToConference();
    void inviteNativeMember(const lumConferenceMember& member);
    void leaveAudioSession();
    void stopConfAndUpdateButtons();
    void restoreConferenceDefaultState();
    void notifyJoinConference();
    void notifyLeaveConference();
    void notifyDeleteConference();
    void sendMessageToConference(const std::string& text);
    void isMutedConference(bool muted);
    void isDeletedConference();

    // List answers.
    double rowHeight(uint64_t row, const OVRowItemPtr& item) override;
    bool isGroupRow(uint64_t, const OVRowItemPtr&) override { return false; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t row, const OVRowItemPtr& item) override;
    bool isSelectable(int64_t row, const OVRowItemPtr& item) override;
    bool selectionWillChange(int64_t row, const OVRowItemPtr& item) override { return isSelectable(row, item); }
    void selectionDidChange(int64_t, const OVRowItemPtr&) override {}

    // State.
    const std::shared_ptr<TL_conversation>& dialog() const { return dialog_; }
    const lumConferencePtr& mConference() const { return conference_; }
    const std::shared_ptr<OVTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ConferenceMainUIHeaderView>& headerView() const { return headerView_; }
    const std::shared_ptr<ConferenceHeaderItem>& headerItem() const { return headerItem_; }
    const std::shared_ptr<ConferenceBottomItem>& bottomItem() const { return bottomItem_; }
    const ConferenceLinks& links() const { return links_; }
    // The video-conference screen last opened, while its window is shown.
    std::shared_ptr<VideoConferenceViewController> videoConference() const;

    bool notNeedToUpdate = false;
    bool mIsAudioStarted = false;
    bool mIsJoiningAudio = false;
    bool mIsMuted = false;
    bool mIsHold = false;
    bool mIsInPrivateChat = false;
    bool mIsChatScreen = false;
    bool mIsMuteConf = false;
    bool mIsDeafConf = false;
    bool mIsLockCOnf = false;
    bool mIsHost = false;
    bool mIsCreateConf = false;
    int32_t type = 0;
    int32_t mCallId = -1;
    // The owner's start is under way (room, record, dial-outs); a second start is ignored meanwhile.
    bool mIsStarting = false;
    // The screen's call was answered (the room took it): the header shows its time.
    bool callAnswered() const { return callAnsweredAt_.has_value(); }

private:
    // The header's call line: calling, or the time in the call, or nothing
    // without a call; refreshed every second while the call is up.
    void showCallState();
    void conferenceCallAnswered(int32_t callId, const std::string& number);
    void stopCallClock();
    void rebuildList();
    void confStatusNotification(const lumConferencePtr& conference);
    void confDeleteNotification(const lumConferencePtr& conference);
    void showStartImages(bool on);
    // The screen's call ended at the far end or was refused: no call to end
    // later; a call that was never answered is told to the user.
    void conferenceCallEnded(int32_t callId, const std::string& number, const std::string& statusCode,
                             const std::string& statusText, bool answered);
    void webDeleteArrived(const plat::Value& reply, bool failed);
    std::shared_ptr<ConferenceMainUIViewController> self();
    bool sameConference(const lumConferencePtr& conference) const;
    std::string ownerId() const;

    ConferenceLinks links_;
    std::weak_ptr<ConferenceHostScreen> host_;
    std::shared_ptr<TL_conversation> dialog_;
    lumConferencePtr conference_;
    std::shared_ptr<OVTableView> tableView_;
    std::shared_ptr<ConferenceMainUIHeaderView> headerView_;
    std::shared_ptr<ConferenceHeaderItem> headerItem_;
    std::shared_ptr<ConferenceBottomItem> bottomItem_;
    std::shared_ptr<OVModalWindow> videoWindow_;
    std::shared_ptr<int> observerToken_ = std::make_shared<int>(0);
    std::optional<std::chrono::steady_clock::time_point> callAnsweredAt_;
    std::shared_ptr<plat::Timer> callClock_;
};

}  // namespace lumoro
