#pragma once
// The screen of a running video conference, shown as a modal window by the
// conference detail screen. It places the conference call with video once,
// when it first appears (appearing again places nothing), and hands the
// call's views to the telephony service. It shows the conference's name,
// dial-in number and access codes, the member list (rows that mute, delete,
// invite and show a member's video), the conference-wide controls (mute
// all, deafen all, lock, end and delete: the deletion for the owner only)
// and a top bar with speaker, microphone level, hold, keypad and exit.
// The keypad types, sounds (through the file utilities' host) and sends
// each key as DTMF; the microphone slider (0 to 30) sets the level to a
// tenth of its value. Exit ends the call and dismisses the window 0.7
// seconds later; the call's end from the far side dismisses it at once.
// While shown the window is application-modal. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "conference/links/ConferenceLinks.h"
#include "conference/lumConference.h"
#include "conference/video/VideoConferenceCell.h"
#include "foundation/NotificationEvent.h"
#include "platform/ui/Slider.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/lists/OVTableView.h"
#include "uikit/screens/OVViewController.h"
#include "uikit/text/OVBlueInputTextField.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

class OVModalWindow;

class VideoConferenceViewController : public OVViewController,
                                      public OVTableViewDelegate,
                                      public VideoConferenceCellDelegate {
public:
    static constexpr double kWidth = 700;
    static constexpr double kHeight = 620;
    static constexpr double kExitDelaySeconds = 0.7;

    explicit VideoConferenceViewController(ConferenceLinks links);
    ~VideoConferenceViewController() override;

    void setMConference(const lumConferencePtr& conference) { mConference_ = conference; }
    const lumConferencePtr& mConference() const { return mConference_; }
    void setMConfNum(const std::string& number) { mConfNum_ = number; }
    const std::string& mConfNum() const { return mConfNum_; }
    void setModalWindow(const std::weak_ptr<OVModalWindow>& window) { modalWindow_ = window; }
    std::shared_ptr<OVModalWindow> modalWindow() const { return modalWindow_.lock(); }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void makeVideoConfCall();
    // The conference call's states; its end, whoever hung up, closes the window.
    void callStateChanged(const NotificationEvent& event);

    void muteConference();
    void turnSpeakerConference();
    void lockConference();
    void deleteConference();
    void restoreConferenceDefaultState();
    void leaveAudioSession();
    void notifyDeleteConference();

    void loadMicView();
    void loadKeypadView();
    void adjustMic(plat::Slider& slider);
    void doHitKeyBoard(const OVImageButton& key);
    void prepareTone();
    void playTone(const std::string& key);
    void clear();
    void doSpeakerPhone();
    void doHoldPhone();
    void doExitCall();
    void goback();

    void deleteConfMember(VideoConferenceCell& cell, const lumConferenceMemberPtr& member) override;
    void changeShowVideoConfMember(VideoConferenceCell& cell, const lumConferenceMemberPtr& member) override;
    void reloadMembers();

    double rowHeight(uint64_t, const OVRowItemPtr&) override { return VideoConferenceCell::kHeight; }
    std::shared_ptr<OVRowView> viewForRow(uint64_t row, const OVRowItemPtr& item) override;
    bool isSelectable(int64_t, const OVRowItemPtr&) override { return false; }
    bool selectionWillChange(int64_t, const OVRowItemPtr&) override { return false; }
    void selectionDidChange(int64_t, const OVRowItemPtr&) override {}

    bool mIsHost = false;
    bool mIsMuteConf = false;
    bool mIsDeafConf = false;
    bool mIsLockCOnf = false;
    bool showMicView = false;
    bool showKeypadView = false;
    bool mIsHold = false;
    bool mIsSpeakerOn = false;
    bool mIsAudioStarted = false;

    int32_t mCallid() const { return mCallid_; }
    const std::map<std::string, std::string>& mToneDictionary() const { return tones_; }
    const std::shared_ptr<OVTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<OVTextField>& confName() const { return confName_; }
    const std::shared_ptr<OVTextField>& confNumber() const { return confNumber_; }
    const std::shared_ptr<OVTextField>& hostNumber() const { return hostNumber_; }
    const std::shared_ptr<OVTextField>& memberNumber() const { return memberNumber_; }
    const std::shared_ptr<OVBlueInputTextField>& phoneNumber() const { return phoneNumber_; }
    const std::shared_ptr<plat::Slider>& micSlider() const { return micSlider_; }
    const std::shared_ptr<OVView>& micView() const { return micView_; }
    const std::shared_ptr<OVView>& keypadView() const { return keypadView_; }
    // The key with that text ("0" ... "9", "*", "#"), or null.
    std::shared_ptr<OVImageButton> key(const std::string& text) const;
    const std::shared_ptr<OVImageButton>& muteConfButton() const { return muteConf_; }
    const std::shared_ptr<OVImageButton>& speakButton() const { return speak_; }
    const std::shared_ptr<OVImageButton>& lockConfButton() const { return lockConf_; }
    const std::shared_ptr<OVImageButton>& deleteConfButton() const { return deleteConf_; }
    const std::shared_ptr<OVImageButton>& speakerButton() const { return speaker_; }
    const std::shared_ptr<OVImageButton>& holdButton() const { return hold_; }
    const std::shared_ptr<OVImageButton>& micButton() const { return mic_; }
    const std::shared_ptr<OVImageButton>& keypadButton() const { return keypad_; }
    const std::shared_ptr<OVImageButton>& exitButton() const { return exit_; }

private:
    std::shared_ptr<VideoConferenceViewController> self();
    void createComposeUI();
    void createConfInfo();
    void createLoadView();
    void createKeys();
    void webDeleteArrived(const plat::Value& reply, bool failed);

    ConferenceLinks links_;
    lumConferencePtr mConference_;
    std::string mConfNum_;
    int32_t mCallid_ = -1;
    bool callPlaced_ = false;
    bool leaving_ = false;
    std::weak_ptr<OVModalWindow> modalWindow_;
    std::map<std::string, std::string> tones_;
    std::map<std::string, std::shared_ptr<OVImageButton>> keys_;

    std::shared_ptr<OVTextField> confName_, confNumber_, hostNumber_, memberNumber_, micTextField_;
    plat::ViewPtr videoView_;
    plat::ViewPtr previewView_;
    std::shared_ptr<OVTableView> tableView_;
    std::shared_ptr<OVImageButton> muteConf_, speak_, lockConf_, deleteConf_;
    std::shared_ptr<OVImageButton> speaker_, hold_, mic_, keypad_, exit_;
    std::shared_ptr<OVView> topBarView_, micView_, keypadView_, keypadSubview_;
    std::shared_ptr<plat::ImageView> headImageView_, backgroundImageView_, pictureView_;
    std::shared_ptr<plat::Slider> micSlider_;
    std::shared_ptr<OVBlueInputTextField> phoneNumber_;
};

}  // namespace lumoro
