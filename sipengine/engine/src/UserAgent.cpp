#include "sipengine/engine/UserAgent.h"

#include <csignal>
#include <random>
#include <thread>

#include "CallRoute.h"
#include "EngineState.h"
#include "NatTraversal.h"
#include "VideoMedia.h"
#include "VideoEngine.h"
#include "StackCallbacks.h"
#include "sipengine/engine/Accounts.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/CameraDiscovery.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/video/DataChannelRecord.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/EngineMedia.h"
#include "sipengine/engine/SoundDevices.h"
#include "sipengine/stack/MediaSwitches.h"
#include "sipengine/stack/NatTypeStore.h"

namespace lumoro {
namespace engine {

EngineState& state()
{
    static EngineState* s = new EngineState();
    return *s;
}

stack::Endpoint* endpoint()
{
    EngineState& s = state();
    return s.is_uac_setup.load() ? s.endpoint.get() : nullptr;
}

std::string cut(const char* text, size_t max)
{
    if (!text) return {};
    std::string value(text);
    return value.substr(0, max);
}

}  // namespace engine

using engine::cut;
using engine::state;
using engine::EngineState;

namespace {

// RTP ports a user agent may take above its first one (pairs, RTP even).
constexpr int kRtpPortSpan = 1000;

std::mutex bindLock;
std::string bindAddress = "127.0.0.1";
std::string tlsCaFile;  // empty: the system's trust store
std::string userAgentName;  // at most 99 characters; empty: no User-Agent or Server header

std::mt19937& randomSource()
{
    thread_local std::mt19937 source{std::random_device{}()};
    return source;
}

void installSignalHandler()
{
    struct sigaction action {};
    action.sa_handler = &catcher;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGPIPE}) sigaction(sig, &action, nullptr);
    // SIGKILL cannot be caught; the original installation attempt had no effect either.
}

stack::Transport transportOf(const std::string& text)
{
    if (text == "UDP") return stack::Transport::Udp;
    if (text == "TCP") return stack::Transport::Tcp;
    return stack::Transport::Tls;
}

const char* uriSuffix(stack::Transport transport)
{
    switch (transport) {
    case stack::Transport::Udp: return "";
    case stack::Transport::Tcp: return ";transport=tcp";
    default: return ";transport=tls";
    }
}

bool startMedia()
{
    EngineState& s = state();
    media::MediaEndpointConfig config;
    config.soundDevice = engine_open_sound_device();
    config.rtpPortMin = uint16_t(s.rtp_start_port.load());
    config.rtpPortMax = uint16_t(s.rtp_start_port.load() + kRtpPortSpan);
    {
        std::lock_guard guard(bindLock);
        config.rtpHost = bindAddress;
    }
    auto core = std::make_unique<media::MediaEndpoint>();
    std::string error;
    if (!core->start(std::move(config), error)) {
        printfTrace("pjsipapi: Error creating media endpoint: %s\n", error.c_str());
        return false;
    }
    s.media = std::move(core);
    return true;
}

void stopMedia()
{
    EngineState& s = state();
    s.mediaHandler = nullptr;
    if (s.media) s.media->stop();
    s.media.reset();
}

bool startStack(stack::Transport transport)
{
    EngineState& s = state();
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = choose_odd_port(21007);
        printfTrace("setupuac(): cfg.port: %d\n", port);
        stack::EndpointConfig config;
        stack::TransportConfig tc;
        tc.type = transport;
        tc.port = uint16_t(port);
        {
            std::lock_guard guard(bindLock);
            tc.bindAddress = bindAddress;
            // A client's TLS needs no certificate of its own; the server's is verified.
            if (transport == stack::Transport::Tls) tc.caFile = tlsCaFile;
        }
        config.transports = {tc};
        config.userAgent = engine::userAgentText();
        auto ep = std::make_unique<stack::Endpoint>();
        auto handler = std::make_unique<media::StackMediaHandler>(*s.media, engine::withVideo(engine::natMediaConfig(), -1));
        media::StackMediaHandler* handlerView = handler.get();
        if (ep->start(config, engine::primaryCallbacks(), std::move(handler)) == stack::kSuccess) {
            s.mediaHandler = handlerView;
            s.endpoint = std::move(ep);
            s.sip_port = port;
            return true;
        }
    }
    printfTrace("pjsipapi: Error creating transport\n");
    return false;
}

