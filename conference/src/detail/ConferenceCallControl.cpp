// The detail screen's call and conference control: its own conference call,
// the owner's start (room, record, dial-outs), the conference-wide switches,
// the video conference and the deletion with its notices.

#include <cstdio>

#include "../records/ConferenceJson.h"
#include "../screens/ConferenceScreenSupport.h"
#include "conference/ConferenceContext.h"
#include "conference/detail/ConferenceMainUIViewController.h"
#include "conference/video/VideoConferenceViewController.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/images/NamedImages.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "service/lumRestfulAPI.h"
#include "sipengine/engine/VideoDevices.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/screens/OVModalWindow.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {
namespace {

using namespace conference_screens;

constexpr int kCameraRotation = 90;

phoneCallCenter* telephony() { return &ConferenceContext::telephonyService(); }

// A string-table pattern with its "%@" places filled in turn (by substitution: the pattern is a resource).
std::string filled(std::string pattern, std::initializer_list<std::string> values) {
    // The search goes on behind each inserted value, so a "%@" inside a value is not filled
    // itself. "%@: %@" with "100" and "busy" becomes "100: busy". Surplus values are ignored and
    // surplus places stay as they are.
    size_t at = 0;
    for (const std::string& value : values) {
        if ((at = pattern.find("%@", at)) == std::string::npos) break;
        pattern.replace(at, 2, value);
        at += value.size();
    }
    return pattern;
}

// rfind with position 0 can match only at the start, so this is a prefix test: "7881" passes,
// "1788" does not.
bool isServiceId(const std::string& id) { return id.rfind("788", 0) == 0 || id.rfind("799", 0) == 0; }

// The switches' replies are only logged.
RestCallback logReply() {
    return [](const plat::Value& reply, const std::optional<RestError>& error) {
        if (!error) LUM_LOG_INFO("%s", logText(reply).c_str());
    };
}

// Shows a switch on (the pressed image in the normal state) or off.
void showSwitch(OVImageButton& button, bool on, plat::ImagePtr nor, plat::ImagePtr pressed) {
    // The two images trade places when the switch is on, so pressing an active button briefly
    // shows its off image.
    if (on) setImages(button, std::move(pressed), std::move(nor));
    else setImages(button, std::move(nor), std::move(pressed));
}

}  // namespace

void ConferenceMainUIViewController::showStartImages(bool on) {
    // Call events and replies can lead here as well as button presses, so a missing header is
    // tolerated.
    if (!headerView_) return;
    OVImageButton& button = *headerView_->confButtonsView()->stopStartConfButton();
    if (on) setImages(button, image_icon_conference_end_call_nor(), image_icon_conference_end_call_pressed());
    else setImages(button, image_icon_conference_call_nor(), image_icon_conference_call_pressed());
}

// One button serves for start and stop. A running call is left whatever the role; otherwise the
// owner first reserves a room through RefreshConferenceInfo, while other members dial in directly.
void ConferenceMainUIViewController::doConfStartOrStop() {
    if (mIsAudioStarted) {
        leaveAudioSession();
        showStartImages(false);
        return;
    }
    if (!conference_) return;
    // A press while the owner's start is still under way would reserve a second room.
    if (mIsStarting) return;
    if (mIsHost) RefreshConferenceInfo();
    else joinAudioConference();
    // The owner's start only finishes later, so mIsStarting already counts as on. For a guest the
    // call has been tried by now, and mIsAudioStarted tells whether it was placed.
    showStartImages(mIsStarting || mIsAudioStarted);
}

