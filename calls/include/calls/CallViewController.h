#pragma once
// The controller of a call window: one per window, for outgoing and incoming
// audio and video calls, multi-party video calls to which further parties
// were added, and meetings joined by meeting key.
//
// Opening a call screen. The opener places the call through the telephony
// service first, then makes the controller (make), sets its call type,
// remote number, call id and video flag (and, for meeting calls, the meeting
// key and host), puts view() into a window of 600 by 140 points and hands
// that window to setCallWindow(). Loading the view registers every observer
// the screen has (see loadView), builds the top bar and the hidden panels,
// sets the agent status "Out_Ring" and starts the call clock.
//
// What it follows. The call states of its own call and of the legs listed on
// it (CALL_STATE_CHANGE, _CONFIRMED, _DISCONNECTED on the event bus), the
// control interface's commands (httpServerHangUp, httpServerHold,
// httpServerSetMicVolume, httpServerTransferCall, httpServerMuteOrUnmute),
// the transfers asked of its call and its transfer's progress
// (CALL_TRANSFER_ASKED, CALL_TRANSFER_PROGRESS),
// and on the default centre MONITORCALLSTATE, ADDMUTILVIDEOCALL,
// JOINMEETINGAGAIN, TIMEOUTENDPHONE and REMOTECONTROLHANDLE. Events of calls
// that are neither its own nor one of its legs change nothing.
//
// How it ends. Either the disconnect of its last leg or one of the exits
// (doExitCall and its two meeting variants) closes the window, stops the
// clock, posts CLOSEWINDOW, clears the meeting defaults and leaves the agent
// status "None". The controller keeps listening until the calls it ended have
// reported their disconnects (at most kLingerSeconds after closing), then
// leaves both notification centres and runs its finish handler: that is when
// its owner may let it go. The control interface's event 104 is queued once
// per ended call: by the telephony service when it ends a call itself, by
// the screen for a call the other side ended.
//
// Window frames are the call window's content rectangle in screen points
// (y up from the bottom of the main screen). Panels grow the window downward
// and keep its top edge.
//
// Keyboard: Tab and Shift-Tab walk the visible controls (buttons, the
// microphone slider, the keypad's field and keys, the share list), Space and
// Return press the focused button, the arrow keys move the slider and the
// share list's choice, Escape closes an open panel, and while the keypad is
// open the keys 0-9, * and # press its keys. Menus opened from the keyboard
// come up as keyboard-driven pop-up menus.
//
// Everything runs on the main thread; handlers of names posted on other
// threads move there first.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "calls/CallClock.h"
#include "calls/CallScreenRecording.h"
#include "calls/CallLegEntry.h"
#include "calls/CallScreenLinks.h"
#include "foundation/NotificationEvent.h"
#include "platform/core/Value.h"
#include "platform/ui/DesktopSources.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "uikit/screens/OVViewController.h"

namespace plat {
class ImageView;
class Slider;
class TableView;
class ScrollView;
class Timer;
}  // namespace plat

namespace lumoro {

class OVView;
class OVTextField;
class OVButton;
class OVImageButton;
class OVMenuPopover;
class BlockAlert;
class SVTimer;
class KeypadNumberField;
class changeWindowController;
class CallRecord;

// One row of the desktop-share list.
struct ShareListRow {
    plat::DesktopSource source;
    plat::ImagePtr appIcon;
    std::string appName;  // the window's owner; the localised "Desktop Share" is shown for a screen
    int64_t appID = 0;    // the owner's process id (0 for a screen)
    bool isDesktop() const { return source.kind == plat::DesktopSource::Kind::Screen; }
};

class CallViewController : public OVViewController {
public:
    static constexpr double kWindowWidth = 600;
    static constexpr double kWindowHeight = 140;
    static constexpr double kMicPanelHeight = 60;
    static constexpr double kKeypadPanelHeight = 350;
    static constexpr double kSharePanelHeight = 310;
    static constexpr double kShareBarHeight = 60;
    // The frame periods of the call share and of a member share, in seconds.
    static constexpr double kCallSharePeriod = 0.1;
    static constexpr double kMemberSharePeriod = 0.25;
    // Window pictures smaller than this (either side, pixels) are not sent by the call share.
    static constexpr unsigned kSmallestSharedSide = 100;
    // The telephony service's live calls below which the keypad places a member call.
    static constexpr int kMemberCallLimit = 5;
    // Display layout modes of a camera share.
    static constexpr int kSwappedCameraLayout = 7;
    // How long a closed screen waits for the disconnects of the calls it ended.
    static constexpr double kLingerSeconds = 10;
    // Call types.
    static constexpr int32_t kIncoming = 0;
    static constexpr int32_t kOutgoing = 2;
    // Keypad tags: 10..18 the digits 1..9, 19 "*", 20 "0", 21 "#"; 1000 the layout button.
    static constexpr long kFirstKeyTag = 10;
    static constexpr long kLastKeyTag = 21;
    static constexpr long kLayoutButtonTag = 1000;