int failSetup(const char* step)
{
    EngineState& s = state();
    printfTrace("pjsipapi: %s\n", step);
    if (s.endpoint) s.endpoint->stop();
    s.endpoint.reset();
    stopMedia();
    s.settingup_uac = 0;
    return 1;
}

}  // namespace

namespace engine {

std::string sipBindAddress()
{
    std::lock_guard guard(bindLock);
    return bindAddress;
}

std::string checkedInstanceId(const char* instanceId)
{
    const std::string id = cut(instanceId, 99);
    // It is written into the Contact header as it stands.
    if (id.find_first_of("\r\n\"<>; ") == std::string::npos) return id;
    printfTrace("setupuac(): instance id not used, it holds characters a header cannot carry\n");
    return {};
}

std::string userAgentText()
{
    std::lock_guard guard(bindLock);
    return userAgentName;
}

media::MediaEndpoint* mediaEndpoint()
{
    EngineState& s = state();
    return s.is_uac_setup.load() ? s.media.get() : nullptr;
}

}  // namespace engine

media::MediaEndpoint* engine_media_endpoint() { return engine::mediaEndpoint(); }

int engine_call_audio_slot(int callId)
{
    engine::AgentRef agent;
    int stackCallId = -1;
    if (!engine::routeCall(callId, agent, stackCallId) || !agent.media) return -1;
    return agent.media->audioSlot(stackCallId);
}

int choose_odd_port(int base) { return base + int(randomSource()() % 400u) / 2 * 2; }

int choose_rtp_port() { return 20000 + 2 * int(randomSource()() % 5000u); }

void set_sip_bind_address(const char* address)
{
    std::lock_guard guard(bindLock);
    bindAddress = address && *address ? address : "127.0.0.1";
}

void set_sip_tls_ca_file(const char* path)
{
    std::lock_guard guard(bindLock);
    tlsCaFile = path ? path : "";
}

int get_sip_listening_port() { return state().sip_port.load(); }
int get_rtp_start_port() { return state().rtp_start_port.load(); }
int get_nat_type() { return state().nat_type.load(); }
int is_uac_setup() { return state().is_uac_setup.load(); }

void devConfigDefault()
{
    EngineState& s = state();
    if (s.dev_conf_created.exchange(1)) return;
    // Until a detection reports otherwise the agent goes by a port-restricted NAT.
    s.setText(s.nat_type_name, "port_restricted", 99);
}

int setuaversion(const char* text)
{
    std::lock_guard guard(bindLock);
    userAgentName = text ? std::string(text).substr(0, 99) : std::string();
    return 1;
}

int isNatP2PReady(int natType, int)
{
    switch (natType) {
    case 0: case 2: case 5: case 6: case 7: case 8: return 1;
    default: return 0;
    }
}

int set_aud_support_p2p(int enabled)
{
    printfTrace("set_aud_support_p2p, enabled : %d\n", enabled);
    state().aud_enable_p2p = enabled ? 1 : 0;
    engine::setAudioIce(enabled != 0);
    stack::MediaSwitches::audioPlc() = enabled ? 1 : 0;
    return 0;
}

int enable_ice(int flag)
{
    engine::setVideoIce(flag != 0);
    return 0;
}