// Starts the conference as its owner in a fixed order: reserve a room, store its numbers and name
// in the record, save the record, then dial out to the members and join. mIsStarting stays true
// throughout and blocks a second press. Each exit on which the screen still exists has to clear
// it, or the start button would stay blocked.
void ConferenceMainUIViewController::RefreshConferenceInfo() {
    if (!conference_) return;
    mIsStarting = true;
    std::weak_ptr<ConferenceMainUIViewController> weak = self();
    // The callbacks keep the conference the room was reserved for, so the reply is written to that
    // record even if the screen has moved to another. The screen itself is held weakly and may
    // close in between.
    lumConferencePtr conference = conference_;
    ConferenceContext::restApi().reservePCNConference(conference->hasVideo, [weak, conference](const plat::Value& reply,
                                                                        const std::optional<RestError>& error) {
        auto screen = weak.lock();
        if (!screen) return;
        // A reply without an error can still lack the room, so anything but an object under
        // "conference" is treated as a failure.
        const plat::Value* room = reply.is_object() && reply.contains("conference") ? &reply.at("conference") : nullptr;
        if (error || !room || !room->is_object()) {
            LUM_LOG_ERROR("the conference room could not be reserved: %s",
                          error ? error->message.c_str() : logText(reply).c_str());
            screen->mIsStarting = false;
            return;
        }
        // The reply is only lent to this callback, while the block below runs later, so it needs
        // its own copy.
        plat::Value roomCopy = *room;
        plat::dispatchMain([weak, conference, roomCopy] {
            auto screen = weak.lock();
            if (!screen) return;
            using conference_json::optionalTextOf;
            // These fields must be filled before anyone is dialled: inviteNativeMember passes
            // serverConfName to the service as the room to call into.
            conference->dialInNumber = optionalTextOf(roomCopy, "dialin_number");
            conference->hostAccess = optionalTextOf(roomCopy, "host_access");
            conference->guestAccess = optionalTextOf(roomCopy, "guest_access");
            conference->serverConfName = optionalTextOf(roomCopy, "name");
            conference->isNew = false;
            conference->save([weak](bool success) {
                auto screen = weak.lock();
                if (!screen) return;
                // Without a saved record no one is called, neither the members nor this user.
                if (!success) {
                    LUM_LOG_ERROR("the conference record was not updated; the call is not placed");
                    screen->mIsStarting = false;
                    return;
                }
                plat::dispatchMain([weak] {
                    auto screen = weak.lock();
                    if (!screen) return;
                    // Cleared before joining because joinAudioConference takes over from here with
                    // mIsAudioStarted. The members' dial-outs are requested first, without waiting
                    // for their replies.
                    screen->mIsStarting = false;
                    screen->inviteMemberToConference();
                    screen->joinAudioConference();
                });
            });
        });
    });
}

void ConferenceMainUIViewController::inviteMemberToConference() {
    if (!conference_ || !conference_->getConfMembers()) return;
    for (const auto& member : *conference_->getConfMembers())
        if (!member->isMyOwn()) inviteNativeMember(*member);
}

void ConferenceMainUIViewController::inviteNativeMember(const lumConferenceMember& member) {
    if (!conference_) return;
    // A native member is reached by phone number, stripped of special characters, and any other by
    // user id. A missing value becomes an empty target.
    const std::string target = member.isNativeMember ? RemoveSpecialCharacter(member.phoneNumber.value_or(""))
                                                     : member.lumUserId.value_or("");
    lumConferencePtr conference = conference_;
    ConferenceContext::restApi().makeCallToConfMember(
        target, conference->serverConfName.value_or(""), dialOutDestination(*conference, ConferenceContext::restApi().mUrlRoot()),
        [target, conference](const plat::Value& reply, const std::optional<RestError>& error) {
            if (error) {
                LUM_LOG_ERROR("makeCallToUser error: %s", error->message.c_str());
                return;
            }
            LUM_LOG_INFO("makeCallToUser successful: %s", conference_json::textOf(reply, "status").c_str());
            // The written invitation follows only after the service accepted the dial-out, and
            // only for ids with one of the service prefixes; other targets get just the call.
            if (isServiceId(target)) sendToMember(target, inviteText(*conference), kInviteStoredType);
        });
}

// Places this user's own call and starts watching it. The role chooses the number to dial, and the
// outcome is known on return only as placed or not placed; answer and end arrive later through the
// two callbacks.
void ConferenceMainUIViewController::joinAudioConference() {
    if (!conference_) return;
    notifyJoinConference();
    const std::string number = conferenceNumber(*conference_, mIsHost);
    phoneCallCenter* center = telephony();
    if (!center) {
        LUM_LOG_ERROR("no telephony service to place the conference call");
        return;
    }
    // Taken before the call is placed and handed to watchCallEnd below, so that a call ending
    // between the two steps can still be told apart from older events.
    const uint64_t mark = center->callEventMark();
    if (conference_->hasVideo) {
        mCallId = center->videoCallConference(number);
        auto videoView = plat::View::make();
        auto preview = plat::View::make(plat::Rect(150, 700, 30, 50));
        // The views can only be attached after the call is placed, since this needs its id.
        center->setViewParentWindow(mCallId, videoView, preview);
        setCameraRotation(kCameraRotation);
    } else {
        mCallId = center->callConference(number, plat::Value::object());
    }
    // A call the service could not place is no call to leave later.
    mIsAudioStarted = mCallId >= 0;
    // A call that was not placed gets no watcher, so the button is reset and the user told here.
    if (!mIsAudioStarted) {
        LUM_LOG_ERROR("the conference call to %s was not placed", number.c_str());
        showStartImages(false);
        if (links_.shell)
            links_.shell->alert(LocalizedStringTable::lookup("Conference.Call"),
                                filled(LocalizedStringTable::lookup("Conference.CallNotPlaced"), {number}));
        return;
    }
    std::weak_ptr<ConferenceMainUIViewController> weak = self();
    // The callbacks carry this copy, because mCallId may already belong to a newer call when they
    // run.
    const int32_t callId = mCallId;
    // A leftover answer time from an earlier call would make showCallState display a running
    // duration instead of the connecting text.
    callAnsweredAt_.reset();
    showCallState();
    center->watchCallEnd(
        callId, mark,
        [weak, callId, number](const std::string& code, const std::string& text, bool answered) {
            if (auto screen = weak.lock()) screen->conferenceCallEnded(callId, number, code, text, answered);
        },
        [weak, callId, number] {
            if (auto screen = weak.lock()) screen->conferenceCallAnswered(callId, number);
        });
}

