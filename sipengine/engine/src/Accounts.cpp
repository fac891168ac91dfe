#include "sipengine/engine/Accounts.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <thread>

#include "CallRoute.h"
#include "EngineState.h"
#include "NatTraversal.h"
#include "VideoMedia.h"
#include "VideoEngine.h"
#include "EngineHooks.h"
#include "StackCallbacks.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/ConferenceMedia.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/engine/UserAgent.h"

namespace lumoro {

using engine::cut;
using engine::state;
using engine::EngineState;

namespace {

struct SecondaryAccount {
    int stackAccountId = -1;
    int inUse = 0, added = 0, index = 0, useProxy = 0, disabled = 0;
    std::string user, password, domain, proxyUri, authId, transport, port, instanceId;
    int sipPort = 0;
    // Each secondary account runs on its own user agent with its own UDP port;
    // its calls' media runs on the primary agent's media core.
    std::unique_ptr<stack::Endpoint> agent;
    media::StackMediaHandler* media = nullptr;  // owned by `agent`
    int agentAccountId = -1;                    // the account inside `agent`
};

struct AccountTable {
    std::mutex lock;
    std::array<SecondaryAccount, kSecondaryAccountCount> records;
    int sndAccountCount = 0;
    int lastAdded = -1;
};

AccountTable& table()
{
    static AccountTable* t = new AccountTable();
    return *t;
}

struct KeepAlive {
    std::mutex lock;  // held by start and stop
    std::thread thread;
    std::atomic<int> run{0};
    std::atomic<int> activeAccountId{-1};
    // The thread sleeps on this between its ticks; a stop wakes it at once.
    std::mutex waitLock;
    std::condition_variable stopWanted;
};

constexpr std::chrono::milliseconds kKeepAliveTick{200};

KeepAlive& keepAlive()
{
    static KeepAlive* k = new KeepAlive();
    return *k;
}

// A port text that is no port (empty, "0", letters) leaves the transport's default port.
std::string proxyUriOf(const std::string& host, const std::string& port, const std::string& transport)
{
    const int number = std::atoi(port.c_str());
    std::string uri = "sip:" + host;
    if (number > 0 && number < 65536) uri += ":" + std::to_string(number);
    if (transport == "TCP") uri += ";transport=tcp";
    else if (transport != "UDP") uri += ";transport=tls";
    return uri.substr(0, 63);
}

bool startSecondaryAgent(SecondaryAccount& record, int recordIndex, media::MediaEndpoint& core)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = choose_odd_port(5007);
        printfTrace("add_secondary_acc(): cfg.port: %d\n", port);
        stack::EndpointConfig config;
        stack::TransportConfig tc;
        tc.type = stack::Transport::Udp;
        tc.port = uint16_t(port);
        tc.bindAddress = engine::sipBindAddress();
        config.transports = {tc};
        config.userAgent = engine::userAgentText();
        auto agent = std::make_unique<stack::Endpoint>();
        auto handler = std::make_unique<media::StackMediaHandler>(core, engine::withVideo(engine::natMediaConfig(), recordIndex));
        media::StackMediaHandler* handlerView = handler.get();
        if (agent->start(config, engine::secondaryCallbacks(recordIndex), std::move(handler)) == stack::kSuccess) {
            record.agent = std::move(agent);
            record.media = handlerView;
            record.sipPort = port;
            return true;
        }
    }
    return false;
}

int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The first account a registered stack still holds: the primary, then the secondaries.
int firstValidAccount()
{
    for (const engine::AgentRef& agent : engine::allAgents()) {
        if (agent.endpoint->accIsValid(agent.accountId)) {
            return agent.recordIndex < 0 ? agent.accountId : kSecondaryAccountIdBase + agent.recordIndex;
        }
    }
    return -1;
}

struct KeepAliveTick {
    explicit KeepAliveTick(int64_t startMs) : lastAutoMs(startMs), talkerRule(startMs) {}
    int ticks = 0;
    int videoSessions = 0;
    int64_t lastAutoMs = 0;
    media::ActiveTalkerRule talkerRule;
};

void keepAliveStep(KeepAliveTick& t)
{
    EngineState& s = state();
    KeepAlive& k = keepAlive();
    const int64_t now = nowMs();
    const int64_t sinceAuto = now - t.lastAutoMs;
    if (sinceAuto > 1000000 && sinceAuto < 5000000) {
        printfTrace("runKeepAliveThread, auto turn on keepaliveflag, ms: %d\n", int(sinceAuto));
        if (get_session_count() == 0) s.keep_alive_flag = 1;
        t.lastAutoMs = now;
    }
    if (s.keep_alive_flag.load() && s.is_uac_setup.load() && get_session_count() == 0) {
        if (k.activeAccountId.load() == -1) {
            k.activeAccountId = firstValidAccount();
            printfTrace("runKeepAliveThread, register account i: %d\n", k.activeAccountId.load());
        }
        s.keep_alive_flag = 0;
    }
    // The periodic conference steps restart whenever the number of video calls changes.
    const int videos = get_video_session_count();
    if (videos != t.videoSessions) {
        t.videoSessions = videos;
        t.ticks = 0;
    }
    ++t.ticks;
    VideoEngineLink* video = engine::videoEngine();
    if (t.ticks % 10 == 9 && videos > 0 && get_switch_video_with_active_speaker()) {
        engine::applyActiveTalkerRule(t.talkerRule, now);
    }
    if (t.ticks % 40 == 19 && videos > 0 && get_session_count() > 0 && video) video->refreshConferenceVideo();
    if (t.ticks > 20) engine::stopRunningProbe();
}