    CallViewController(plat::Rect frame, CallScreenContext context, CallScreenLinks links = CallScreenLinks::unlinked());
    ~CallViewController() override;
    // The controller with the navigation bar hidden (its view loads on first use).
    static std::shared_ptr<CallViewController> make(CallScreenContext context = CallScreenContext::shared(),
                                                    CallScreenLinks links = CallScreenLinks::unlinked());

    // ---- Set by the opener before the view shows ---------------------------
    int32_t mCallType() const { return mCallType_; }
    void setMCallType(int32_t type) { mCallType_ = type; }
    int32_t mCallid() const { return mCallid_; }
    void setMCallid(int32_t callId);
    const std::string& mCallPhone() const { return mCallPhone_; }
    // Also names the party on the top bar.
    void setMCallPhone(std::string number);
    bool mHasIncomingVideo() const { return mHasIncomingVideo_; }
    void setMHasIncomingVideo(bool video) { mHasIncomingVideo_ = video; }
    const std::optional<CallParty>& user() const { return user_; }
    void setUser(std::optional<CallParty> user) { user_ = std::move(user); }
    const std::optional<std::string>& mMeetingKey() const { return mMeetingKey_; }
    void setMMeetingKey(std::optional<std::string> key) { mMeetingKey_ = std::move(key); }
    const std::string& mMeetingHostID() const { return mMeetingHostID_; }
    void setMMeetingHostID(std::string host) { mMeetingHostID_ = std::move(host); }
    // A share source handed over by the opener: shared 5 seconds after the first state change.
    const std::optional<ShareListRow>& appInfoDict() const { return appInfoDict_; }
    void setAppInfoDict(std::optional<ShareListRow> row) { appInfoDict_ = std::move(row); }
    const std::shared_ptr<plat::Window>& callWindow() const { return callWindow_; }
    void setCallWindow(std::shared_ptr<plat::Window> window) { callWindow_ = std::move(window); }
    // Runs once when the screen has closed and its calls have ended (see above).
    void setDidFinishHandler(std::function<void()> handler) { didFinish_ = std::move(handler); }
    bool isFinished() const { return finished_; }

