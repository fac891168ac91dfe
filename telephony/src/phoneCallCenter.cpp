// The service object: creation, neighbours, state, the call list, the unread
// total, and the engine callback's entry.

#include "telephony/phoneCallCenter.h"

#include <cstring>

#include "CallCenterState.h"
#include "telephony/PresenceHolders.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/engine/Accounts.h"
#include "service/control/ResponseMessageQueue.h"
#include "service/lumRestfulAPI.h"
#include "store/MessageLinks.h"
#include "store/sqlBase.h"
#include "telephony/TelephonyNames.h"
#include "foundation/UnsetLinks.h"
#include "foundation/UuidText.h"

namespace lumoro {

namespace {

// The service that receives the engine's events: the one whose set-up
// registered last. Read on every event, on the engine's threads.
std::mutex gTargetMutex;
std::weak_ptr<phoneCallCenter> gTarget;

}  // namespace

// ---- Helpers of the source files -------------------------------------------

std::string userPart(const char* address) {
    if (!address || !*address) return {};
    return sqlBase::getPhoneNumber(std::string(address));
}

std::vector<std::string> splitText(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t found = text.find(separator, start);
        parts.push_back(text.substr(start, found == std::string::npos ? std::string::npos : found - start));
        if (found == std::string::npos) return parts;
        start = found + 1;
    }
}

void postDefault(const char* name, UserInfoPtr userInfo) {
    NotificationCenter::defaultCenter().post(name, {}, std::move(userInfo));
}

UserInfoPtr userInfoOf(const plat::Value& dictionary) { return UserInfo::fromValue(dictionary); }

void postRegistrationState(const char* state) {
    LUM_LOG_INFO("SIP registration: %s", state);
    postDefault(SIPREGISTRATIONSTATE, userInfoOf({{"state", state}}));
}

std::shared_ptr<plat::DesktopNotifications> phoneCallCenter::Impl::notifications() const {
    {
        std::lock_guard guard(linksMutex);
        if (links.notifications) return links.notifications;
    }
    return plat::DesktopNotifications::standard();
}

std::string phoneCallCenter::Impl::ownNumber() const {
    return context.defaults ? context.defaults->string("myPhone") : std::string();
}

bool phoneCallCenter::Impl::isOwnSessionsMessage(const lumMessage& message) const {
    auto link = directory();
    if (!link) {
        logUnsetLink("TelephonyLinks.directory", "telling this session's own messages");
        return false;
    }
    return message.mFromUUID && sameUuid(*message.mFromUUID, link->loginUuid());
}

void phoneCallCenter::Impl::appendCall(const CallRecordPtr& record) {
    std::lock_guard guard(listMutex);
    calls.push_back(record);
}

CallRecordPtr phoneCallCenter::Impl::takeCall(int32_t callId) {
    std::lock_guard guard(listMutex);
    for (auto it = calls.begin(); it != calls.end(); ++it) {
        if ((*it)->callId() == callId) {
            CallRecordPtr record = *it;
            calls.erase(it);
            return record;
        }
    }
    return nullptr;
}

CallRecordPtr phoneCallCenter::Impl::takeFirstCall() {
    std::lock_guard guard(listMutex);
    if (calls.empty()) return nullptr;
    CallRecordPtr record = calls.front();
    calls.erase(calls.begin());
    return record;
}

void phoneCallCenter::Impl::noteEndedHere(const CallRecordPtr& record) {
    if (!record || !context.store) return;
    const auto rowId = static_cast<int32_t>(record->integer(CallRecord::kRecordId, 0));
    if (rowId != 0) context.store->updateHistoryEndTime(rowId, now());
}

void phoneCallCenter::Impl::forgetRemoteSessionPeer(int32_t callId) {
    std::lock_guard guard(listMutex);
    std::erase_if(remoteSessionPeers, [callId](const auto& entry) { return entry.first == callId; });
}

void phoneCallCenter::Impl::pushControlEvent(int32_t type, const std::string& value) {
    ResponseMessageQueue& queue = context.controlEvents ? *context.controlEvents : ResponseMessageQueue::shareInstance();
    queue.push(ResponseMessage(type, value, 0));
}

// ---- Creation ----------------------------------------------------------------

phoneCallCenter& phoneCallCenter::sharePhoneCallCenter() {
    static std::shared_ptr<phoneCallCenter> shared = [] {
        TelephonyContext context;
        context.store = &sqlBase::shareMyDdataBase();
        context.api = &lumRestfulAPI::shareRestfulAPI();
        context.defaults = &plat::UserDefaults::standard();
        context.controlEvents = &ResponseMessageQueue::shareInstance();
        return create(context);
    }();
    return *shared;
}

