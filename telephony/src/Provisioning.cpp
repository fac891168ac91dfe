// SIP provisioning: choosing the proxy by transport with the TLS, TCP, UDP
// fallback, STUN and TURN, starting and tearing down the engine's agent, the
// restart and the keep-alive health check.

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "CallCenterState.h"
#include "InstantMessageChecks.h"
#include "ProxyTrustNotice.h"
#include "SipEncryption.h"
#include "platform/core/Log.h"
#include "service/ServiceSettings.h"
#include "service/lumRestfulAPI.h"
#include "sipengine/engine/CallControl.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/Messages.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/engine/UserAgent.h"
#include "store/sqlBase.h"
#include "telephony/TelephonyNames.h"

namespace lumoro {

namespace {

// The registration health window of the keep-alive check.
constexpr int32_t kRegistrationFreshSeconds = 900;
// How long a login's announced set-up holds off the keep-alive's own fetch.
constexpr int32_t kAwaitedSetUpSeconds = 60;
// TURN transport numbers of the stack.
constexpr int kTurnTcp = 6;
constexpr int kTurnUdp = 17;
constexpr int kTurnOther = 255;

int integerOf(const plat::Value& dictionary, const char* key) {
    const auto text = memberText(dictionary, key);
    if (!text) return 0;
    try {
        return std::stoi(*text);
    } catch (...) {
        return 0;
    }
}

const char* orNull(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

int turnConnectionType(const std::optional<std::string>& type) {
    if (type == "TCP") return kTurnTcp;
    if (type == "UDP") return kTurnUdp;
    return kTurnOther;
}

void noWindow() {}

void handStunAndTurn(const plat::Value& userInfo) {
    std::vector<std::string> slots(4);
    if (const auto addresses = memberText(userInfo, "stun_server_address")) {
        const std::vector<std::string> parts = splitText(*addresses, ',');
        if (parts.size() <= 4) std::copy(parts.begin(), parts.end(), slots.begin());
    }
    // The engine keeps two address slots and only notes them.
    setStunSvr(integerOf(userInfo, "stun_server_count"), slots[0].c_str(), slots[1].c_str());
    const auto server = memberText(userInfo, "turn_svrs_turn_server");
    const auto realm = memberText(userInfo, "turn_svrs_realm");
    const auto user = memberText(userInfo, "turn_svrs_username");
    const auto password = memberText(userInfo, "turn_svrs_password");
    const auto nonce = memberText(userInfo, "turn_svrs_nouce");
    setTurnSvr(integerOf(userInfo, "turn_svrs_enabled"), orNull(server), orNull(realm), orNull(user),
               orNull(password), orNull(nonce), turnConnectionType(memberText(userInfo, "turn_svrs_conn_type")));
}

struct AccountTexts {
    std::string user, password, domain, authId;
};

}  // namespace

void phoneCallCenter::setUpWithUserInfo(const std::optional<plat::Value>& userInfo, const std::vector<lumMobileCodec>&) {
    LUM_LOG_RAW(plat::log::Level::Info, "setUpWithUserInfo()");
    if (!userInfo || userInfo->is_null()) return;
    std::lock_guard guard(impl_->stateMutex);
    impl_->userInfoJson = *userInfo;
}

std::optional<plat::Value> phoneCallCenter::getConnectionInfo(const plat::Value& sipInfo, const std::string& transport) {
    if (!sipInfo.is_object() || !sipInfo.contains("sip_proxies") || !sipInfo.at("sip_proxies").is_array())
        return std::nullopt;
    for (const plat::Value& entry : sipInfo.at("sip_proxies")) {
        if (memberText(entry, "transport") == transport) return entry;
    }
    return std::nullopt;
}

// How one set-up through one proxy entry went.
enum class SetUpOutcome {
    SetUp,
    Failed,       // the engine could not set the agent up
    Unreachable,  // the proxy refused the connection or did not answer it
    Refused,      // the TLS proxy took the connection but its handshake or certificate was refused
};

// One set-up of the agent through one proxy entry. Over TCP and TLS the
// engine reaches the proxy only once registering starts, so the attempt
// waits briefly for the first registration answer: a connection the proxy
// refuses counts as a failed set-up and the next transport is tried.
static SetUpOutcome setUpThrough(phoneCallCenter& center, const AccountTexts& account, const plat::Value& entry) {
    auto& impl = TelephonyInternals::of(center);
    const std::string host = memberText(entry, "host").value_or("");
    const std::string transport = memberText(entry, "transport").value_or("");
    const std::string port = memberText(entry, "port").value_or("");
    LUM_LOG_INFO("setUpWithSipInfo: trying %s proxy %s:%s", transport.c_str(), host.c_str(), port.c_str());
    postRegistrationState(kRegistrationRegistering);
    {
        std::lock_guard guard(impl.probeMutex);
        impl.probeCode.reset();
        impl.probeTlsRefusal.clear();
        impl.tlsProxy = transport == "TLS" ? host + ":" + port : std::string();
    }
    // The trusted CAs are the HTTP and push clients' own.
    set_sip_tls_ca_file(settings::stringSetting(settings::kCaFile).c_str());
    int result = setupuac(1, account.user.c_str(), account.password.c_str(), account.domain.c_str(), host.c_str(), 1,
                          account.authId.c_str(), transport.c_str(), port.c_str(), "");
    if (result != 0) return SetUpOutcome::Failed;
    if (transport == "UDP") return SetUpOutcome::SetUp;
    std::unique_lock lock(impl.probeMutex);
    impl.probeChanged.wait_for(lock, std::chrono::duration<double>(impl.timings.transportProbeSeconds),
                               [&] { return impl.probeCode.has_value(); });
    if (impl.probeCode != 503) return SetUpOutcome::SetUp;
    const bool refused = !impl.probeTlsRefusal.empty();
    lock.unlock();
    // The refusal is told to the user by the registration's own event.
    if (!refused) {
        LUM_LOG_WARN("The %s proxy %s:%s cannot be reached; the agent is stopped", transport.c_str(), host.c_str(),
                     port.c_str());
    }
    teardownuac();
    return refused ? SetUpOutcome::Refused : SetUpOutcome::Unreachable;
}

// Only a TLS proxy that cannot be reached at all (the connection refused or
// not answered) is replaced by one in clear; one that took the connection
// and then failed the handshake (a certificate that is not accepted, an old
// protocol version, an answer that is not TLS), or that the agent could not
// even set up for, is not.
static bool mayFallBack(const std::string& tried, SetUpOutcome outcome) {
    return tried != "TLS" || outcome == SetUpOutcome::Unreachable;
}

void phoneCallCenter::setUpWithSipInfo(const std::optional<plat::Value>& sipInfo, const std::vector<lumMobileCodec>&) {
    LUM_LOG_RAW(plat::log::Level::Info, "setUpWithSipInfo()");
    impl_->setUpAwaitedSince = 0;
    if (!sipInfo || sipInfo->is_null()) return;
    if (!sipInfo->is_object()) {
        LUM_LOG_ERROR("The SIP provisioning is not a dictionary; nothing is set up");
        return;
    }
    sip_encryption::SetUpTelling telling(*this);
    if (!tearDownSip()) {
        LUM_LOG_ERROR("The running agent did not stop; it is kept and the new provisioning is not set up");
        return;
    }
    setMSipInfo(*sipInfo);
    impl_->inCall = false;

    std::optional<plat::Value> entry = getConnectionInfo(*sipInfo, "TLS");
    if (!entry) entry = getConnectionInfo(*sipInfo, "TCP");
    if (!entry) entry = getConnectionInfo(*sipInfo, "UDP");
    if (!entry) {
        LUM_LOG_ERROR("The SIP provisioning offers no proxy; nothing is set up");
        return;
    }
    handStunAndTurn(mUserInfoJson());

    // Registered before the attempts: the transport check reads the first
    // registration answer through it.
    set_notify_callback(&sipStackCallback);
    set_message_screen_callback(&dispatch::answerSipMessage, kReadMessageTypes);
    registerAsEngineTarget(*this);
    const AccountTexts account{memberText(*sipInfo, "phone").value_or(""), memberText(*sipInfo, "sip_passwd").value_or(""),
                               memberText(*sipInfo, "sip_realm").value_or(""),
                               memberText(*sipInfo, "sip_authid").value_or("")};
    SetUpOutcome outcome = setUpThrough(*this, account, *entry);
    std::string tried = memberText(*entry, "transport").value_or("");
    if (tried == "TLS" && outcome == SetUpOutcome::Failed) {
        proxy_trust::tell(*this, memberText(*entry, "host").value_or("") + ":" + memberText(*entry, "port").value_or(""),
                          "the secure connection could not be opened on this computer");
    }
    while (outcome != SetUpOutcome::SetUp && tried != "UDP" && mayFallBack(tried, outcome)) {
        std::optional<plat::Value> next;
        if (tried == "TLS") next = getConnectionInfo(*sipInfo, "TCP");
        if (!next) next = getConnectionInfo(*sipInfo, "UDP");
        if (!next) break;
        const std::string from = tried;
        tried = memberText(*next, "transport").value_or("");
        if (from == "TLS") LUM_LOG_WARN("setUpWithSipInfo: the TLS proxy cannot be reached; the %s proxy is used, unencrypted",
                                        tried.c_str());
        outcome = setUpThrough(*this, account, *next);
    }
    if (outcome != SetUpOutcome::SetUp) {
        LUM_LOG_ERROR("setUpWithSipInfo: no proxy on offer could be set up");
        postRegistrationState(kRegistrationUnregistered);
        return;
    }
    {
        std::lock_guard guard(impl_->stateMutex);
        impl_->sipRealm = account.domain;
    }
    set_show_window_callback(&noWindow);
    {
        // Texts another user's session failed to send are not this user's to post.
        const std::string own = impl_->ownNumber();
        std::lock_guard guard(impl_->listMutex);
        if (impl_->failedWhileAwayOwner != own) impl_->failedWhileAway.clear();
    }
    impl_->uacSetup = true;
    telling.endsIn(tried != "TLS" && getConnectionInfo(*sipInfo, "TLS").has_value());
    onMain(*this, [](phoneCallCenter& self) { self.sendUnansweredMessages(); });
    // The cameras of the network are looked for while an agent is set up.
    startOnvif();
}

bool phoneCallCenter::tearDownSip() {
    {
        std::lock_guard guard(TelephonyInternals::of(*this).probeMutex);
        TelephonyInternals::of(*this).secondaryCodes.clear();
    }
    if (!impl_->uacSetup) return true;
    stopOnvif();
    // The engine refuses to stop while a call is live: the calls end first.
    if (const int live = get_session_count(); live > 0) {
        LUM_LOG_INFO("tearDownSip: %d call(s) still up are ended first", live);
        for (const CallRecordPtr& record : callArray()) endCall(record->callId(), false);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(impl_->timings.teardownWaitSeconds);
    std::set<int> hungUp;
    destroytoneplayer();
    for (;;) {
        if (teardownuac() == 0 || !is_uac_setup()) break;
        const int leftover = get_first_non_preview_call_id();
        if (leftover >= 0 && hungUp.insert(leftover).second) hangcall(leftover, 0);
        if (std::chrono::steady_clock::now() > deadline) {
            LUM_LOG_ERROR("tearDownSip: the engine keeps its agent while a call is live; the agent stays set up");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    impl_->uacSetup = false;
    postRegistrationState(kRegistrationUnregistered);
    if (!impl_->settingUp) sip_encryption::note(*this, false);
    return true;
}

bool phoneCallCenter::sipRunsUnencrypted() const { return impl_->sipUnencrypted; }

void phoneCallCenter::restartUac() {
    if (!impl_->uacSetup) return;
    const std::vector<lumMobileCodec> codecs =
        impl_->context.store ? impl_->context.store->mMobileCodecArray() : std::vector<lumMobileCodec>{};
    setUpWithSipInfo(mSipInfo(), codecs);
}

int32_t phoneCallCenter::checkRegisterAndKeepAlive() {
    const int32_t last = impl_->lastRegisterSuccess;
    if (last != 0 && impl_->uacSetup) return impl_->now() - last <= kRegistrationFreshSeconds ? 1 : 0;
    if (impl_->uacSetup) return 1;
    const int32_t awaited = impl_->setUpAwaitedSince;
    if (awaited != 0 && impl_->now() - awaited <= kAwaitedSetUpSeconds) {
        // A second fetch would set the agent up twice, dropping the first
        // registration while calls may already come in.
        LUM_LOG_INFO("The login is setting up the agent; this check fetches no provisioning");
        return 0;
    }
    if (auto provisioning = impl_->provisioning()) {
        provisioning->postGetSipAsync(impl_->context.api ? impl_->context.api->mToken() : std::string());
    } else {
        LUM_LOG_INFO("No agent is set up and nothing can fetch the SIP provisioning");
    }
    return 0;
}

void phoneCallCenter::awaitSetUp() { impl_->setUpAwaitedSince = std::max<int32_t>(1, impl_->now()); }

void phoneCallCenter::enterBackground() { stopOnvif(); }

void phoneCallCenter::setStatusMessage(const std::string& text) {
    LUM_LOG_RAW(plat::log::Level::Info, "setStatusMessage:%s", text.c_str());
}

}  // namespace lumoro