// Sleeps until `deadline`; false when a stop came first.
bool sleepUntil(KeepAlive& k, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock guard(k.waitLock);
    return !k.stopWanted.wait_until(guard, deadline, [&k] { return !k.run.load(); });
}

void runKeepAliveThread()
{
    EngineState& s = state();
    KeepAlive& k = keepAlive();
    printfTrace("runKeepAliveThread, start\n");
    // The set-up is as a rule done before the thread starts.
    while (!s.is_uac_setup.load()) {
        if (!sleepUntil(k, std::chrono::steady_clock::now() + kKeepAliveTick)) {
            printfTrace("runKeepAliveThread, exit\n");
            return;
        }
    }
    threadCheck();
    KeepAliveTick tick(nowMs());
    // Ticks on absolute deadlines, so the rate does not drift; a tick held
    // up past the next one's time starts the count again from now.
    auto next = std::chrono::steady_clock::now();
    while (k.run.load()) {
        keepAliveStep(tick);
        next += kKeepAliveTick;
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now + kKeepAliveTick;
        if (!sleepUntil(k, next)) break;
    }
    printfTrace("runKeepAliveThread, exit\n");
}

}  // namespace

namespace engine {

void stopSecondaryAccounts()
{
    std::vector<std::unique_ptr<stack::Endpoint>> agents;
    {
        std::lock_guard guard(table().lock);
        for (auto& record : table().records) {
            if (record.agent) agents.push_back(std::move(record.agent));
            record.media = nullptr;
            record.added = 0;
            record.agentAccountId = -1;
        }
        table().lastAdded = -1;
    }
    for (auto& agent : agents) agent->stop();
}

bool secondaryAgent(int recordIndex, AgentRef& agent)
{
    if (recordIndex < 0 || recordIndex >= kSecondaryAccountCount) return false;
    std::lock_guard guard(table().lock);
    const SecondaryAccount& r = table().records[size_t(recordIndex)];
    if (!r.added || !r.agent) return false;
    agent.endpoint = r.agent.get();
    agent.media = r.media;
    agent.accountId = r.agentAccountId;
    agent.recordIndex = recordIndex;
    return true;
}

int lastAddedSecondary()
{
    std::lock_guard guard(table().lock);
    return table().lastAdded;
}

std::vector<AgentRef> allAgents()
{
    std::vector<AgentRef> agents;
    AgentRef primary = primaryAgent();
    if (!primary.endpoint) return agents;
    agents.push_back(primary);
    for (int i = 0; i < kSecondaryAccountCount; ++i) {
        AgentRef secondary;
        if (secondaryAgent(i, secondary)) agents.push_back(secondary);
    }
    return agents;
}

}  // namespace engine

int clear_snd_acc_info()
{
    std::lock_guard guard(table().lock);
    for (auto& record : table().records) {
        auto agent = std::move(record.agent);
        auto* handler = record.media;
        const int added = record.added, stackId = record.stackAccountId, agentAccount = record.agentAccountId;
        const int sipPort = record.sipPort;
        record = SecondaryAccount{};
        // Accounts already added stay with their agents and keep taking calls.
        record.agent = std::move(agent);
        record.media = handler;
        record.added = added;
        record.stackAccountId = stackId;
        record.agentAccountId = agentAccount;
        record.sipPort = sipPort;
    }
    table().sndAccountCount = 0;
    return 0;
}

int set_second_acc_info(int index, const char* user, const char* password, const char* domain, const char* proxyHost,
                        int useProxy, const char* authId, const char* transport, const char* port,
                        const char* instanceId, int disabled)
{
    AccountTable& t = table();
    std::lock_guard guard(t.lock);
    printfTrace("set_second_acc_info1.0, %d\xef\xbc\x8c port: %s, useproxy: %d\n", t.sndAccountCount,
                port ? port : "", useProxy);
    printfTrace("set_second_acc_info1.1, %d\n", t.sndAccountCount);
    t.sndAccountCount = 0;
    if (index > kSecondaryAccountCount) {
        printfTrace("set_second_acc_info, acountid too large: %d\n", index);
        return 0;
    }
    if (index < 1) {
        printfTrace("set_second_acc_info, acountid too small: %d\n", index);
        return 0;
    }
    SecondaryAccount& r = t.records[size_t(index - 1)];
    if (!r.inUse) t.sndAccountCount = 1;
    printfTrace("set_second_acc_info1, %d\n", t.sndAccountCount);
    r.inUse = 1;
    r.index = index;
    r.user = cut(user, 99);
    // The whole password is kept: a cut password would register with a wrong one.
    r.password = password ? password : "";
    r.domain = cut(domain, 49);
    r.authId = cut(authId, 99);
    r.transport = cut(transport, 9);
    r.port = cut(port, 9);
    r.instanceId = cut(instanceId, 49);
    r.useProxy = useProxy ? 1 : 0;
    r.proxyUri = useProxy ? proxyUriOf(cut(proxyHost, 99), r.port, r.transport) : "";
    r.disabled = disabled ? 1 : 0;
    printfTrace("set_second_acc_info2\n");
    return index;
}

