#pragma once
// The telephony service: the one object through which the application drives
// the SIP engine. It provisions and restarts the engine, places and ends
// calls, keeps a CallRecord per live call, turns engine events into history
// rows, notifications and prompts, takes in instant and control messages
// (SIP MESSAGE, the push channel, the offline fetch) and sends one-to-one
// messages through the service.
//
// Threads: every operation is called on the main thread, except the engine
// callback (sipStackCallback), which runs on the raising thread (mostly the
// SIP stack's), updates the records and posts the default-centre
// notifications there, and queues the rest to the main queue with copies of
// the event's texts. The call list, the sending list and the records are
// guarded by locks; no lock is held while a notification is delivered.
//
// The shared instance (sharePhoneCallCenter) works on the process's store,
// REST client, user defaults and control-event queue; tests and tools create
// their own with create(). The instance whose set-up registered with the
// engine receives its events.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/NotificationEvent.h"
#include "foundation/OrderedPosts.h"
#include "platform/core/Value.h"
#include "platform/ui/DesktopNotifications.h"
#include "platform/ui/View.h"
#include "store/lumMessage.h"
#include "store/lumMessageRecord.h"
#include "store/lumMobileCodec.h"
#include "telephony/CallRecord.h"
#include "telephony/CallVideoPath.h"
#include "telephony/PCMDataPlayer.h"
#include "telephony/TelephonyLinks.h"
#include "foundation/UnsetLinks.h"

namespace plat {
class UserDefaults;
}

namespace lumoro {

class sqlBase;
class PresenceHold;
class PresenceHolders;
class lumRestfulAPI;
class ResponseMessageQueue;

// The engine's event callback: the event name and eight texts.
void sipStackCallback(const char* name, const char* p1, const char* p2, const char* p3, const char* p4,
                      const char* p5, const char* p6, const char* p7, const char* p8);

// What the service works on. Nothing here is owned; each must outlive the service.
struct TelephonyContext {
    sqlBase* store = nullptr;
    lumRestfulAPI* api = nullptr;
    plat::UserDefaults* defaults = nullptr;
    ResponseMessageQueue* controlEvents = nullptr;
};

// The application always gives all four, so they are the constructor's (a
// null one stays unset); unlinked() is the service with none of them.
struct TelephonyLinks {
    TelephonyLinks(std::shared_ptr<TelephonyScreens> screens, std::shared_ptr<TelephonyDirectory> directory,
                   std::shared_ptr<SipProvisioningSource> provisioning,
                   std::shared_ptr<plat::DesktopNotifications> notifications);
    static TelephonyLinks unlinked();

    std::shared_ptr<TelephonyScreens> screens;
    std::shared_ptr<TelephonyDirectory> directory;
    std::shared_ptr<SipProvisioningSource> provisioning;
    std::shared_ptr<plat::DesktopNotifications> notifications;  // unset: the process's standard one

    UnsetLinks missing() const;
};

// Waits and delays; tests shorten them.
struct TelephonyTimings {
    // How long a set-up over TCP or TLS waits for its first registration to
    // tell whether the proxy can be reached at all.
    double transportProbeSeconds = 2.0;
    // How long tear-down waits for live calls to end after hanging them up.
    double teardownWaitSeconds = 3.0;
    double callRetryDelaySeconds = 1.0;
    double meetingPromptDelaySeconds = 5.0;
    double previewResizeDelaySeconds = 2.0;
};

// One member of a conference as the invitation loop needs it.
struct ConferenceInviteMember {
    std::string lumUserId;
    bool isMyOwn = false;
    bool isLumoroMember = true;
};

// A conference invitation ready to send: the encoded type-10 message text
// (made once by the conference code) and the members in order.
struct ConferenceInvite {
    std::string encodedMessage;
    lumMessage messageObject;
    std::vector<ConferenceInviteMember> members;
};

// One camera found by discovery.
struct CameraEntry {
    std::string count;     // the device's index in the discovery list
    std::string name;      // the media profile's name
    std::string tokenNum;  // the media profile's token
    std::string url;       // the stream address
};

using OfflineMessagesCallback = std::function<void(const std::optional<plat::Value>& messages)>;

class phoneCallCenter : public std::enable_shared_from_this<phoneCallCenter> {
public:
    // Instant-message types the service tells apart.
    static constexpr int32_t kTextMessage = 0;
    static constexpr int32_t kConferenceInvite = 10;
    static constexpr int32_t kNotifyMessage = 11;
    static constexpr int32_t kGroupInviteResponse = 14;
    static constexpr int32_t kCardRequest = 15;
    static constexpr int32_t kGroupChatInvite = 20;
    static constexpr int32_t kMonitorCallState = 27;
    static constexpr int32_t kLoginNotice = 160;
    static constexpr int32_t kRemoteControl = 202;
    // Send states of the one-to-one message table.
    static constexpr int32_t kStatePending = 1;
    static constexpr int32_t kStateDelivered = 2;
    static constexpr int32_t kStateFailed = 4;
    // The longest message body taken in; longer ones are logged and dropped.
    static constexpr size_t kMaxMessageBodyBytes = 64 * 1024;