std::shared_ptr<phoneCallCenter> phoneCallCenter::create(TelephonyContext context, TelephonyLinks links) {
    auto center = std::make_shared<phoneCallCenter>(context);
    // The desktop notices' bus connection is made here, on the main thread.
    if (!links.notifications && plat::isMainThread()) links.notifications = plat::DesktopNotifications::standard();
    center->setLinks(std::move(links));
    center->observe();
    return center;
}

phoneCallCenter::phoneCallCenter(TelephonyContext context) : impl_(std::make_unique<Impl>()) {
    if (!context.defaults) context.defaults = &plat::UserDefaults::standard();
    impl_->context = context;
    impl_->now = [] { return sqlBase::getCurrentTime(); };
    impl_->sipInfo = plat::Value::object();
    impl_->userInfoJson = plat::Value::object();
    player_ = std::make_unique<PCMDataPlayer>(*context.defaults);
    impl_->presence = std::make_unique<PresenceHolders>(
        [this](const std::string& id) { return subscribeToPresence(id); },
        [this](const std::string& id) { unsubscribeToPresence(id); });
}

phoneCallCenter::~phoneCallCenter() {
    NotificationCenter::defaultCenter().removeObserver(impl_->observerToken.get());
    Notification::removeObserver(impl_->observerToken.get());
}

void phoneCallCenter::observe() {
    std::weak_ptr<phoneCallCenter> weak = weak_from_this();
    NotificationCenter& defaults = NotificationCenter::defaultCenter();
    defaults.addObserver(impl_->observerToken, kWebSocketDidOpenNote, [weak](const NotificationEvent&) {
        if (auto self = weak.lock()) self->SRWebSocketDidOpen();
    });
    defaults.addObserver(impl_->observerToken, kWebSocketdidReceiveMessageNote, [weak](const NotificationEvent& event) {
        if (auto self = weak.lock()) self->SRWebSocketDidReceiveMsessage(event);
    });
    // What the service kept while the store refused received messages.
    Notification::addObserver(impl_->observerToken, RECEIVED_MESSAGES_TAKEN, [weak](const NotificationEvent&) {
        if (auto self = weak.lock()) self->getOfflineMessage();
    });
    Notification::addObserver(impl_->observerToken, kOnUnreadChanged, [weak](const NotificationEvent&) {
        if (auto self = weak.lock()) self->updateReadList();
    });
}

void phoneCallCenter::setLinks(TelephonyLinks links) {
    std::lock_guard guard(impl_->linksMutex);
    impl_->links = std::move(links);
}

void phoneCallCenter::setVideoPath(std::shared_ptr<CallVideoPath> video) {
    {
        std::lock_guard guard(impl_->linksMutex);
        impl_->video = video;
    }
    if (video) video->registerEncoderHooks();
}

UnsetLinks phoneCallCenter::missingLinks() const {
    std::lock_guard guard(impl_->linksMutex);
    UnsetLinks unset = impl_->links.missing();
    noteUnset(unset, "phoneCallCenter.setVideoPath", impl_->video);
    return unset;
}

void phoneCallCenter::setTimings(TelephonyTimings timings) { impl_->timings = timings; }

void phoneCallCenter::setClock(std::function<int32_t()> now) {
    impl_->now = now ? std::move(now) : [] { return sqlBase::getCurrentTime(); };
}

void phoneCallCenter::setAgentDeskNumbers(std::vector<std::string> numbers) {
    std::lock_guard guard(impl_->listMutex);
    impl_->agentDeskNumbers = std::move(numbers);
}

// ---- State ---------------------------------------------------------------------

std::vector<CallRecordPtr> phoneCallCenter::callArray() const {
    std::lock_guard guard(impl_->listMutex);
    return impl_->calls;
}

std::vector<lumMessageRecord> phoneCallCenter::sendingMsgArray() const {
    std::lock_guard guard(impl_->listMutex);
    std::vector<lumMessageRecord> copies;
    for (const auto& record : impl_->sending) copies.push_back(*record);
    return copies;
}

std::string phoneCallCenter::sipRealm() const { return impl_->realm(); }
bool phoneCallCenter::onSpeaker() const { return impl_->onSpeaker; }

std::optional<int32_t> phoneCallCenter::secondaryRegistration(int accountNumber) const {
    std::lock_guard guard(impl_->probeMutex);
    const auto found = impl_->secondaryCodes.find(kSecondaryAccountIdBase + accountNumber - 1);
    if (found == impl_->secondaryCodes.end()) return std::nullopt;
    return found->second;
}
bool phoneCallCenter::onMute() const { return impl_->onMute; }
void phoneCallCenter::setOnSpeaker(bool on) { impl_->onSpeaker = on; }
void phoneCallCenter::setOnMute(bool on) { impl_->onMute = on; }
bool phoneCallCenter::mInCall() const { return impl_->inCall; }
bool phoneCallCenter::mIsConf() const { return impl_->isConf; }
bool phoneCallCenter::mUacSetup() const { return impl_->uacSetup; }
int32_t phoneCallCenter::mLastRegisterSucess() const { return impl_->lastRegisterSuccess; }
int32_t phoneCallCenter::mInComingTimes() const { return impl_->incomingTimes; }
int32_t phoneCallCenter::incomingMessageReadState() const { return impl_->incomingReadState; }