int setupuac(int, const char* user, const char* password, const char* domain, const char* proxyHost, int useProxy,
             const char* authId, const char* transportText, const char* proxyPort, const char* instanceId)
{
    EngineState& s = state();
    threadCheck();
    int expected = 0;
    if (!s.settingup_uac.compare_exchange_strong(expected, 1)) {
        printfTrace("setupuac, no need to setup, settingup uac in progress, skip\n");
        return 0;
    }
    if (s.is_uac_setup.load()) {
        s.settingup_uac = 0;
        printfTrace("setupuac, no need to setup, uac already setup, skip\n");
        return 0;
    }
    printfTrace("setupuac called\n");
    ++s.setup_generation;
    reset_all_sessions();
    s.setText(s.active_conf_number, "", 0);
    s.setText(s.sip_realm, cut(domain, 99), 99);
    s.setText(s.sip_user, cut(user, 19), 19);
    engine::ensureStunList();
    installSignalHandler();
    const std::string transportName = cut(transportText, 15);
    printfTrace("setupuac(): userid[%s], domain[%s], authid[%s], transport[%s\n]\n", s.text(s.sip_user).c_str(),
                s.text(s.sip_realm).c_str(), authId ? authId : "", transportName.c_str());
    if (instanceId && *instanceId) printfTrace("setupuac(): instanceid[%s]\n", instanceId);
    videoSettingDefault();
    devConfigDefault();

    // Without peer-to-peer support calls use neither STUN, TURN nor ICE.
    s.ice_allowed = mainVideoSettings().p2p ? 1 : 0;
    engine::setVideoIce(true);
    const stack::Transport transport = transportOf(transportName);
    s.rtp_start_port = choose_rtp_port();
    // The media core opens its sound device as it starts: the built-in pair is chosen first.
    set_default_snd_device();
    if (!startMedia()) return failSetup("Error creating media endpoint");
    if (!startStack(transport)) return failSetup("Error creating transport");

    const char* suffix = uriSuffix(transport);
    stack::AccountConfig account;
    account.idUri = cut("<sip:" + cut(user, 99) + "@" + cut(domain, 99) + suffix + ">", 63);
    account.registrarUri = cut("sip:" + cut(domain, 99), 31);
    // The stack routes loosely through it (";lr"), so the proxy keeps the request URI it is given.
    if (useProxy && proxyHost && *proxyHost) {
        account.proxyUri = cut("sip:" + std::string(proxyHost) + ":" + cut(proxyPort, 9) + suffix, 63);
    }
    s.setText(s.outbound_proxy, account.proxyUri, 100);
    account.authUser = cut(authId, 99);
    account.password = password ? password : "";
    account.realm = "*";
    account.regExpiry = 600;
    account.instanceId = engine::checkedInstanceId(instanceId);
    printfTrace("setupuac(): set vid device to camera id: %d\n", -1);
    int stackAccount = -1;
    if (s.endpoint->accAdd(account, &stackAccount) != stack::kSuccess) return failSetup("Error adding account");
    s.acc_id = stackAccount;

    if (!s.pool) s.pool = std::make_unique<BufferPool>();
    startLogWritterThread(s.pool.get());
    setupVideoParams();

    s.is_uac_setup = 1;
    s.settingup_uac = 0;
    const std::string stunServer = engine::firstStunServer();
    if (!stunServer.empty()) s.endpoint->detectNat(stunServer);
    startKeepAliveFuncThread();
    if (VideoEngineLink* video = engine::videoEngine()) video->setLocalUser(s.text(s.sip_user));
    video::setDataChannelUser(s.text(s.sip_user));
    resetcodec();
    setcodec("PCMA", 180);
    setcodec("PCMU", 190);
    setcodec("OPUS", 250);
    set_aud_support_p2p(1);
    adjustspeakerlevel(25);
    printfTrace("setupuac audioDeivceCount: %d\n", getAudioDeviceCount());
    return 0;
}

int teardownuac()
{
    EngineState& s = state();
    if (s.tearingdown_uac.load() || !s.is_uac_setup.load()) {
        printfTrace("teardownuac, not need to teardown tearingdown_uac: %d, is_uac_setup: %d.\n",
                    s.tearingdown_uac.load(), s.is_uac_setup.load());
        return 1;
    }
    const int live = get_session_count();
    if (live > 0) {
        printfTrace("teardownuac, session greater than 0: %d, skip\n", live);
        return 1;
    }
    int expected = 0;
    if (!s.tearingdown_uac.compare_exchange_strong(expected, 1)) return 1;
    threadCheck();
    printfTrace("teardownuac\n");
    stopKeepAliveFuncThread();
    stopOnvif();
    engine::stopSecondaryAccounts();
    engine::forgetBuddies();
    if (s.endpoint) {
        s.endpoint->accDel(s.acc_id.load());
        s.acc_id = -1;
        s.endpoint->stop();
    }
    s.is_uac_setup = 0;
    s.endpoint.reset();
    stopMedia();
    printfTrace("teardownuac1\n");
    s.tearingdown_uac = 0;
    return 0;
}

}  // namespace lumoro