int add_secondary_acc()
{
    printfTrace("add_secondary_acc\n");
    media::MediaEndpoint* core = engine::mediaEndpoint();
    if (!core) {
        // The accounts' calls need the agent's media core.
        printfTrace("add_secondary_acc(): uac is not setup. Quit calling...\n");
        return 0;
    }
    AccountTable& t = table();
    std::lock_guard guard(t.lock);
    for (size_t i = 0; i < t.records.size(); ++i) {
        SecondaryAccount& r = t.records[i];
        if (!r.inUse || r.disabled || r.added) continue;
        printfTrace("add_secondary_acc, index: %d\n", r.index);
        if (!startSecondaryAgent(r, int(i), *core)) {
            printfTrace("pjsipapi: Error creating transport\n");
            continue;
        }
        stack::AccountConfig account;
        account.idUri = "<sip:" + r.user + "@" + r.domain + ">";
        account.registrarUri = cut("sip:" + r.domain, 31);
        // An account with a server of its own registers and calls there, so a
        // server that does not answer fails the account and shows; without one
        // it goes by the set-up's outbound proxy.
        account.proxyUri = r.useProxy ? r.proxyUri : state().text(state().outbound_proxy);
        account.authUser = r.authId;
        account.password = r.password;
        account.realm = "*";
        account.regExpiry = 600;
        account.instanceId = engine::checkedInstanceId(r.instanceId.c_str());
        printfTrace("add_secondary_acc(): set vid device to Front Camera\n");
        int stackId = -1;
        if (r.agent->accAdd(account, &stackId) != stack::kSuccess) {
            // A refused account is logged and left out; the process and the other accounts carry on.
            printfTrace("pjsipapi: Error adding account\n");
            r.agent->stop();
            r.agent.reset();
            r.media = nullptr;
            continue;
        }
        r.agentAccountId = stackId;
        r.stackAccountId = kSecondaryAccountIdBase + int(i);
        r.added = 1;
        t.lastAdded = int(i);
        printfTrace("add_secondary_acc(): pjsua_acc_add successfully\n");
    }
    return 0;
}

SecondaryAccountView get_second_acc_info(int recordIndex)
{
    SecondaryAccountView view;
    if (recordIndex < 0 || recordIndex >= kSecondaryAccountCount) return view;
    std::lock_guard guard(table().lock);
    const SecondaryAccount& r = table().records[size_t(recordIndex)];
    view.inUse = r.inUse, view.added = r.added, view.disabled = r.disabled, view.index = r.index;
    view.useProxy = r.useProxy, view.stackAccountId = r.stackAccountId, view.sipPort = r.sipPort;
    view.user = r.user.c_str(), view.password = r.password.c_str(), view.domain = r.domain.c_str();
    view.proxyUri = r.proxyUri.c_str();
    return view;
}

int get_snd_account_count()
{
    std::lock_guard guard(table().lock);
    return table().sndAccountCount;
}

void keepAliveFunction(int)
{
    if (state().is_uac_setup.load()) state().keep_alive_flag = 1;
}

void startKeepAliveFuncThread()
{
    printfTrace("startKeepAliveFuncThread,\n");
    stopKeepAliveFuncThread();
    if (!state().pool) state().pool = std::make_unique<BufferPool>();
    printfTrace("startKeepAliveFuncThread, start keepalive thread.\n");
    KeepAlive& k = keepAlive();
    std::lock_guard guard(k.lock);
    k.run = 1;
    k.thread = std::thread([] {
        pthread_setname_np(pthread_self(), "keepalivethread");
        runKeepAliveThread();
    });
}

void stopKeepAliveFuncThread()
{
    KeepAlive& k = keepAlive();
    std::lock_guard guard(k.lock);
    if (k.thread.joinable()) {
        {
            std::lock_guard wake(k.waitLock);
            k.run = 0;
        }
        k.stopWanted.notify_all();
        k.thread.join();
    }
}

void forceRenewRegister()
{
    if (!engine::endpoint() || !mainVideoSettings().p2p) return;
    for (const engine::AgentRef& agent : engine::allAgents()) {
        if (agent.endpoint->accIsValid(agent.accountId)) agent.endpoint->accSetRegistration(agent.accountId, true, 1);
    }
}

}  // namespace lumoro