    // ---- State ----------------------------------------------------------------
    const std::vector<CallLegEntry>& callIdArray() const { return callIdArray_; }
    bool showMicView() const { return showMicView_; }
    bool showKeypadView() const { return showKeypadView_; }
    bool isMuteAll() const { return isMuteAll_; }
    bool isMuteSelf() const { return isMuteSelf_; }
    bool mIsSpeakerOn() const { return mIsSpeakerOn_; }
    bool mIsHold() const { return mIsHold_; }
    bool mConnected() const { return mConnected_; }
    bool mShowCamera() const { return mShowCamera_; }
    bool mIsShareDesktop() const { return mIsShareDesktop_; }
    bool mIsSharing() const { return mIsSharing_; }
    bool mIsInCall() const { return mIsInCall_; }
    bool mIsOnvif() const { return mIsOnvif_; }
    // Set by whoever shares a camera stream into the call.
    void setMIsOnvif(bool sharing) { mIsOnvif_ = sharing; }
    bool mIsStopDesktopShareView() const { return mIsStopDesktopShareView_; }
    bool mIsShowAllUser() const { return mIsShowAllUser_; }
    bool mIsOnvifView() const { return mIsOnvifView_; }
    bool mIsStopOnvifView() const { return mIsStopOnvifView_; }
    bool mIsSwapOnvif() const { return mIsSwapOnvif_; }
    // The member entry last acted on from the participant list.
    const std::optional<CallLegEntry>& userDetailDict() const { return userDetailDict_; }
    // The running frame timers: the call share's, and one per shared member (by call id).
    bool callShareTimerRunning() const;
    std::vector<int32_t> memberShareTimers() const;
    // Their periods in seconds (0 for none running).
    double callShareTimerInterval() const;
    double memberShareTimerInterval(int32_t callId) const;
    // The process's one list of camera stream addresses (see getOnvifInfo).
    static std::vector<std::string>& onvifArray();
    bool mIsShowRemoteControl() const { return mIsShowRemoteControl_; }
    bool mIsSwitchMainOrDesktop() const { return mIsSwitchMainOrDesktop_; }
    bool isVideo() const { return isVideo_; }
    bool isVideoPause() const { return isVideoPause_; }
    int32_t mKeyFrameInterval() const { return mKeyFrameInterval_; }
    int32_t mKeyFrameCount() const { return mKeyFrameCount_; }
    int32_t orientationNotifyCount() const { return orientationNotifyCount_; }
    int32_t value() const { return value_; }
    int32_t inputDev() const { return inputDev_; }
    int32_t outputDev() const { return outputDev_; }
    const plat::Value& remoteControlDict() const { return remoteControlDict_; }
    const std::vector<ShareListRow>& appArray() const { return appArray_; }
    // How many direction windows the monitor-call messages opened.
    int moveDirectionWindowCount() const { return moveDirectionWindows_; }
    const std::shared_ptr<changeWindowController>& windowControl() const { return windowControl_; }
    const std::shared_ptr<OVMenuPopover>& menuPopover() const { return menuPopover_; }
    // The alert the screen showed last (kept until the next one).
    const std::shared_ptr<BlockAlert>& lastAlert() const { return lastAlert_; }