    // The process's service, made on first use (once, whichever thread asks).
    static phoneCallCenter& sharePhoneCallCenter();
    static std::shared_ptr<phoneCallCenter> create(TelephonyContext context, TelephonyLinks links = TelephonyLinks::unlinked());

    explicit phoneCallCenter(TelephonyContext context);
    ~phoneCallCenter();
    phoneCallCenter(const phoneCallCenter&) = delete;
    phoneCallCenter& operator=(const phoneCallCenter&) = delete;

    // ---- Neighbours and settings ----------------------------------------
    void setLinks(TelephonyLinks links);
    // Installs the video path (null: none) and lets it register its encoder hooks.
    void setVideoPath(std::shared_ptr<CallVideoPath> video);
    // The links and the video path left unset.
    UnsetLinks missingLinks() const;
    void setTimings(TelephonyTimings timings);
    // The clock of history rows and the keep-alive check (whole seconds since 1970).
    void setClock(std::function<int32_t()> now);
    // The numbers the service names as the user's agent desk: besides the
    // peers of remote-control calls the user placed, the only senders whose
    // remote-control and monitor-call messages are acted on.
    void setAgentDeskNumbers(std::vector<std::string> numbers);

    // ---- State -----------------------------------------------------------
    std::vector<CallRecordPtr> callArray() const;
    std::vector<lumMessageRecord> sendingMsgArray() const;
    std::string sipRealm() const;
    bool onSpeaker() const;
    // The last registration answer of the secondary account the login chain
    // gave the engine as `accountNumber` (1 to 5): 200 registered, any other
    // code failed; none while no answer came since the engine started.
    std::optional<int32_t> secondaryRegistration(int accountNumber) const;
    bool onMute() const;
    void setOnSpeaker(bool on);
    void setOnMute(bool on);
    bool mInCall() const;
    bool mIsConf() const;
    bool mUacSetup() const;
    int32_t mLastRegisterSucess() const;
    int32_t mInComingTimes() const;
    plat::Value mSipInfo() const;
    void setMSipInfo(plat::Value sipInfo);
    plat::Value mUserInfoJson() const;
    int32_t incomingMessageReadState() const;
    std::string incomingMsgContact() const;
    std::optional<lumMessage> incomingMessage() const;
    PCMDataPlayer& player() { return *player_; }

    // ---- Call list -------------------------------------------------------
    // The first record whose "callid" is the id, or null.
    CallRecordPtr getCallInfo(int32_t callId) const;
    // Removes the first record with that id; 0 always.
    int32_t removeCallInfo(int32_t callId);
    // Shows the unread total of one-to-one and conference conversations.
    void updateReadList();

    // ---- Provisioning, restart, keep-alive --------------------------------
    void setUpWithUserInfo(const std::optional<plat::Value>& userInfo, const std::vector<lumMobileCodec>& codecs);
    void setUpWithSipInfo(const std::optional<plat::Value>& sipInfo, const std::vector<lumMobileCodec>& codecs);
    static std::optional<plat::Value> getConnectionInfo(const plat::Value& sipInfo, const std::string& transport);
    // Ends the live calls, then tears the agent down; true when no agent runs
    // afterwards. The set-up flag stays while the engine keeps its agent.
    bool tearDownSip();
    void restartUac();
    // True while SIP runs over a proxy in clear (TCP or UDP) because the TLS
    // proxy the provisioning lists could not be reached; each re-registration
    // then tries the TLS proxy again. Changes are posted as SIPENCRYPTIONCHANGED.
    bool sipRunsUnencrypted() const;
    // 1 when the registration is healthy (answered 200 at most 900 s ago, or
    // set up with no answer yet); 0 otherwise, fetching the provisioning
    // again when no agent runs and no login is about to set one up.
    int32_t checkRegisterAndKeepAlive();
    // A login holds the provisioning and will call setUpWithSipInfo: until it
    // does (or for at most a minute), keep-alive checks fetch none of their own.
    void awaitSetUp();
    void enterBackground();
    void enterForeground() {}
    void setStatusMessage(const std::string& text);