void ConferenceMainUIViewController::conferenceCallAnswered(int32_t callId, const std::string& number) {
    // Ignores reports for a call already left or replaced. A repeated report for the same call is
    // dropped too, as it would restart the count.
    if (!mIsAudioStarted || mCallId != callId || callAnsweredAt_) return;
    LUM_LOG_INFO("the conference call %d to %s is up", callId, number.c_str());
    // The steady clock is unaffected by changes to the system time, so the duration cannot jump.
    callAnsweredAt_ = std::chrono::steady_clock::now();
    std::weak_ptr<ConferenceMainUIViewController> weak = self();
    // The ticks only trigger a redraw; the time is computed from the answer moment, so late or
    // missed ticks do not add up to an error.
    callClock_ = plat::Timer::scheduled(1.0, true, [weak](plat::Timer&) {
        if (auto screen = weak.lock()) screen->showCallState();
    });
    // Shows 00:00 at once instead of keeping the connecting text until the first tick.
    showCallState();
}

// Derives the header text from two values: no started call gives an empty text, a started call
// without an answer time gives the connecting text, and with one the elapsed time.
void ConferenceMainUIViewController::showCallState() {
    if (!headerView_) return;
    if (!mIsAudioStarted) return headerView_->showCallState({});
    if (!callAnsweredAt_) return headerView_->showCallState(LocalizedStringTable::lookup("Conference.CallConnecting"));
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() -
                                                                          *callAnsweredAt_).count();
    char time[32];
    // 125 seconds give "02:05". Minutes are not carried into hours, so 3725 seconds give "62:05".
    std::snprintf(time, sizeof time, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    headerView_->showCallState(filled(LocalizedStringTable::lookup("Conference.CallUp"), {time}));
}

// Callers must set mIsAudioStarted to false first: the answer time is cleared here, and
// showCallState would otherwise fall back to the connecting text. Calling it without a running
// clock is allowed.
void ConferenceMainUIViewController::stopCallClock() {
    if (callClock_) callClock_->invalidate();
    callClock_.reset();
    callAnsweredAt_.reset();
    showCallState();
}

void ConferenceMainUIViewController::conferenceCallEnded(int32_t callId, const std::string& number,
                                                         const std::string& statusCode, const std::string& statusText,
                                                         bool answered) {
    // leaveAudioSession resets mCallId, so the end report for a call this user hung up stops here
    // and sends no second leave notice.
    if (!mIsAudioStarted || mCallId != callId) return;
    LUM_LOG_INFO("the conference call %d to %s ended: %s %s", callId, number.c_str(), statusCode.c_str(),
                 statusText.c_str());
    notifyLeaveConference();
    mCallId = -1;
    mIsAudioStarted = false;
    stopCallClock();
    showStartImages(false);
    // The end of an answered call is normal and needs no alert; only a call that never came up is
    // explained to the user.
    if (answered) return;
    // Code "486" with text "Busy Here" is shown as "486 Busy Here"; without a text the code stands
    // alone.
    const std::string reason = statusText.empty() ? statusCode : statusCode + " " + statusText;
    if (links_.shell)
        links_.shell->alert(LocalizedStringTable::lookup("Conference.Call"),
                            filled(LocalizedStringTable::lookup("Conference.CallFailed"), {number, reason}));
}

