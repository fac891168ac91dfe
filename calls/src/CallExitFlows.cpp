// Ending the calls of a call screen and closing it: the end button and the
// end menu, the control interface's hang-up, the two exits a meeting's
// upstream switch asks for, leaving and stopping meetings, and the
// video-receive time-out of one call.

#include "CallObserverTokens.h"
#include "CallScreenSupport.h"
#include "calls/CallClock.h"
#include "calls/CallScreenNames.h"
#include "calls/CallViewController.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Popover.h"
#include "service/control/ResponseAgentStatus.h"
#include "service/lumRestfulAPI.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/menus/OVMenuPopover.h"
#include "uikit/screens/changeWindowController.h"

namespace lumoro {

using namespace callscreen;

namespace {

std::string textOf(const plat::Value& reply, const char* key) {
    if (!reply.is_object()) return {};
    auto found = reply.find(key);
    if (found == reply.end()) return {};
    return found->is_string() ? found->get<std::string>() : plat::writeJson(*found);
}

}  // namespace

void CallViewController::endLeg(int32_t callId, bool hasVideo) {
    // The service reads a negative id as "the first call it has", which
    // may be another screen's: a screen whose call was never placed ends nothing.
    if (callId < 0) {
        LUM_LOG_INFO("No call to end: the call screen's call was never placed");
        return;
    }
    telephony().endCall(callId, hasVideo);
}

void CallViewController::closeScreen() {
    stopMemberShares();
    if (context_.store) context_.store->setIsVideoCalling(false);
    if (windowControl_ && windowControl_->window()) windowControl_->window()->close();
    windowControl_.reset();
    StopTimer();
    if (callWindow_) callWindow_->close();
    if (context_.store) context_.store->setWindowSize({kWindowWidth, kWindowHeight});
    NotificationCenter::defaultCenter().post(CLOSEWINDOW);
    NotificationCenter::defaultCenter().removeObserver(observer_->monitor.get());
    closed_ = true;
}

void CallViewController::sendLegLoop(char variant, int32_t callId, bool) {
    // The legs are ended later on the main queue, after the window has closed.
    auto me = self();
    plat::dispatchMain([me, variant, callId] {
        const bool v = me->mShowCamera_;
        auto& engine = me->engine();
        const bool meeting = me->mMeetingKey_.has_value();
        const std::string joinHost = me->defaults().string("join_host");
        auto stopShare = [&](const CallLegEntry& leg) {
            if (leg.isShareView == "1") engine.stopDesktopShare(leg.callId());
        };
        const std::vector<CallLegEntry> legs = me->callIdArray_;
        if (variant == 'A') {
            if (!legs.empty()) {
                for (const CallLegEntry& leg : legs) {
                    if (meeting && leg.callphone != joinHost) {
                        LUM_LOG_RAW(plat::log::Level::Info, "send_switch_upstream_request type0");
                        engine.sendSwitchUpstreamRequest(leg.callId(), "type0");
                    }
                    me->endLeg(leg.callId(), v);
                    stopShare(leg);
                }
            } else {
                if (meeting && me->mCallPhone_ != joinHost) engine.sendSwitchUpstreamRequest(me->mCallid_, "type0");
                me->endLeg(me->mCallid_, v);
            }
            me->mMeetingKey_.reset();
        } else if (legs.size() >= 2) {
            for (const CallLegEntry& leg : legs) {
                const bool given = leg.callId() == callId;
                if (variant == 'B') {
                    if (given) continue;
                    if (meeting) engine.sendSwitchUpstreamRequest(leg.callId(), "type0");
                    me->endLeg(leg.callId(), v);
                    stopShare(leg);
                } else if (given) {
                    LUM_LOG_RAW(plat::log::Level::Info, "doExitCallTypeTwo joinHost");
                    me->endLeg(leg.callId(), v);
                } else {
                    if (meeting) {
                        LUM_LOG_RAW(plat::log::Level::Info, "doExitCallTypeTwo no joinHost");
                        engine.sendSwitchUpstreamRequest(leg.callId(), "type0");
                    }
                    me->endLeg(leg.callId(), v);
                    stopShare(leg);
                }
            }
        }
        me->callIdArray_.clear();
        me->isVideo_ = false;
        me->clearMeetingDefaults();
        me->lingerOrFinish();
    });
}

void CallViewController::leaveBeforeExit(const std::string& logPrefix) {
    if (!mMeetingKey_) return;
    setVideoResolution();
    leaveRequest(logPrefix);
}

void CallViewController::tearDownScreen(char legLoop, int32_t callId) {
    stopShareDesktop();
    if (mIsOnvif_) {
        engine().stopOnvifVideoStream(mCallid_);
        mIsOnvif_ = false;
    }
    sendLegLoop(legLoop, callId, mShowCamera_);
    closeScreen();
    followTheRemainingCall();
    isHangup_ = false;
}

void CallViewController::doExitCall() {
    if (closed_) return;
    leaveBeforeExit("doExitCall");
    tearDownScreen('A', mCallid_);
    stopOwnMeeting();
    telephony().stopOnvifPreview();
    engine().resetRtspCameras();
}

void CallViewController::doExitCallTypeOne(int32_t callId) {
    if (closed_) return;
    tearDownScreen('B', callId);
}

void CallViewController::doExitCallTypeTwo(int32_t callId) {
    if (closed_) return;
    leaveBeforeExit("doExitCallTypeTwo");
    tearDownScreen('C', callId);
}

void CallViewController::hangup() { doExitCall(); }

void CallViewController::leaveRequest(const std::string& logPrefix) {
    if (!context_.api) {
        LUM_LOG_WARN("%s: no service client for the leave request", logPrefix.c_str());
        return;
    }
    const std::string own = context_.store ? context_.store->mCallId().value_or("") : std::string();
    context_.api->updateJoinMeetingInfo(
        mMeetingKey_.value_or(""), "leave", own,
        [logPrefix](const plat::Value& reply, const std::optional<RestError>& error) {
            if (error) {
                LUM_LOG_RAW(plat::log::Level::Info, "%s", error->message.c_str());
                return;
            }
            LUM_LOG_RAW(plat::log::Level::Info, "%s updateJoinMeetingInfo results = %s", logPrefix.c_str(),
                        plat::writeJson(reply).c_str());
        });
}

void CallViewController::leaveMeeting() {
    setVideoResolution();
    leaveRequest("leaveMeeting");
}

void CallViewController::stopOwnMeeting() {
    if (defaults().string("StartMeetingKey") != "1" || !context_.api) return;
    auto me = self();
    context_.api->stopMeeting(defaults().string("meetingkey"),
                              [me](const plat::Value& reply, const std::optional<RestError>& error) {
                                  if (error) {
                                      LUM_LOG_RAW(plat::log::Level::Info, "stopMeetingKey error = %s",
                                                  error->message.c_str());
                                      return;
                                  }
                                  LUM_LOG_RAW(plat::log::Level::Info, "stopMeetingKey result = %s",
                                              plat::writeJson(reply).c_str());
                                  me->alertMsgWithTitle(localized("meeting"), textOf(reply, "message"));
                                  if (textOf(reply, "status") == "ok") {
                                      me->defaults().remove("StartMeetingKey");
                                      me->defaults().synchronize();
                                  }
                              });
}

void CallViewController::hangUpCallId(const NotificationEvent& event) {
    plat::Value callText;
    if (event.userInfo)
        if (const auto* value = event.userInfo->get<plat::Value>("call_id")) callText = *value;
    LUM_LOG_RAW(plat::log::Level::Info, "onVideoReceiveTimeout dict = %s", plat::writeJson(callText).c_str());
    std::weak_ptr<CallViewController> weak = self();
    plat::runOnMainQueue([weak, callText] {
        auto me = weak.lock();
        if (!me || me->closed_ || !callText.is_string()) return;
        const std::string text = callText.get<std::string>();
        const int32_t callId = CallLegEntry{text, "", "0", "0"}.callId();
        if (!me->isOwnCall(callId)) {
            LUM_LOG_INFO("Video time-out of call %s, which is not this screen's: ignored", text.c_str());
            return;
        }
        me->endLeg(callId, true);
        const size_t before = me->callIdArray_.size();
        for (auto it = me->callIdArray_.rbegin(); it != me->callIdArray_.rend(); ++it) {
            if (it->callid == text) {
                me->callIdArray_.erase(std::next(it).base());
                break;
            }
        }
        if (before > 1) return;
        me->StopTimer();
        if (me->callWindow_) me->callWindow_->close();
        me->callWindow_.reset();
        if (me->context_.store) me->context_.store->setWindowSize({kWindowWidth, kWindowHeight});
        NotificationCenter::defaultCenter().removeObserver(me->observer_->timeout.get());
        NotificationCenter::defaultCenter().post(CLOSEWINDOW);
        NotificationCenter::defaultCenter().removeObserver(me->observer_->monitor.get());
        me->closed_ = true;
        me->lingerOrFinish();
    });
}

void CallViewController::showComposeMenu() {
    if (!exitButton_ || !menuPopover_) return;
    exitButton_->setSelected(true);
    if (menuPopover_->isShown()) return;
    std::weak_ptr<OVImageButton> button = exitButton_;
    menuPopover_->didCloseBlock = [button](OVMenuPopover&) {
        if (auto b = button.lock()) b->setSelected(false);
    };
    menuPopover_->showRelativeToRect(exitButton_->bounds(), *exitButton_, plat::RectEdge::MinY);
}

}  // namespace lumoro