    // ---- Placing calls and in-call operations -------------------------------
    int32_t call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor);
    // What becomes of a failed placement that is placed once more: the
    // second attempt's call id (-1 when it failed too), on the main queue.
    using RetryReport = std::function<void(int32_t callId)>;
    // The same placement; when it fails and is retried, `retried` learns the
    // retry's id.
    int32_t call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor, RetryReport retried);
    // Whether a failed placement of `number` is placed once more: a
    // four-character number without video is, a second later, without
    // peer-to-peer audio.
    static bool retriesFailedCall(const std::string& number, bool hasVideo);
    int32_t callAgain(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor, bool retry);
    int32_t call(const std::string& number, bool hasVideo, bool hasHeader, bool hasMonitor,
                 const std::string& confNumber);
    // Asks the far side of the call to call `number` instead (a blind
    // transfer); false when the request could not be sent. Its answers come
    // as CALL_TRANSFER_PROGRESS on the bus.
    bool transfer(int32_t callId, const std::string& number);
    // How the call placed for a transfer the far side of `callId` asked
    // (CALL_TRANSFER_ASKED) goes: 180 while it rings, 200 once answered, its
    // failure code (300 and up) when it failed.
    void notifyTransfer(int32_t callId, int32_t statusCode);
    void dialdtmf(const std::string& digits, int32_t callId);
    void playtone(const std::string& toneName, int32_t callId);
    void initTonePlayer();
    int32_t doMuteUnmute(float level);
    void setCallHasVideo(int32_t callId);
    bool getCallHasVideo(int32_t callId) const;

    // ---- Call video views (main thread) -------------------------------------
    void setCallVideoWindow(int32_t callId, plat::ViewPtr view);
    void setCallPreviewWindow(int32_t callId, plat::ViewPtr view);
    void setVideoParentWindow(int32_t callId, plat::ViewPtr view);
    plat::ViewPtr getCallVideoWindow(int32_t callId) const;
    plat::ViewPtr getCallPreviewWindow(int32_t callId) const;
    plat::ViewPtr getVideoParentWindow(int32_t callId) const;
    void waitingVideoParentView(plat::ViewPtr view);
    void setPreviewNormalSize();

    // ---- Incoming calls and call control -------------------------------------
    void onIncomingCall(const std::string& remoteNumber, const std::string& localNumber, const std::string& callId,
                        int32_t hasVideo, int32_t hasMeeting);
    void answerCall(int32_t callId, int32_t responseCode, bool hasVideo = true);
    // Toggles the call's hold; a call taken off hold holds the others first
    // (a swap), so the user talks on one call at a time.
    int32_t doHoldUnhold(int32_t callId);
    // Holds every other answered call that is not held yet (the engine's
    // hold: a re-INVITE with sendonly), each posted as CALL_HELD_FOR_ANOTHER;
    // a call answered while another is up runs this first, so the first
    // call's party does not hear the second call.
    void holdOtherCalls(int32_t takenCallId);
    void endCall(int32_t callId, bool hasVideo);
    void endCall(int32_t callId, bool hasVideo, bool hasTransfer);
    void endVideoConference(int32_t callId) { endCall(callId, true, false); }
    int32_t callConference(const std::string& number, const plat::Value& confInfo);
    // The count of call events so far; taken before placing a call, it lets
    // `watchCallEnd` tell that call's end from an earlier one's with its id.
    uint64_t callEventMark() const;
    // Runs `ended` once, on the main thread, when that call ends, with its
    // final status code and text and whether it was ever answered; for calls
    // that keep no call record (conference calls). `answered`, when given,
    // runs once on the main thread when the call is first answered.
    void watchCallEnd(int32_t callId, uint64_t sinceMark,
                      std::function<void(const std::string& statusCode, const std::string& statusText, bool answered)> ended,
                      std::function<void()> answered = {});
    int32_t videoCallConference(const std::string& number);
    int32_t makecallWithNumber(const std::string& number);
    void setViewParentWindow(int32_t callId, plat::ViewPtr view, plat::ViewPtr previewView);
    void setVideoPreviewParentWindow(int32_t callId, plat::ViewPtr previewView);
    void setServerCodec();
    void removeVideoView(int32_t callId);

    // ---- Instant messages -----------------------------------------------------
    // The push channel's receive notice (its object is the received text).
    void SRWebSocketDidReceiveMsessage(const NotificationEvent& event);
    void SRWebSocketDidOpen();
    static std::optional<plat::Value> convertjsonStringToDict(const std::optional<std::string>& text);
    void onIncomingMessage(const std::optional<std::string>& text, const std::string& remoteNumber,
                           const lumMessage& message, int32_t recordId);
    void showMessage(const std::string& title, const lumMessage& message, bool showAlert);
    void showMessageNotification(const std::string&) {}
    void getOfflineMessage(OfflineMessagesCallback completion = nullptr);
    void inviteMemberToConference(const ConferenceInvite& invite);
    void setIncomingMessageRead();
    // Runs a post of the conversation `remoteUuid` that goes by another road
    // (a document's) in its turn among the one-to-one texts: once those asked
    // for before it are answered; the texts asked for after it wait for its `done`.
    void postInTurn(const std::string& remoteUuid, OrderedPosts::Post post);
    // Stores, keeps and posts a one-to-one message; the record in state 1
    // (pending), or none when the agent is not set up. The row becomes 2 when
    // the service accepts the post and 4 when it refuses or fails.
    std::optional<lumMessageRecord> sendMsgToPhone(const std::string& phone, const std::string& localUuid,
                                                   const std::string& remoteUuid, const std::string& message,
                                                   int32_t messageType,
                                                   const std::optional<lumMessage>& messageObject = std::nullopt);
    // The signed-in account's messages that an earlier run stored and
    // posted but never saw answered (it was killed, or ended first) are
    // posted again, with the same content, and settled by the answer as
    // above. Runs once the agent is set up; rows being sent now are left alone.
    void sendUnansweredMessages();
    // Posts again, once and in order, the texts of this run whose post found
    // no service; called when the push socket opens and when the registrar
    // answers. A post that fails again keeps its row failed for the next time.
    void sendMessagesFailedWhileAway();

    // ---- Notices and alerts -----------------------------------------------------
    void showNotification(const std::optional<std::string>& number, const std::optional<std::string>& content);
    void alertMsgWithTitle(const std::string& title, const std::string& content);
    void dismissNotification() {}

    // ---- Presence, camera, desktop share, conference video --------------------------
    int subscribeToPresence(const std::string& userId);
    int unsubscribeToPresence(const std::string& userId);
    int unsubscribeToAllPresence();
    // One hold of an account's presence: the account is subscribed while any
    // hold of it lives, once however many hold it (`PresenceHolders.h`).
    std::shared_ptr<PresenceHold> holdPresence(const std::string& userId);
    PresenceHolders& presenceHolders();
    int setOnlineStatus(int status);
    int setOnlineStatusText(int status, int activity, const std::string& note);
    int startDesktopShare(int32_t callId);
    int stopDesktopShare(int32_t callId);
    int setDesktopImage(int32_t callId, int32_t type, const uint8_t* pixels, unsigned stride, unsigned width,
                        unsigned height);
    void request_show_main_screen(int32_t callId);
    void request_show_desktopshare(int32_t callId);
    void send_switch_upstream_request(int32_t callId, const std::string& descType);
    void send_call_action_command(int32_t callId, int32_t action, int32_t param, const std::string& target);
    void startOnvifVideoStream(int32_t callId, const std::string& url);
    void stopOnvifVideoStream(int32_t callId);
    int getOnvifDeviceCount();
    std::optional<std::string> getOnvifDeviceInfo(int32_t index);
    int startOnvif();
    void stopOnvif();
    void startOnvifPreview(const std::string& urls);
    void stopOnvifPreview();
    int getOnvifPreviewStatus();
    void swapOnvifVideo(bool swap);
    int getCameraCount();
    std::string getCameraName(int32_t index);
    void setVideoDevice(int32_t index);
    int getVideoDevice();
    void videoSetSettings(int width, int height, int frameRate, int bitRate);
    void set_display_layout_mode(int32_t mode);
    int get_speaker_screen_index(int32_t callId);
    void fix_speaker_screen(int32_t callId, int32_t index);
    void mute_unmute_multi_party_caller(int32_t party, bool isMyself, bool isMute);
    int getVideoStarted(int32_t callId);
    void sendVideoOrientationMessage(int32_t callId, const std::string& orientation);
    void enableIce(bool flag);
    int getSessionCount();
    int isPhoneNumberMatchPattern(const std::string& number, const std::string& pattern);
    std::vector<CameraEntry> getAllCameraIpAddress();
    // Splits one device text into an entry; none for fewer than four fields.
    static std::optional<CameraEntry> cameraEntryFromDeviceText(const std::string& text);

    // ---- Recording muxing ------------------------------------------------------
    // Starts ffmpeg to join the video and the audio file (see RecordingMuxer.h).
    void runFfmpegMuxing(const std::string& videoPath, const std::string& audioPath, const std::string& outPath);

    // The engine callback's body, on the raising thread.
    void handleEngineEvent(const char* name, const char* const* params);

    // The service's state, defined with its sources.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<PCMDataPlayer> player_;
    void observe();

    friend struct TelephonyInternals;
};

}  // namespace lumoro