// Hangs up on this side: sends the leave notice, ends the call if there is a valid id and clears
// the call state. The button images are left to the caller, as stopConfAndUpdateButtons and
// doConfStartOrStop show.
void ConferenceMainUIViewController::leaveAudioSession() {
    notifyLeaveConference();
    phoneCallCenter* center = telephony();
    // A negative id would end whichever call the service recorded first.
    if (center && mCallId >= 0) {
        // A video call has its own way of being ended, so this choice must match the one made in
        // joinAudioConference, which also went by hasVideo.
        if (conference_ && conference_->hasVideo) center->endVideoConference(mCallId);
        else center->endCall(mCallId, false);
    }
    mCallId = -1;
    mIsAudioStarted = false;
    stopCallClock();
}

void ConferenceMainUIViewController::stopConfAndUpdateButtons() {
    leaveAudioSession();
    showStartImages(false);
}

void ConferenceMainUIViewController::doVideoConfStartOrStop() {
    if (!conference_) return;
    // With a call running, this press takes the stop branch, so the user is not in the conference
    // twice.
    if (mIsAudioStarted) doConfStartOrStop();
    auto screen = OVViewController::make<VideoConferenceViewController>(links_);
    screen->setMConference(conference_);
    screen->mIsHost = mIsHost;
    notifyJoinConference();
    // The screen gets its conference, role and number before it is presented, so they are in place
    // when it appears.
    screen->setMConfNum(conferenceNumber(*conference_, mIsHost));
    // Only one video window is kept; an earlier one is dismissed before its pointer is replaced.
    if (videoWindow_) videoWindow_->dismiss();
    videoWindow_ = OVModalWindow::present(screen, LocalizedStringTable::lookup("Video Conference"));
    screen->setModalWindow(videoWindow_);
}

// ---- Conference-wide switches ---------------------------------------------------------------

void ConferenceMainUIViewController::muteConference() {
    if (!conference_) return;
    // The flag and the image change at once, ahead of the service's reply, so the button shows
    // what was last requested. The speaker and lock switches below follow the same pattern, each
    // with its own flag.
    mIsMuteConf = !mIsMuteConf;
    showSwitch(*headerView_->confButtonsView()->muteConfButton(), mIsMuteConf, image_icon_conference_member_mute_nor(),
               image_icon_conference_member_mute_pressed());
    ConferenceContext::restApi().muteUnmuteConference(conference_->serverConfName.value_or(""), mIsMuteConf, logReply());
}

void ConferenceMainUIViewController::turnSpeakerConference() {
    if (!conference_) return;
    mIsDeafConf = !mIsDeafConf;
    showSwitch(*headerView_->confButtonsView()->speakerButton(), mIsDeafConf, image_icon_conference_member_deaf_nor(),
               image_icon_conference_member_deaf_pressed());
    ConferenceContext::restApi().deafUndeafConference(conference_->serverConfName.value_or(""), mIsDeafConf, logReply());
}

void ConferenceMainUIViewController::lockConference() {
    if (!conference_) return;
    mIsLockCOnf = !mIsLockCOnf;
    showSwitch(*headerView_->confButtonsView()->lockConfButton(), mIsLockCOnf, image_icon_conference_member_lock_nor(),
               image_icon_conference_member_lock_pressed());
    ConferenceContext::restApi().lockUnlockConference(conference_->serverConfName.value_or(""), mIsLockCOnf, logReply());
}

// Sets a level on this user's telephony service: 0 when muted, 8 otherwise. It sends nothing to
// the conference service and leaves mIsMuteConf alone, unlike muteConference.
void ConferenceMainUIViewController::isMutedConference(bool muted) {
    constexpr float kUnmutedLevel = 8.0f;
    if (phoneCallCenter* center = telephony()) center->doMuteUnmute(muted ? 0.0f : kUnmutedLevel);
}

// ---- Deletion -------------------------------------------------------------------------------

void ConferenceMainUIViewController::deleteConference() {
    // Only the owner may delete the conference; for anyone else the control does nothing.
    if (!mIsHost || !conference_) return;
    if (!links_.shell) {
        logUnsetLink("ConferenceLinks.shell", "the deletion of the conference");
        return;
    }
    std::weak_ptr<ConferenceMainUIViewController> weak = self();
    // The confirmation and the requests run outside this class and report back through these
    // callbacks. Each holds the screen weakly, as the user may leave it while they are pending.
    ConferenceDeletion deletion;
    deletion.conference = [weak]() -> const lumConference* {
        auto screen = weak.lock();
        // The pointer is borrowed and stays valid only while the screen keeps its conference, so
        // it should be fetched anew for each use. Null means that the screen or its conference is
        // gone.
        return screen && screen->conference_ ? &*screen->conference_ : nullptr;
    };
    deletion.webDeleteArrived = [weak](const plat::Value& reply, bool failed) {
        if (auto screen = weak.lock()) screen->webDeleteArrived(reply, failed);
    };
    deletion.callEnded = [weak] {
        if (auto screen = weak.lock()) screen->restoreConferenceDefaultState();
    };
    deletion.afterRequests = [weak] {
        if (auto screen = weak.lock(); screen && screen->mIsAudioStarted) screen->stopConfAndUpdateButtons();
    };
    confirmConferenceDeletion(*links_.shell, std::move(deletion));
}