    // ---- Views (built by loadView) ----------------------------------------------
    const std::shared_ptr<OVView>& containerView() const { return containerView_; }
    const std::shared_ptr<OVView>& topBarView() const { return topBarView_; }
    const std::shared_ptr<plat::ImageView>& headImageView() const { return headImageView_; }
    const std::shared_ptr<OVTextField>& statusTextField() const { return statusTextField_; }
    const std::shared_ptr<OVTextField>& meetingKeyTextField() const { return meetingKeyTextField_; }
    const std::shared_ptr<OVImageButton>& layoutButton() const { return layoutButton_; }
    const std::shared_ptr<OVTextField>& layerTextField() const { return layerTextField_; }
    const std::shared_ptr<OVImageButton>& micButton() const { return micButton_; }
    const std::shared_ptr<OVTextField>& micphoneTextField() const { return micphoneTextField_; }
    const std::shared_ptr<OVImageButton>& muteSelf() const { return muteSelf_; }
    const std::shared_ptr<OVTextField>& muteSelfField() const { return muteSelfField_; }
    const std::shared_ptr<OVImageButton>& holdButton() const { return holdButton_; }
    const std::shared_ptr<OVTextField>& holdonTextField() const { return holdonTextField_; }
    // "On hold", "Held by the other side" or empty: whether the call is held, and by whom.
    const std::shared_ptr<OVTextField>& holdStateTextField() const { return holdStateTextField_; }
    bool mIsHeldByFarSide() const { return mIsHeldByFarSide_; }
    // Whose call this is: the directory user's name, else the number, as one plain line.
    const std::shared_ptr<OVTextField>& partyTextField() const { return partyTextField_; }
    // The notice of a video call without a camera here (hidden otherwise).
    const std::shared_ptr<OVTextField>& noCameraTextField() const { return noCameraTextField_; }
    // A leg's party as the participants panel names it: the directory user's
    // name, or the number when the directory has nobody under it.
    std::string partyNameFor(const std::string& number) const;
    // Whose call the screen shows: the user's name, else the directory's name for the number, else the number.
    std::string partyName() const;
    // Of the engine's video devices, the last ones are its own sources, not cameras.
    static constexpr int kDevicesAfterCameras = 4;
    // Only with more than three audio devices; null otherwise.
    const std::shared_ptr<OVImageButton>& micSettingButton() const { return micSettingButton_; }
    const std::shared_ptr<OVImageButton>& exitButton() const { return exitButton_; }
    const std::shared_ptr<OVImageButton>& shareDesktopButton() const { return shareDesktopButton_; }
    const std::shared_ptr<OVTextField>& shareTextField() const { return shareTextField_; }
    const std::shared_ptr<OVView>& shareView() const { return shareView_; }
    const std::shared_ptr<plat::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<OVView>& stopShareView() const { return stopShareView_; }
    const std::shared_ptr<OVImageButton>& videoSettingButton() const { return videoSettingButton_; }
    const std::shared_ptr<OVImageButton>& userDetailButton() const { return userDetailButton_; }
    const std::shared_ptr<OVView>& allDetailView() const { return allDetailView_; }
    const std::shared_ptr<plat::TableView>& allUserTableView() const { return allUserTableView_; }
    const std::shared_ptr<OVImageButton>& onvifButton() const { return onvifButton_; }
    const std::shared_ptr<OVView>& onvifView() const { return onvifView_; }
    const std::shared_ptr<plat::TableView>& onvifTableView() const { return onvifTableView_; }
    const std::shared_ptr<OVView>& stopOnvifView() const { return stopOnvifView_; }
    const std::vector<std::shared_ptr<OVImageButton>>& remoteButtons() const { return remoteButtons_; }
    const std::shared_ptr<OVView>& micView() const { return micView_; }
    const std::shared_ptr<OVTextField>& micTextField() const { return micTextField_; }
    const std::shared_ptr<plat::Slider>& micSlider() const { return micSlider_; }
    const std::shared_ptr<OVView>& keypadView() const { return keypadView_; }
    const std::shared_ptr<OVView>& keypadSubview() const { return keypadSubview_; }
    const std::shared_ptr<OVButton>& videoButton() const { return videoButton_; }
    const std::shared_ptr<KeypadNumberField>& phoneNumber() const { return phoneNumber_; }
    // The twelve keys in building order (bottom row first, left to right).
    const std::vector<std::shared_ptr<OVImageButton>>& keypadKeys() const { return keypadKeys_; }

    // ---- View loading and call-state events --------------------------------------
    void loadView() override;
    void viewDidDisappear(bool animated) override;
    void callStatusChange(const NotificationEvent& event);
    void changeCallStatus(const NotificationEvent& event);
    void dismissWindow(const NotificationEvent& event);
    void addVideoCallUser(const NotificationEvent& event);
    // The call clock of this screen (its own, CallClock): it starts when the
    // screen's call is answered, so ringing is not counted.
    void StartTimer();
    void timerTick();
    void StopTimer();
    void sendVideoOrientationMessage(const std::string& orientation);
    // The status line's moving dots.
    void startAnimation();
    void stopAnimation();
    void animationStep();
    bool isAnimating() const;
    void setString(const std::string& text);

    // ---- Hanging up and leaving -----------------------------------------------------
    void doExitCall();
    void hangup();
    void doExitCallTypeOne(int32_t callId);
    void doExitCallTypeTwo(int32_t callId);
    void leaveMeeting();
    void hangUpCallId(const NotificationEvent& event);
    void showComposeMenu();
    // The end button's behaviour chosen at build time: true when every click ends at once.
    bool exitButtonEndsAtOnce() const { return exitEndsAtOnce_; }

