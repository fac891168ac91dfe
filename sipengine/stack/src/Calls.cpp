// The call table: INVITE sessions on libre's sipsess, their states, SDP
// offer and answer through the media handler, INFO and REFER.

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "EndpointImpl.h"
#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "sipengine/stack/MediaControlInfo.h"
#include "sipengine/stack/MediaSwitches.h"
#include "sipengine/stack/NatTypeStore.h"
#include "sipengine/stack/SdpText.h"

namespace lumoro::stack {

namespace {

struct mbuf* bufferOf(const std::string& text) {
    struct mbuf* mb = mbuf_alloc(text.size() + 1);
    if (!mb) return nullptr;
    (void)mbuf_write_mem(mb, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    mb->pos = 0;
    return mb;
}

bool hasUsableAudio(const SdpText& sdp) {
    for (const auto& line : sdp.media) {
        if (line.type == "audio" && line.port != 0) return true;
    }
    return false;
}

bool holdsUs(const SdpText& remoteSdp) {
    for (const auto& line : remoteSdp.media) {
        if (line.type != "audio") continue;
        const std::string dir = line.direction();
        return dir == "sendonly" || dir == "inactive";
    }
    return false;
}

// Video lines both sides keep open (a port on each side).
int videoLinesInUse(const SdpText& local, const SdpText& remote) {
    int count = 0;
    for (size_t i = 0; i < local.media.size() && i < remote.media.size(); ++i) {
        const bool video = local.media[i].type == "video";
        count += video && local.media[i].port != 0 && remote.media[i].port != 0 ? 1 : 0;
    }
    return count;
}

int videoLinesOffered(const SdpText& offer) {
    int count = 0;
    for (const auto& line : offer.media) count += line.type == "video" && line.port != 0 ? 1 : 0;
    return count;
}

bool isUri(const std::string& uri) {
    std::string bare = !uri.empty() && uri.front() == '<' ? uri.substr(1) : uri;
    return (bare.rfind("sip:", 0) == 0 || bare.rfind("sips:", 0) == 0) && uri.find_first_of("\r\n") == std::string::npos;
}

// libre wants a reason phrase with every status line.
const char* reasonPhrase(int code) {
    switch (code) {
    case 180: return "Ringing";
    case 181: return "Call Is Being Forwarded";
    case 182: return "Queued";
    case 183: return "Session Progress";
    case 200: return "OK";
    case 202: return "Accepted";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 415: return "Unsupported Media Type";
    case 480: return "Temporarily Unavailable";
    case 486: return "Busy Here";
    case 487: return "Request Terminated";
    case 488: return "Not Acceptable Here";
    case 500: return "Server Internal Error";
    case 503: return "Service Unavailable";
    case 600: return "Busy Everywhere";
    case 603: return "Decline";
    default: break;
    }
    if (code < 200) return "Session Progress";
    if (code < 300) return "OK";
    if (code < 400) return "Redirect";
    if (code < 500) return "Request Failure";
    if (code < 600) return "Server Failure";
    return "Global Failure";
}

void logInfoResponse(int err, const struct sip_msg* msg, void*) {
    if (err) LUM_LOG_WARN("INFO failed: %s", strerror(err));
    else if (msg && msg->scode >= 300) LUM_LOG_WARN("INFO answered %u", msg->scode);
}

}  // namespace

CallSlot* Endpoint::Impl::call(int callId) {
    if (callId < 0 || callId >= kMaxCalls) return nullptr;
    CallSlot& slot = calls[size_t(callId)];
    return slot.used ? &slot : nullptr;
}

CallSlot* Endpoint::Impl::freeCall() {
    for (auto& slot : calls) {
        if (!slot.used) return &slot;
    }
    return nullptr;
}

void Endpoint::Impl::resetCall(CallSlot& slot) {
    slot.referSub = static_cast<struct sipsub*>(mem_deref(slot.referSub));
    slot.referNot = static_cast<struct sipnot*>(mem_deref(slot.referNot));
    slot.referNotified = false;
    slot.sess = static_cast<struct sipsess*>(mem_deref(slot.sess));
    const int id = slot.id;
    const unsigned generation = slot.generation + 1;
    slot = CallSlot{};
    slot.id = id;
    slot.generation = generation;
    slot.owner = this;
}

void Endpoint::Impl::releaseCallLater(CallSlot& slot) {
    if (slot.mediaStarted) {
        media->mediaStop(slot.id);
        slot.mediaStarted = false;
    }
    // libre may still be inside one of this session's handlers.
    CallSlot* target = &slot;
    const unsigned generation = slot.generation;
    thread.post([this, target, generation] {
        if (target->used && target->generation == generation) resetCall(*target);
    });
}

void Endpoint::Impl::setState(CallSlot& slot, InviteState state, const struct sip_msg* msg) {
    setState(slot, state, msg, callbacks.onCallState ? headersOf(msg) : HeaderList{});
}

void Endpoint::Impl::setState(CallSlot& slot, InviteState state, const struct sip_msg* msg, HeaderList headers) {
    setStates(slot, {state}, msg, std::move(headers));
}

void Endpoint::Impl::setStates(CallSlot& slot, std::initializer_list<InviteState> states, const struct sip_msg* msg,
                               HeaderList headers) {
    if (msg && !msg->req) {
        slot.lastStatus = msg->scode;
        slot.lastStatusText = plText(msg->reason);
    }
    // One event for all states: the headers are copied from the message once.
    CallEvent event;
    event.statusCode = slot.lastStatus;
    event.reason = slot.lastStatusText;
    event.headers = std::move(headers);
    for (const InviteState state : states) {
        slot.state = state;
        event.state = state;
        LUM_LOG_DEBUG("Call %d state changed to %s (%d %s)", slot.id, inviteStateName(state), slot.lastStatus,
                     slot.lastStatusText.c_str());
        if (callbacks.onCallState) callbacks.onCallState(slot.id, event);
    }
}

void Endpoint::Impl::raiseUserEvent(CallSlot& slot, const std::string& name, const std::string& value) {
    if (!callbacks.onCallState) return;
    LUM_LOG_DEBUG("get SIP INFO for XML call back  calling on_call_state");
    CallEvent event;
    event.kind = CallEvent::Kind::User;
    event.state = slot.state;
    event.statusCode = slot.lastStatus;
    event.userName = name;
    event.userValue = value;
    callbacks.onCallState(slot.id, event);
}

void Endpoint::Impl::decideAudioPath(const SdpText& sdp) {
    for (const auto& line : sdp.media) {
        if (line.type != "audio") continue;
        const bool p2p = sdp.usesIce(line);
        if (p2p) LUM_LOG_DEBUG("pjsua_media_channel_init, audio is P2P");
        else LUM_LOG_DEBUG("pjsua_media_channel_init, audio is none P2P");
        MediaSwitches::audioP2p() = p2p ? 1 : 0;
        MediaSwitches::audioPlc() = p2p ? 1 : 0;
    }
}

std::string Endpoint::Impl::buildSdp(CallSlot& slot, SdpPurpose purpose, int* status, const SdpText* remoteOffer) {
    MediaRequest request;
    request.callId = slot.id;
    request.purpose = purpose;
    request.localAddress = bindAddress == "0.0.0.0" ? "127.0.0.1" : bindAddress;
    const bool answering = purpose == SdpPurpose::InitialAnswer || purpose == SdpPurpose::ReAnswer;
    if (answering) {
        request.remoteSdp = slot.remoteSdp;
        request.remoteOffer = remoteOffer;
    }
    request.localHold = slot.localHold;
    if (const AccountSlot* acc = account(slot.accountId)) request.captureDevice = acc->config.videoCaptureDevice;
    // An offer inside a call offers what the call has: its negotiated lines
    // stay (an offer may not drop m-lines), a voice call stays a voice call
    // (hold and resume start no video), and a line is added only when asked.
    if (purpose == SdpPurpose::ReOffer) {
        const SdpText local = SdpText::parse(slot.localSdp);
        const SdpText remote = SdpText::parse(slot.remoteSdp);
        for (size_t i = 0; i < local.media.size(); ++i) {
            if (local.media[i].type != "video") continue;
            const bool refused = local.media[i].port == 0 || (i < remote.media.size() && remote.media[i].port == 0);
            request.closedVideoLines.push_back(refused);
        }
        request.videoCount = std::max(int(request.closedVideoLines.size()), slot.videoLinesWanted);
    } else {
        request.videoCount = slot.videoCount;
    }
    request.audioIce = MediaSwitches::audioP2p() != 0;
    request.videoIce = MediaSwitches::videoIce() != 0;
    MediaSections sections = media->localMedia(request);
    *status = sections.status;
    const std::string& address = request.localAddress;
    ++slot.sdpVersion;
    // Appended into one buffer: this runs for every offer and answer.
    const std::string sessionId = std::to_string(1000 + slot.id);
    const std::string version = std::to_string(slot.sdpVersion);
    std::string sdp;
    sdp.reserve(64 + 2 * address.size() + sections.text.size());
    sdp.append("v=0\r\no=- ").append(sessionId).append(" ").append(version).append(" IN IP4 ").append(address);
    sdp.append("\r\ns=-\r\nc=IN IP4 ").append(address).append("\r\nt=0 0\r\n").append(sections.text);
    return sdp;
}

void Endpoint::Impl::negotiated(CallSlot& slot) {
    const bool first = !slot.mediaStarted;
    media->mediaUpdate(slot.id, slot.localSdp, slot.remoteSdp, first);
    slot.mediaStarted = true;
    if (callbacks.onCallMediaState) callbacks.onCallMediaState(slot.id);
}

int Endpoint::Impl::makeCall(int accountId, const std::string& uri, const HeaderList& headers, int* callId,
                             int videoCount) {
    AccountSlot* acc = account(accountId);
    std::string headerText;
    if (!acc || !isUri(uri) || !formatHeaders(headers, &headerText) || videoCount < 0 || videoCount > 2) {
        return kInvalidArgument;
    }
    CallSlot* slot = freeCall();
    if (!slot) {
        LUM_LOG_ERROR("Error making call: too many calls");
        return kTooMany;
    }
    slot->used = true;
    slot->accountId = accountId;
    slot->incoming = false;
    slot->videoCount = videoCount;
    slot->localUri = acc->aor;
    slot->remoteUri = uri;
    int status = 0;
    slot->localSdp = buildSdp(*slot, SdpPurpose::InitialOffer, &status);
    if (status != kSuccess) {
        resetCall(*slot);
        return status;
    }
    struct mbuf* offer = bufferOf(slot->localSdp);
    const std::string route = routeOf(*acc);
    const char* routev[1] = {route.c_str()};
    int err = sipsess_connect(&slot->sess, sessSock, uri.c_str(), nullptr, acc->aor.c_str(), acc->contactUser.c_str(),
                              route.empty() ? nullptr : routev, route.empty() ? 0 : 1, "application/sdp", offer,
                              &Credentials::authHandler, acc->credentials, true, &Impl::onOffer, &Impl::onAnswer, &Impl::onProgress,
                              &Impl::onEstablished, &Impl::onInfo, &Impl::onRefer, &Impl::onClose, slot, "%s",
                              headerText.c_str());
    mem_deref(offer);
    if (err) {
        LUM_LOG_ERROR("Error making call to %s: %s", uri.c_str(), strerror(err));
        resetCall(*slot);
        return statusFromErrno(err);
    }
    slot->sipCallId = sip_dialog_callid(sipsess_dialog(slot->sess));
    if (callId) *callId = slot->id;
    setState(*slot, InviteState::Calling, nullptr);
    return kSuccess;
}

void Endpoint::Impl::onConnect(const struct sip_msg* msg, void* arg) {
    static_cast<Impl*>(arg)->onIncomingInvite(msg);
}

void Endpoint::Impl::onIncomingInvite(const struct sip_msg* msg) {
    AccountSlot* acc = accountFor(msg);
    if (!acc) {
        LUM_LOG_WARN("incoming INVITE without any account");
        (void)sip_treply(nullptr, sip, msg, 480, "Temporarily Unavailable");
        return;
    }
    CallSlot* slot = freeCall();
    if (!slot) {
        LUM_LOG_WARN("incoming INVITE refused: too many calls");
        (void)sip_treply(nullptr, sip, msg, 486, "Busy Here");
        return;
    }
    slot->used = true;
    slot->accountId = acc->id;
    slot->incoming = true;
    slot->remoteSdp = bodyOf(msg);
    slot->sipCallId = plText(msg->callid);
    // Outside text is handed on as valid UTF-8 only.
    slot->remoteUri = plat::utf8::repaired(plText(msg->from.auri));
    slot->localUri = plat::utf8::repaired(plText(msg->to.auri));
    const struct sip_hdr* contact = sip_msg_hdr(msg, SIP_HDR_CONTACT);
    if (contact) slot->remoteContact = plat::utf8::repaired(plText(contact->val));
    const bool withOffer = !slot->remoteSdp.empty();
    int status = 0;
    // Read the offer once; set-up time is spent on every incoming call.
    const SdpText offer = withOffer ? SdpText::parse(slot->remoteSdp) : SdpText{};
    if (withOffer) {
        slot->videoCount = std::min(2, offer.countOf("video"));
        decideAudioPath(offer);
        slot->remoteHold = holdsUs(offer);
        slot->localSdp = buildSdp(*slot, SdpPurpose::InitialAnswer, &status, &offer);
    } else {
        slot->localSdp = buildSdp(*slot, SdpPurpose::InitialOffer, &status);
    }
    if (status != kSuccess) {
        LUM_LOG_WARN("incoming INVITE refused: no usable media (%d)", status);
        (void)sip_treply(nullptr, sip, msg, 415, "Unsupported Media Type");
        resetCall(*slot);
        return;
    }
    // 100 at once, then 180 with our NAT type before the application hears of the call.
    int err = sip_reply(sip, msg, 100, "Trying");
    if (err) {
        LUM_LOG_ERROR("Unable to send 100 Trying: %s", strerror(err));
        (void)sip_treply(nullptr, sip, msg, 500, "Server Internal Error");
        resetCall(*slot);
        return;
    }
    LUM_LOG_DEBUG("setting the nat type header..");
    const std::string xnat = NatTypeStore::shared().headerValue();
    err = sipsess_accept(&slot->sess, sessSock, msg, 180, "Ringing", acc->contactUser.c_str(), "application/sdp",
                         nullptr, &Credentials::authHandler, acc->credentials, true, &Impl::onOffer, &Impl::onAnswer,
                         &Impl::onEstablished, &Impl::onInfo, &Impl::onRefer, &Impl::onClose, slot, "X-nat: %s\r\n",
                         xnat.c_str());
    if (err) {
        LUM_LOG_ERROR("Unable to send 180 response: %s", strerror(err));
        (void)sip_treply(nullptr, sip, msg, 500, "Server Internal Error");
        resetCall(*slot);
        return;
    }
    slot->state = InviteState::Early;
    slot->lastStatus = 180;
    slot->lastStatusText = "Ringing";
    IncomingCall incoming;
    incoming.callId = slot->id;
    incoming.accountId = acc->id;
    incoming.fromUri = slot->remoteUri;
    incoming.toUri = slot->localUri;
    incoming.sipCallId = slot->sipCallId;
    incoming.headers = headersOf(msg);
    for (auto& header : incoming.headers) header.value = plat::utf8::repaired(header.value);
    incoming.remoteSdp = slot->remoteSdp;
    incoming.videoLinesOffered = withOffer ? offer.countOf("video") : 0;
    LUM_LOG_DEBUG("Call %d incoming from %s", slot->id, incoming.fromUri.c_str());
    if (callbacks.onIncomingCall) callbacks.onIncomingCall(incoming);
}

int Endpoint::Impl::answerCall(int callId, int code, const HeaderList& headers, const std::string& reason) {
    CallSlot* slot = call(callId);
    std::string headerText;
    if (!slot || code < 100 || code > 699 || !formatHeaders(headers, &headerText)) return kInvalidArgument;
    if (!slot->incoming || slot->answered || !slot->sess || slot->state == InviteState::Disconnected) {
        return kInvalidOperation;
    }
    int err = 0;
    if (code < 200) {
        err = sipsess_progress(slot->sess, uint16_t(code), reason.empty() ? reasonPhrase(code) : reason.c_str(), nullptr, "%s",
                               headerText.c_str());
        if (!err) slot->lastStatus = code;
        return statusFromErrno(err);
    }
    if (code < 300) {
        struct mbuf* desc = bufferOf(slot->localSdp);
        err = sipsess_answer(slot->sess, uint16_t(code), reason.empty() ? reasonPhrase(code) : reason.c_str(), desc, "%s",
                             headerText.c_str());
        mem_deref(desc);
        if (err) return statusFromErrno(err);
        slot->answered = true;
        slot->lastStatus = code;
        slot->lastStatusText = reason.empty() ? reasonPhrase(code) : reason;
        setState(*slot, InviteState::Connecting, nullptr);
        if (!slot->remoteSdp.empty()) negotiated(*slot);
        return kSuccess;
    }
    const std::string phrase = reason.empty() ? reasonPhrase(code) : reason;
    // libre takes our text as the whole rest of the reply, so it ends the headers itself.
    err = sipsess_reject(slot->sess, uint16_t(code), phrase.c_str(), "%sContent-Length: 0\r\n\r\n", headerText.c_str());
    if (err) return statusFromErrno(err);
    slot->lastStatus = code;
    slot->lastStatusText = phrase;
    setState(*slot, InviteState::Disconnected, nullptr);
    releaseCallLater(*slot);
    return kSuccess;
}

int Endpoint::Impl::answerCallWithVideo(int callId, int code, int videoCount, const HeaderList& headers) {
    CallSlot* slot = call(callId);
    if (!slot || videoCount < 0) return kInvalidArgument;
    // The answer was prepared when the INVITE arrived; fewer video lines mean a new one.
    if (code >= 200 && code < 300 && slot->incoming && !slot->answered && !slot->remoteSdp.empty() &&
        videoCount < slot->videoCount) {
        const int offered = slot->videoCount;
        slot->videoCount = videoCount;
        int status = 0;
        const std::string answer = buildSdp(*slot, SdpPurpose::InitialAnswer, &status);
        if (status == kSuccess) slot->localSdp = answer;
        else slot->videoCount = offered;
    }
    return answerCall(callId, code, headers, {});
}

int Endpoint::Impl::hangupCall(int callId, int code, const HeaderList& headers) {
    CallSlot* slot = call(callId);
    std::string headerText;
    if (!slot || !formatHeaders(headers, &headerText)) return kInvalidArgument;
    if (slot->state == InviteState::Disconnected) return kInvalidOperation;
    if (slot->incoming && !slot->answered) {
        const int status = code >= 300 && code <= 699 ? code : 603;
        int err = sipsess_reject(slot->sess, uint16_t(status), reasonPhrase(status), "%sContent-Length: 0\r\n\r\n",
                                 headerText.c_str());
        slot->lastStatus = status;
        slot->lastStatusText = reasonPhrase(status);
        if (err) LUM_LOG_WARN("reject failed: %s", strerror(err));
    } else {
        if (!headerText.empty()) (void)sipsess_set_close_headers(slot->sess, "%s", headerText.c_str());
        slot->lastStatus = slot->answered ? 200 : 487;
        slot->lastStatusText = slot->answered ? "Normal call clearing" : "Request Terminated";
    }
    // Dropping the session sends the BYE (or CANCEL) with the close headers.
    slot->sess = static_cast<struct sipsess*>(mem_deref(slot->sess));
    setState(*slot, InviteState::Disconnected, nullptr);
    releaseCallLater(*slot);
    return kSuccess;
}

int Endpoint::Impl::holdCall(int callId, bool hold) {
    CallSlot* slot = call(callId);
    if (!slot) return kInvalidArgument;
    if (slot->state != InviteState::Confirmed || !slot->sess) return kInvalidOperation;
    const bool before = slot->localHold;
    slot->localHold = hold;
    int status = 0;
    const std::string offer = buildSdp(*slot, SdpPurpose::ReOffer, &status);
    if (status != kSuccess) {
        slot->localHold = before;
        return status;
    }
    struct mbuf* desc = bufferOf(offer);
    int err = sipsess_modify(slot->sess, desc);
    mem_deref(desc);
    if (err) {
        slot->localHold = before;
        return statusFromErrno(err);
    }
    slot->localSdp = offer;
    return kSuccess;
}

int Endpoint::Impl::onOffer(struct mbuf** descp, const struct sip_msg* msg, void* arg) {
    auto* slot = static_cast<CallSlot*>(arg);
    Impl* impl = slot->owner;
    const std::string body = bodyOf(msg);
    int status = 0;
    std::string local;
    if (body.empty()) {
        local = impl->buildSdp(*slot, SdpPurpose::ReOffer, &status);
    } else {
        const SdpText offer = SdpText::parse(body);
        impl->decideAudioPath(offer);
        const int inUse = videoLinesInUse(SdpText::parse(slot->localSdp), SdpText::parse(slot->remoteSdp));
        if (videoLinesOffered(offer) > inUse) {
            LUM_LOG_INFO("Call %d: the far end's re-INVITE offers video (%d line(s), %d in use); answered as offered",
                         slot->id, videoLinesOffered(offer), inUse);
        }
        const std::string previousRemote = slot->remoteSdp;
        slot->remoteSdp = body;
        local = impl->buildSdp(*slot, SdpPurpose::ReAnswer, &status, &offer);
        if (status != kSuccess) {
            // The call and its running media stay as they were.
            slot->remoteSdp = previousRemote;
            LUM_LOG_WARN("Call %d: offer in re-INVITE not acceptable, call kept", slot->id);
            return EPROTO;
        }
        slot->remoteHold = holdsUs(offer);
    }
    if (status != kSuccess) return EPROTO;
    *descp = bufferOf(local);
    slot->localSdp = local;
    if (!body.empty()) impl->negotiated(*slot);
    return 0;
}

int Endpoint::Impl::onAnswer(const struct sip_msg* msg, void* arg) {
    auto* slot = static_cast<CallSlot*>(arg);
    Impl* impl = slot->owner;
    const std::string body = bodyOf(msg);
    if (body.empty()) return 0;
    const SdpText answer = SdpText::parse(body);
    if (!hasUsableAudio(answer)) {
        LUM_LOG_WARN("SDP negotiation has failed");
        if (slot->state != InviteState::Confirmed && slot->state != InviteState::Null) {
            LUM_LOG_DEBUG("pjsua_call_on_media_update, incorrect state, send PJSIP_SC_UNSUPPORTED_MEDIA_TYPE");
            const int id = slot->id;
            const unsigned generation = slot->generation;
            impl->thread.post([impl, id, generation] {
                CallSlot* target = impl->call(id);
                if (!target || target->generation != generation || target->state == InviteState::Disconnected) return;
                target->sess = static_cast<struct sipsess*>(mem_deref(target->sess));
                target->lastStatus = 415;
                target->lastStatusText = "Unsupported Media Type";
                impl->setState(*target, InviteState::Disconnected, nullptr);
                impl->releaseCallLater(*target);
            });
        }
        return 0;
    }
    slot->remoteSdp = body;
    slot->remoteHold = holdsUs(answer) && !slot->localHold;
    impl->negotiated(*slot);
    return 0;
}

void Endpoint::Impl::onProgress(const struct sip_msg* msg, void* arg) {
    auto* slot = static_cast<CallSlot*>(arg);
    setNoDelay(msg);
    if (!slot->incoming) slot->owner->noteAnsweredOver(slot->accountId, msg);
    if (msg->scode <= 100) {
        slot->lastStatus = msg->scode;
        slot->lastStatusText = plText(msg->reason);
        return;
    }
    slot->owner->setState(*slot, InviteState::Early, msg);
}

void Endpoint::Impl::onEstablished(const struct sip_msg* msg, void* arg) {
    auto* slot = static_cast<CallSlot*>(arg);
    Impl* impl = slot->owner;
    setNoDelay(msg);
    if (!slot->incoming) impl->noteAnsweredOver(slot->accountId, msg);
    slot->answered = true;
    // Both events carry the headers of the same 2xx (or ACK).
    HeaderList headers = impl->callbacks.onCallState ? headersOf(msg) : HeaderList{};
    if (slot->incoming) impl->setState(*slot, InviteState::Confirmed, msg, std::move(headers));
    else impl->setStates(*slot, {InviteState::Connecting, InviteState::Confirmed}, msg, std::move(headers));
}

void Endpoint::Impl::onClose(int err, const struct sip_msg* msg, void* arg) {
    auto* slot = static_cast<CallSlot*>(arg);
    Impl* impl = slot->owner;
    if (slot->state == InviteState::Disconnected) return;
    if (msg && !slot->incoming && !slot->answered) impl->noteAnsweredOver(slot->accountId, msg);
    if (!msg) {
        slot->lastStatus = err == ECONNRESET ? 200 : err == ETIMEDOUT ? 408 : 503;
        slot->lastStatusText = err == ECONNRESET ? "Normal call clearing" : strerror(err);
    }
    impl->setState(*slot, InviteState::Disconnected, msg);
    impl->releaseCallLater(*slot);
}

void Endpoint::Impl::onInfo(struct sip* sip, const struct sip_msg* msg, void* arg) {
    auto* slot = static_cast<CallSlot*>(arg);
    Impl* impl = slot->owner;
    const std::string body = bodyOf(msg);
    const std::string type = contentTypeOf(msg);
    LUM_LOG_DEBUG("get SIP INFO %s, type=%s, subtype=%s", body.c_str(), plText(msg->ctyp.type).c_str(),
                 plText(msg->ctyp.subtype).c_str());
    const InfoDisposition what = classifyInfo(type, body);
    uint16_t code = 200;
    switch (what.action) {
    case InfoDisposition::Action::HandUp:
        if (what.eventName == "PICTURE_ORIENT") LUM_LOG_DEBUG("get SIP picture orientation for XML call back");
        else LUM_LOG_DEBUG("get sip info, len=%zu, body=%s", what.eventValue.size(), what.eventValue.c_str());
        impl->raiseUserEvent(*slot, what.eventName, what.eventValue);
        break;
    case InfoDisposition::Action::Answer200: break;
    case InfoDisposition::Action::ApplyKeyFrame: code = impl->media->requestKeyFrame(slot->id) ? 200 : 400; break;
    case InfoDisposition::Action::Reject400: code = 400; break;
    }
    (void)sip_treply(nullptr, sip, msg, code, code == 200 ? "OK" : "Bad Request");
}

int Endpoint::Impl::sendInfo(int callId, const std::string& contentType, const std::string& body) {
    CallSlot* slot = call(callId);
    if (!slot || contentType.empty() || contentType.find_first_of("\r\n") != std::string::npos) return kInvalidArgument;
    if (!slot->sess || slot->state == InviteState::Disconnected || !sip_dialog_established(sipsess_dialog(slot->sess))) {
        return kInvalidOperation;
    }
    struct mbuf* mb = bufferOf(body);
    int err = sipsess_info(slot->sess, contentType.c_str(), mb, &logInfoResponse, nullptr);
    mem_deref(mb);
    return statusFromErrno(err);
}

int Endpoint::Impl::applyXmlControl(int callId, const std::string& body) {
    if (!call(callId)) return kInvalidArgument;
    if (body.find("picture_fast_update") == std::string::npos) return kInvalidArgument;
    return media->requestKeyFrame(callId) ? kSuccess : kInvalidOperation;
}

int Endpoint::Impl::setPrimary(int callId, int primary) {
    if (callId < 0 || callId >= kMaxCalls) return kInvalidArgument;
    LUM_LOG_DEBUG("pjsua_call_set_as_primary, enter");
    CallSlot& slot = calls[size_t(callId)];
    slot.primary = primary;
    if (primary == 0 && slot.waitForClose) {
        LUM_LOG_DEBUG("pjsua_call_set_as_primary, no primary and wait for close, close primary");
        if (slot.mediaStarted) media->mediaStop(slot.id);
        resetCall(slot);
        return 1;
    }
    return 0;
}

void Endpoint::Impl::fillInfo(const CallSlot& slot, CallInfo& info) const {
    info = CallInfo{};
    info.id = slot.id;
    info.accountId = slot.accountId;
    info.incoming = slot.incoming;
    info.state = slot.state;
    info.lastStatus = slot.lastStatus;
    info.lastStatusText = slot.lastStatusText;
    info.sipCallId = slot.sipCallId;
    info.localUri = slot.localUri;
    info.remoteUri = slot.remoteUri;
    info.remoteContact = slot.remoteContact;
    info.localHold = slot.localHold;
    info.remoteHold = slot.remoteHold;
    const auto local = SdpText::parse(slot.localSdp);
    const auto remote = SdpText::parse(slot.remoteSdp);
    int videoEntries = 0;
    for (size_t i = 0; i < local.media.size(); ++i) {
        const auto& line = local.media[i];
        MediaLineInfo media;
        media.index = int(i);
        media.type = line.type;
        media.direction = line.direction();
        // The first video entry is the main picture, the second the slides; by order, whatever the lines say.
        if (line.type == "video") {
            ++videoEntries;
            media.subType = videoEntries <= 2 ? videoEntries : 0;
            if (videoEntries == 1) LUM_LOG_DEBUG("set first video to main");
            if (videoEntries == 2) LUM_LOG_DEBUG("set second video to slides");
        }
        media.active = line.port != 0 && i < remote.media.size() && remote.media[i].port != 0;
        info.media.push_back(media);
    }
    media->describeMedia(slot.id, info.media);
}

int Endpoint::Impl::reOffer(CallSlot& slot) {
    int status = 0;
    const std::string offer = buildSdp(slot, SdpPurpose::ReOffer, &status);
    if (status != kSuccess) return status;
    struct mbuf* desc = bufferOf(offer);
    const int err = sipsess_modify(slot.sess, desc);
    mem_deref(desc);
    if (err) return statusFromErrno(err);
    slot.localSdp = offer;
    return kSuccess;
}

int Endpoint::Impl::setVideoStream(int callId, int op, const VideoStreamParam* param) {
    CallSlot* slot = call(callId);
    if (op == 0 || !slot) return kInvalidArgument;
    if (op < 0 || op > 8) return kInvalidOperation;
    VideoStreamParam chosen = param ? *param : VideoStreamParam{};
    const auto kind = static_cast<VideoStreamOp>(op);
    const bool adds = kind == VideoStreamOp::Add || kind == VideoStreamOp::AddSlides;
    if (adds || kind == VideoStreamOp::ChangeCaptureDevice) {
        AccountSlot* acc = account(slot->accountId);
        if (!param || param->captureDevice == -1) {
            chosen.captureDevice = acc ? acc->config.videoCaptureDevice : -1;
            if (kind == VideoStreamOp::AddSlides && acc && acc->config.videoSecondaryCaptureDevice != 0)
                chosen.captureDevice = acc->config.videoSecondaryCaptureDevice;
        }
    }
    const bool needsOffer = adds || kind == VideoStreamOp::Remove || kind == VideoStreamOp::ChangeDirection;
    if (needsOffer && (slot->state != InviteState::Confirmed || !slot->sess)) return kInvalidOperation;
    if (adds && SdpText::parse(slot->localSdp).media.size() >= size_t(kMaxCalls)) return kTooMany;
    const int status = media->videoStreamOperation(callId, kind, chosen);
    if (status != kSuccess || !needsOffer) return status;
    const int wantedBefore = slot->videoLinesWanted;
    if (adds) slot->videoLinesWanted = SdpText::parse(slot->localSdp).countOf("video") + 1;
    const int offered = reOffer(*slot);
    if (offered != kSuccess) slot->videoLinesWanted = wantedBefore;
    return offered;
}

// ---- REFER ----

void Endpoint::Impl::onRefer(struct sip* sip, const struct sip_msg* msg, void* arg) {
    auto* slot = static_cast<CallSlot*>(arg);
    Impl* impl = slot->owner;
    const struct sip_hdr* referTo = sip_msg_hdr(msg, SIP_HDR_REFER_TO);
    if (!referTo) {
        (void)sip_treply(nullptr, sip, msg, 400, "Missing Refer-To header");
        return;
    }
    const std::string target = plText(referTo->val);
    // A transfer whose outcome was told is over: its notifier gives way to
    // the next REFER (libre closes it only when the far side ends it).
    if (slot->referNot && slot->referNotified) {
        slot->referNot = static_cast<struct sipnot*>(mem_deref(slot->referNot));
        slot->referNotified = false;
    }
    const int code = impl->callbacks.onTransferRequest ? impl->callbacks.onTransferRequest(slot->id, target) : 603;
    if (code != 202 || slot->referNot) {
        (void)sip_treply(nullptr, sip, msg, uint16_t(code == 202 ? 491 : code), code == 202 ? "Request Pending" : reasonPhrase(code));
        return;
    }
    AccountSlot* acc = impl->account(slot->accountId);
    if (!acc) {
        (void)sip_treply(nullptr, sip, msg, 481, "Call/Transaction Does Not Exist");
        return;
    }
    struct sipevent_event event;
    struct pl name;
    pl_set_str(&name, "refer");
    (void)sipevent_event_decode(&event, &name);
    int err = sipevent_accept(&slot->referNot, impl->eventSock, msg, sipsess_dialog(slot->sess), &event, 202,
                              "Accepted", 60, 60, 60, acc->contactUser.c_str(), "message/sipfrag",
                              &Credentials::authHandler, acc->credentials, true, &Impl::onReferNotifierClose, slot, nullptr);
    if (err) {
        LUM_LOG_WARN("cannot accept REFER: %s", strerror(err));
        (void)sip_treply(nullptr, sip, msg, 500, "Server Internal Error");
        return;
    }
    struct mbuf* mb = nullptr;
    (void)sipevent_notifyf(slot->referNot, &mb, SIPEVENT_ACTIVE, SIPEVENT_DEACTIVATED, 0, "SIP/2.0 100 Trying\r\n");
    mem_deref(mb);
}

int Endpoint::Impl::transferNotify(int callId, int statusCode) {
    CallSlot* slot = call(callId);
    if (!slot || statusCode < 100 || statusCode > 699) return kInvalidArgument;
    if (!slot->referNot) return kInvalidOperation;
    const bool final = statusCode >= 200;
    struct mbuf* mb = nullptr;
    int err = sipevent_notifyf(slot->referNot, &mb, final ? SIPEVENT_TERMINATED : SIPEVENT_ACTIVE, SIPEVENT_NORESOURCE,
                               0, "SIP/2.0 %d %s\r\n", statusCode, statusCode < 300 ? "OK" : "Failed");
    mem_deref(mb);
    if (final && !err) slot->referNotified = true;
    return statusFromErrno(err);
}

void Endpoint::Impl::onReferNotifierClose(int, const struct sip_msg*, void* arg) {
    auto* slot = static_cast<CallSlot*>(arg);
    Impl* impl = slot->owner;
    const unsigned generation = slot->generation;
    impl->thread.post([slot, generation] {
        if (slot->generation == generation) slot->referNot = static_cast<struct sipnot*>(mem_deref(slot->referNot));
    });
}

int Endpoint::Impl::transferCall(int callId, const std::string& destination) {
    CallSlot* slot = call(callId);
    if (!slot || !isUri(destination)) return kInvalidArgument;
    if (slot->state != InviteState::Confirmed || !slot->sess || slot->referSub) return kInvalidOperation;
    AccountSlot* acc = account(slot->accountId);
    if (!acc) return kInvalidOperation;
    int err = sipevent_drefer(&slot->referSub, eventSock, sipsess_dialog(slot->sess), acc->contactUser.c_str(),
                              &Credentials::authHandler, acc->credentials, true, &Impl::onReferNotify, &Impl::onReferClose, slot,
                              "Refer-To: %s\r\nReferred-By: %s\r\n", destination.c_str(), acc->aor.c_str());
    return statusFromErrno(err);
}

void Endpoint::Impl::onReferNotify(struct sip* sip, const struct sip_msg* msg, void* arg) {
    auto* slot = static_cast<CallSlot*>(arg);
    Impl* impl = slot->owner;
    (void)sip_treply(nullptr, sip, msg, 200, "OK");
    const std::string body = bodyOf(msg);
    TransferStatus status;
    status.callId = slot->id;
    struct pl ver, code, reason;
    struct pl text;
    pl_set_str(&text, body.c_str());
    if (re_regex(text.p, text.l, "SIP/[0-9.]+ [0-9]+ [^\r\n]*", &ver, &code, &reason) == 0) {
        status.statusCode = int(pl_u32(&code));
        status.reason = plText(reason);
    }
    status.final = status.statusCode >= 200;
    if (impl->callbacks.onTransferStatus) impl->callbacks.onTransferStatus(status);
}

void Endpoint::Impl::onReferClose(int err, const struct sip_msg* msg, const struct sipevent_substate*, void* arg) {
    auto* slot = static_cast<CallSlot*>(arg);
    Impl* impl = slot->owner;
    if (msg && msg->scode >= 300) {
        TransferStatus status;
        status.callId = slot->id;
        status.statusCode = msg->scode;
        status.reason = plText(msg->reason);
        status.final = true;
        if (impl->callbacks.onTransferStatus) impl->callbacks.onTransferStatus(status);
    }
    const unsigned generation = slot->generation;
    impl->thread.post([slot, generation] {
        if (slot->generation == generation) slot->referSub = static_cast<struct sipsub*>(mem_deref(slot->referSub));
    });
}

}  // namespace lumoro::stack