plat::Value phoneCallCenter::mSipInfo() const {
    std::lock_guard guard(impl_->stateMutex);
    return impl_->sipInfo;
}

void phoneCallCenter::setMSipInfo(plat::Value sipInfo) {
    std::lock_guard guard(impl_->stateMutex);
    impl_->sipInfo = std::move(sipInfo);
}

plat::Value phoneCallCenter::mUserInfoJson() const {
    std::lock_guard guard(impl_->stateMutex);
    return impl_->userInfoJson;
}

std::string phoneCallCenter::incomingMsgContact() const {
    std::lock_guard guard(impl_->stateMutex);
    return impl_->incomingContact;
}

std::optional<lumMessage> phoneCallCenter::incomingMessage() const {
    std::lock_guard guard(impl_->stateMutex);
    return impl_->incomingMessage;
}

// ---- Call list -------------------------------------------------------------------

CallRecordPtr phoneCallCenter::getCallInfo(int32_t callId) const {
    std::lock_guard guard(impl_->listMutex);
    for (const auto& record : impl_->calls) {
        if (record->callId() == callId) return record;
    }
    return nullptr;
}

int32_t phoneCallCenter::removeCallInfo(int32_t callId) {
    impl_->takeCall(callId);
    impl_->forgetRemoteSessionPeer(callId);
    return 0;
}

void phoneCallCenter::updateReadList() {
    sqlBase* store = impl_->context.store;
    if (!store) return;
    const int32_t total = store->getTotalSummaryHasReadCount() + store->getTotalConfSummaryHasReadCount();
    if (auto screens = impl_->screens()) screens->showUnreadTotal(total > 0 ? total : 0);
}

// ---- Engine callback -----------------------------------------------------------------

void registerAsEngineTarget(phoneCallCenter& center) {
    std::lock_guard guard(gTargetMutex);
    gTarget = center.weak_from_this();
}

std::shared_ptr<phoneCallCenter> engineTarget() {
    std::lock_guard guard(gTargetMutex);
    return gTarget.lock();
}

void sipStackCallback(const char* name, const char* p1, const char* p2, const char* p3, const char* p4,
                      const char* p5, const char* p6, const char* p7, const char* p8) {
    std::shared_ptr<phoneCallCenter> target = engineTarget();
    if (!target || !name) return;
    const char* params[8] = {p1 ? p1 : "", p2 ? p2 : "", p3 ? p3 : "", p4 ? p4 : "",
                             p5 ? p5 : "", p6 ? p6 : "", p7 ? p7 : "", p8 ? p8 : ""};
    target->handleEngineEvent(name, params);
}

void phoneCallCenter::handleEngineEvent(const char* name, const char* const* p) {
    if (std::strcmp(name, "localnotify") == 0) {
        if (std::strcmp(p[0], "incomingcall") == 0) dispatch::incomingCallNotice(*this, p);
    } else if (std::strcmp(name, "onIncomingCall") == 0) {
        dispatch::incomingCall(*this, p);
    } else if (std::strcmp(name, "onMessage") == 0) {
        dispatch::receivedMessage(*this, p);
    } else if (std::strcmp(name, "onMessageStatus") == 0) {
        dispatch::messageStatus(*this, p);
    } else if (std::strcmp(name, "onCallState") == 0) {
        dispatch::callState(*this, p);
    } else if (std::strcmp(name, "onRegisterStatus") == 0) {
        dispatch::registrationStatus(*this, p);
    } else if (std::strcmp(name, "onBuddyState") == 0) {
        dispatch::buddyState(*this, p);
    } else if (std::strcmp(name, "onCallHold") == 0) {
        dispatch::remoteHold(*this, p);
    } else if (std::strcmp(name, "onTransferRequest") == 0) {
        dispatch::transferAsked(*this, p);
    } else if (std::strcmp(name, "onTransferStatus") == 0) {
        dispatch::transferProgress(*this, p);
    } else if (std::strcmp(name, "onUpStreamSwitchReq") == 0) {
        dispatch::upstreamSwitch(*this, p);
    } else if (std::strcmp(name, "onVideoReceiveTimeout") == 0) {
        dispatch::videoReceiveTimeout(*this, p);
    } else if (std::strcmp(name, "onPreviewWindowClosed") == 0) {
        postDefault(ONVIFPREVIEWCLOSED, nullptr);
    }
}

}  // namespace lumoro