    // ---- In-call controls -------------------------------------------------------------
    void doHoldPhone();
    // The control interface's hold of this screen's call (holds or resumes it).
    void holdStatus();
    // The screen the control interface's hang-up and hold go to: with
    // several calls on screen the newest whose call is up (none up: the
    // newest), so one call is ended, held or resumed; none without a call.
    static std::shared_ptr<CallViewController> controlledScreen();
    // The agent status of this screen's call as it stands: "In_Hold" while
    // held, "In_Talk" or "Out_Talk" once connected, "Out_Ring" before.
    std::string callAgentStatus() const;
    // The agent status once a call has gone or a prompt has closed: that of
    // the call that remains (the one the control interface would take), or
    // "None" when no call is left.
    static std::string agentStatusOfTheRemainingCall();
    void farSideHoldChanged(const NotificationEvent& event);
    // The service held this screen's call for another call taken.
    void heldForAnotherCall(const NotificationEvent& event);
    void showHoldState();
    void showNoCameraNotice();
    void muteOrUnmuteAll();
    // Mutes or unmutes this client in the conference; no control of the screen sends it.
    void muteOrUnmuteSelf();
    // Turns the loudspeaker flag over; the screen has no speaker button, and nothing sends it.
    void doSpeakerPhone();
    // Starts or stops the given recorder and shows it on its button; without
    // one (the screen makes none) nothing happens. Nothing sends it.
    void recordScreenClick();
    void setRecorder(std::shared_ptr<CallScreenRecording> recorder, std::shared_ptr<OVImageButton> button) {
        recorder_ = std::move(recorder);
        recordVideoCall_ = std::move(button);
    }
    void setMicVolume(const NotificationEvent& event);
    void doMuteOrUnmute(const NotificationEvent& event);
    void adjustMic();
    void loadMicView();
    // ---- Transfer (CallTransfer.cpp) ----
    // A blind transfer of this screen's call: the far side is asked to call
    // `number`. Once the target has answered the call ends here; a refusal
    // or a failed target leaves it as it was and the window says the
    // transfer failed. The control interface's request `requestId` ("" for
    // none) is told whether a call took it and how it ended.
    void transferCall(const std::optional<std::string>& number, const std::string& requestId = {});
    // The far side's answers to that transfer (CALL_TRANSFER_PROGRESS).
    void transferProgress(const NotificationEvent& event);
    // The far side asks this screen's call to be transferred
    // (CALL_TRANSFER_ASKED): the target is called in a window of its own.
    void transferAsked(const NotificationEvent& event);
    // While that call has not answered: its answer or its end is told to the far side.
    void followTransferTarget(const std::shared_ptr<CallRecord>& record, bool answered);
    // True from the transfer's request to its outcome.
    bool transferring() const { return transferRequest_.has_value(); }
    // What the window says of the last transfer that failed ("" for none).
    const std::string& transferNotice() const { return transferNotice_; }
    // The call placed for a transfer the far side asked, while it has not answered (-1 for none).
    int32_t transferTargetCall() const { return transferTargetCall_; }
    // Tells the control interface's request of that id how its transfer goes.
    static void tellTransferRequest(const std::string& requestId, bool taken, bool final, int32_t code,
                                    const std::string& reason);
    static std::string RemoveSpecialCharacter(const std::optional<std::string>& text);
    void doShowSwitchLayout();
    void setVideoResolution();
    // The sender: the control that asked (a button of tag 1000 shows the call button), or none.
    void loadKeypadView(const OVImageButton* sender = nullptr);
    void doHitKeyBoard(const OVImageButton& key);
    void prepareTone();
    void playTone(const std::string& key);
    void clear();
    // Key text to tone file, for the keys whose file exists.
    const std::map<std::string, std::string>& mToneDictionary() const { return mToneDictionary_; }

    // ---- Meetings and remote control ------------------------------------------------------
    void joinMeetingAgain(const NotificationEvent& event);
    void actionJoinMeetingKey(const std::optional<std::string>& meetingKey);
    void alertMsgWithTitle(const std::string& title, const std::string& content);
    void doShowRemoteControlAction(const NotificationEvent& event);
    void doShowControl();
    void remoteControl(const NotificationEvent& event);