// Finishes the deletion once the service has answered. Local data is removed only after a
// confirmed success, so a failed or refused request leaves the conference usable here.
void ConferenceMainUIViewController::webDeleteArrived(const plat::Value& reply, bool failed) {
    if (failed || !conference_) {
        LUM_LOG_ERROR("the conference was not deleted at the service; the local conference stays");
        return;
    }
    // A refusal is no deletion: the members keep their conference and so does this user.
    if (!replyOk(reply)) {
        LUM_LOG_ERROR("the service refused to delete the conference: %s", logText(reply).c_str());
        return;
    }
    // Comes first because the notices need the member list and group id of the conference that is
    // about to be removed.
    notifyDeleteConference();
    // Leaving clears mIsAudioStarted, so the same check in isDeletedConference finds nothing to do
    // and the leave notice goes out once.
    if (mIsAudioStarted) leaveAudioSession();
    isDeletedConference();
    if (links_.shell) links_.shell->backOrClose();
    else logUnsetLink("ConferenceLinks.shell", "leaving the deleted conference's screen");
    // Sent last, so that listeners reloading their data find the conference already removed from
    // the store.
    Notification::performData(WHATSUP_UPDATE);
}

void ConferenceMainUIViewController::isDeletedConference() {
    if (!conference_) return;
    // Repeated here so that callers other than webDeleteArrived do not delete the record under a
    // running call.
    if (mIsAudioStarted) leaveAudioSession();
    sqlBase& store = *ConferenceContext::current().store;
    // Both the messages and the conference record are found by this group id, so it is read once
    // and used for both.
    const std::string group = conference_->groupUuid.value_or("");
    store.deleteGroupMessagesTab(group);
    store.deleteConferenceInfo(group);
}

void ConferenceMainUIViewController::restoreConferenceDefaultState() {
    // The role is cleared along with the call flags, so deleteConference does nothing afterwards.
    // mIsAudioStarted has to be false before stopCallClock for the header text to become empty.
    mIsHold = mIsAudioStarted = mIsHost = mIsMuted = false;
    stopCallClock();
    mIsMuteConf = mIsDeafConf = mIsLockCOnf = mIsJoiningAudio = false;
}

// ---- Notices --------------------------------------------------------------------------------

void ConferenceMainUIViewController::notifyJoinConference() {
    if (conference_) sendMessageToConference(noticeText(conference_->groupUuid.value_or(""), "join"));
}

void ConferenceMainUIViewController::notifyLeaveConference() {
    if (conference_) sendMessageToConference(noticeText(conference_->groupUuid.value_or(""), "leave"));
}

void ConferenceMainUIViewController::notifyDeleteConference() {
    if (!conference_) return;
    // The text is the same for all members and built once. Unlike join and leave, which go out as
    // a single group message, this notice is sent to each member separately.
    const std::string text = noticeText(conference_->groupUuid.value_or(""), "removeall");
    for (const std::string& id : conference_->getConfMembersPhoneNum()) sendToMember(id, text, kNoticeType);
}

void ConferenceMainUIViewController::sendMessageToConference(const std::string& text) {
    if (!conference_) return;
    const ConferenceContext& context = ConferenceContext::current();
    // The stored "myPhone" setting takes precedence as the sender; ownNumber serves when the
    // setting or the whole defaults store is missing.
    const std::string sender = context.defaults ? context.defaults->string("myPhone", ownNumber()) : ownNumber();
    ConferenceContext::restApi().sendConfMessage(sender, conference_->groupUuid.value_or(""), text, conference_->password.value_or(""),
                          [](const plat::Value&, const std::optional<RestError>& error) {
                              // The outcome is only logged: a notice that fails does not hold up
                              // the join or leave that sent it.
                              LUM_LOG_INFO("%s", error ? "send group message failure" : "send group message Successful");
                          });
}

}  // namespace lumoro