    // ---- Desktop share ------------------------------------------------------------------------
    void createShareDesktop();
    void loadShareDesktopView();
    void createShareView();
    void desktopSharing();
    // The share list's choice (as a click on the row would make it).
    void chooseShareRow(size_t row);
    void sendImage();
    void stopShareDesktop();
    void stopShareDesktopView();
    void videoSettingViewClick();

    // Asks the far end for the main picture or the desktop-share picture, in turn.
    void switchMainOrDesktop();

    // ---- Participant list and member shares -----------------------------------------------------
    void createAllUserDetailView();
    void loadAllUserDetailView();
    // The row buttons of the participant list (the tag is the row).
    void doUserDetailMuteUnmute(long tag);
    void doUserDetailShareDesktop(long tag);
    // One frame of the member share of that call.
    void sendDesktopImage(int32_t callId);

    // ---- Camera share ------------------------------------------------------------------------
    void createoOnvifShare();
    void loadOnvifShareView();
    void getOnvifInfo();
    // The camera list's choice (as a click on the row would make it).
    void chooseOnvifRow(size_t row);
    void stopOnvifShareView();
    void swapOnvifShare();
    void stopOnvifShare();

    // ---- Video snapshot and face marking ---------------------------------------------------------
    // Saves the display's picture as "face.jpg" and has the faces in it marked; false when nothing was shown.
    bool getDisplayBuf();
    // The folder the snapshot goes to ("Documents" of the home folder unless set).
    std::filesystem::path snapshotFolder() const;
    void setSnapshotFolder(std::filesystem::path folder) { snapshotFolder_ = std::move(folder); }
    // Whether face searches of earlier snapshots still run.
    bool faceMarkingRunning() const;

    // ---- Menus and the keypad's call --------------------------------------------------------------
    plat::MenuPtr attachMenu();
    plat::MenuPtr attachMicMenu();
    plat::MenuPtr speakerScreenMenu();
    void showMicSettingMenu();
    void actionVideoCall();
    // What a click on the end button does (the behaviour chosen at build time).
    void exitButtonClicked(bool fromKeyboard = false);
    void micSettingButtonClicked(bool fromKeyboard = false);

    // ---- Keyboard ---------------------------------------------------------------------------------
    // The controls Tab walks, in order, as they show now.
    std::vector<plat::View*> keyboardChain() const;
    // Moves the focus to the next (or previous) control; false when there is none.
    bool moveKeyboardFocus(bool forward);
    // The screen's own keys; false when the key is not one of them.
    bool handleScreenKey(const plat::Event& event);

    // The window frame the panels work from (the content rectangle), and its change.
    plat::Rect windowFrame() const;
    void setWindowFrame(const plat::Rect& frame);

private:
    struct Observer;

    std::shared_ptr<CallViewController> self();
    phoneCallCenter& telephony() const;
    CallScreenEngine& engine() const;
    plat::UserDefaults& defaults() const;
    ResponseAgentStatus& agentStatus() const;
    void setAgentStatus(const std::string& status);
    void queueControlEvent(int32_t type, const std::string& value);
    std::string transferTargetOf(const std::string& number) const;
    void showTransferFailure();
    // This screen's call (or one of its legs) has ended: the agent status and the call bar follow any call left.
    void followTheRemainingCall();
    // The hold button's pictures and the hold line for the hold as it now stands.
    void showOwnHold();
    void showParty();
    // The process's one observer of the control interface's hang-up and hold.
    static void routeControlCommands();
    // The screens that observe the bus, oldest first.
    static std::vector<std::weak_ptr<CallViewController>>& screensInOrder();

    // Event filtering: the call ids that are this screen's, and those still live.
    bool isOwnCall(int32_t callId) const;
    void noteOwnCall(int32_t callId);
    void chooseDefaultAudioDevices();
    void registerObservers();
    void removeObservers();
    void closeScreen();
    void clearMeetingDefaults();
    void lingerOrFinish();
    void finish();
    void endLeg(int32_t callId, bool hasVideo);

    // Builders (the default view, the panels, the share picker).
    void loadDefaultView();
    void buildTopBar();
    void buildCaptions();
    void buildTopBarButtons();
    void buildEndButton();
    void loadPicture();
    void buildPanels();
    void buildMicPanel();
    void buildKeypadPanel();
    void buildKeypadKeys();
    std::shared_ptr<OVTextField> makeCaption(const std::string& key, double fontSize, plat::Point origin);
    std::shared_ptr<OVImageButton> makeImageButton(plat::Rect frame, const std::string& normal,
                                                   const std::string& others, bool selectedStatesToo);
    void showMeetingCaption();
    void setupVideoOnce();
    void setOwnVideoLabel();
    void buildShareBar();
    void removeShareBar();
    // Opens a bottom panel (the window grows downward by `delta` to `openHeight`)
    // or closes it (back to 600 by 140, keeping the top edge).
    void resizeForPanel(bool open, double openHeight, double delta);
    void shrinkToBaseKeepingTop();
    // What the microphone and keypad panels close first: the camera and
    // desktop shares, the camera list and the participant list.
    void stopSharesAndCloseLists();
    void closeOtherViewsForMic();
    void closeOtherViewsForKeypad();
    void sendLegLoop(char variant, int32_t callId, bool hasVideo);
    // What the three exits share: the share and camera stops, the status,
    // the banner, the queued leg loop and the closing of the window.
    void tearDownScreen(char legLoop, int32_t callId);
    // In a meeting joined by key: the user's own resolution back, and the leave request.
    void leaveBeforeExit(const std::string& logPrefix);
    void leaveRequest(const std::string& logPrefix);
    void stopOwnMeeting();
    void joinMeetingReply(const std::string& key, const plat::Value& reply);
    void showMenu(const plat::MenuPtr& menu, const std::shared_ptr<OVImageButton>& button, bool fromKeyboard,
                  bool forExit);
    void remoteControlOnMain(const plat::Value& command);
    std::optional<CallParty> directoryUserOrPlaceholder(const std::string& number) const;
    void focusNumberFieldNeighbour(bool forward);
    void reloadShareRows();
    // The call share's frame for a window source: itself or another window of its owner, at least 100 by 100.
    std::optional<plat::DesktopPicture> callSharePicture();
    void stopMemberShares();
    // Before the share picker or the participant list opens: the keypad and
    // microphone panels close; false, with its reason told, while a camera is
    // shared, and false while the desktop is shared, whose share this click stops.
    bool listPanelMayOpen();
    // Closes those of the three list panels that are open and named.
    void closeListPanels(bool picker, bool participants, bool cameras);
    // Opens or closes a list panel of 310 points (the window keeps its top edge).
    void toggleListPanel(bool open, const std::shared_ptr<OVView>& panel);
    void buildOnvifBar();
    void removeStopBars();
    void markFaces(const std::string& path);

    CallScreenContext context_;
    CallScreenLinks links_;
    std::shared_ptr<Observer> observer_;
    // What the kit's text buttons hold as their target (they keep it alive).
    std::shared_ptr<int> buttonTarget_ = std::make_shared<int>(0);
    std::function<void()> didFinish_;
    bool finished_ = false;
    bool closed_ = false;
    std::set<int32_t> ownCalls_;
    std::set<int32_t> liveCalls_;
    std::shared_ptr<plat::Timer> lingerTimer_;

    // Call and screen state.
    bool mHasIncomingVideo_ = false;
    bool showMicView_ = false;
    bool showKeypadView_ = false;
    bool isMuteAll_ = false;
    bool isMuteSelf_ = false;
    bool mIsSpeakerOn_ = false;
    std::shared_ptr<CallScreenRecording> recorder_;
    std::shared_ptr<OVImageButton> recordVideoCall_;
    bool mIsHold_ = false;
    bool mIsHeldByFarSide_ = false;
    bool mConnected_ = false;
    // The screen's call clock, ticking from the answer until the screen stops it.
    CallClock clock_;
    bool mShowCamera_ = false;
    bool IsMute_ = false;
    bool mIsShareDesktop_ = false;
    bool mIsSharing_ = false;
    bool mIsInCall_ = false;
    bool mIsOnvif_ = false;
    bool mIsStopDesktopShareView_ = false;
    bool mIsShowAllUser_ = false;
    bool mIsOnvifView_ = false;
    bool mIsStopOnvifView_ = false;
    bool mIsSwapOnvif_ = false;
    bool mIsShowRemoteControl_ = false;
    bool mIsSwitchMainOrDesktop_ = false;
    bool isVideo_ = false;
    bool isHangup_ = false;
    bool isVideoPause_ = false;
    bool exitEndsAtOnce_ = false;
    int32_t mCallType_ = kOutgoing;
    int32_t mCallid_ = -1;
    int32_t mKeyFrameInterval_ = 1;
    int32_t mKeyFrameCount_ = 0;
    int32_t value_ = 0;
    int32_t orientationNotifyCount_ = 0;
    int32_t inputDev_ = 0;
    int32_t outputDev_ = 0;
    std::optional<CallParty> user_;
    std::string mCallPhone_;
    std::optional<ShareListRow> appInfoDict_;
    std::optional<std::string> mMeetingKey_;
    // A transfer of this screen's call under way: the id of the control request told of it.
    std::optional<std::string> transferRequest_;
    std::string transferNotice_;
    int32_t transferTargetCall_ = -1;
    std::string mMeetingHostID_;
    std::shared_ptr<plat::Window> callWindow_;
    std::vector<CallLegEntry> callIdArray_;
    std::optional<CallLegEntry> userDetailDict_;
    std::optional<std::filesystem::path> snapshotFolder_;
    std::vector<ShareListRow> appArray_;
    plat::Value remoteControlDict_;
    int moveDirectionWindows_ = 0;

    // Views.
    std::shared_ptr<OVView> containerView_, topBarView_;
    std::shared_ptr<plat::ImageView> headImageView_;
    std::shared_ptr<OVTextField> statusTextField_, meetingKeyTextField_, layerTextField_, micphoneTextField_,
        muteSelfField_, holdonTextField_, holdStateTextField_, partyTextField_, noCameraTextField_, shareTextField_, micTextField_, shareCaption_, videoPauseField_;
    std::shared_ptr<OVImageButton> layoutButton_, micButton_, muteSelf_, holdButton_, micSettingButton_, exitButton_,
        shareDesktopButton_, videoSettingButton_, userDetailButton_, onvifButton_;
    std::shared_ptr<OVButton> stopShareButton_;
    std::vector<std::shared_ptr<OVButton>> onvifBarButtons_;
    std::vector<std::shared_ptr<OVImageButton>> remoteButtons_;
    std::shared_ptr<OVView> shareView_, stopShareView_, micView_, keypadView_, keypadSubview_, allDetailView_,
        onvifView_, stopOnvifView_;
    std::shared_ptr<plat::TableView> tableView_, allUserTableView_, onvifTableView_;
    std::shared_ptr<plat::ScrollView> tableViewScrollView_, allUserTableViewScrollView_, onvifScrollView_;
    std::shared_ptr<plat::Slider> micSlider_;
    std::shared_ptr<OVButton> videoButton_;
    std::shared_ptr<KeypadNumberField> phoneNumber_;
    std::vector<std::shared_ptr<OVImageButton>> keypadKeys_;

    // Timers, menus, windows.
    std::shared_ptr<SVTimer> animationTimer_;
    std::shared_ptr<plat::Timer> shareDesktopTimer_;
    // One frame timer per member shared to (by call id): a second share never orphans the first.
    std::map<int32_t, std::shared_ptr<plat::Timer>> userDetailShareDesktopTimers_;
    // The face searches still running (each snapshot has boxes of its own).
    std::shared_ptr<std::atomic<int>> faceSearches_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<OVMenuPopover> menuPopover_;
    plat::MenuPtr keyboardMenu_;
    std::shared_ptr<changeWindowController> windowControl_;
    std::shared_ptr<BlockAlert> lastAlert_;
    std::map<std::string, std::string> mToneDictionary_;
    std::shared_ptr<void> shareTableSource_, participantTableSource_, onvifTableSource_;
};

}  // namespace lumoro
