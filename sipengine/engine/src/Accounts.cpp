#include "sipengine/engine/Accounts.h"

#include <array>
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
#include "sipengine/engine/KeepAliveLoop.h"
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
    std::atomic<int> activeAccountId{-1};
};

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

// The engine's side of the keep-alive rounds.
class EngineKeepAliveWork : public engine::KeepAliveLoop::Work {
public:
    void begin(int64_t nowMs) override { talkerRule_ = media::ActiveTalkerRule(nowMs); }
    bool agentSetUp() override { return state().is_uac_setup.load() != 0; }
    bool callLive() override { return get_session_count() > 0; }
    bool flagRaised() override { return state().keep_alive_flag.load() != 0; }
    void raiseFlag() override { state().keep_alive_flag = 1; }
    void handleFlag() override
    {
        KeepAlive& k = keepAlive();
        if (k.activeAccountId.load() == -1) {
            k.activeAccountId = firstValidAccount();
            printfTrace("runKeepAliveThread, register account i: %d\n", k.activeAccountId.load());
        }
        state().keep_alive_flag = 0;
    }
    int videoSessions() override { return get_video_session_count(); }
    bool followTalker() override { return get_switch_video_with_active_speaker() != 0; }
    void switchTalker(int64_t nowMs) override { engine::applyActiveTalkerRule(talkerRule_, nowMs); }
    void refreshConference() override
    {
        if (VideoEngineLink* video = engine::videoEngine()) video->refreshConferenceVideo();
    }
    bool probing() override { return engine::cameraProbeRunning(); }
    void stopProbe() override { engine::stopRunningProbe(); }

private:
    media::ActiveTalkerRule talkerRule_{0};
};

engine::KeepAliveLoop& keepAliveLoop()
{
    static EngineKeepAliveWork* work = new EngineKeepAliveWork();
    static engine::KeepAliveLoop* loop = new engine::KeepAliveLoop(*work, engine::KeepAliveLoop::steadyClock());
    return *loop;
}

void runKeepAliveThread()
{
    engine::KeepAliveLoop& loop = keepAliveLoop();
    printfTrace("runKeepAliveThread, start\n");
    // The set-up is as a rule done before the thread starts.
    while (!state().is_uac_setup.load()) {
        if (!loop.pause(engine::KeepAliveLoop::kTickMs)) {
            printfTrace("runKeepAliveThread, exit\n");
            return;
        }
    }
    threadCheck();
    loop.run();
    printfTrace("runKeepAliveThread, exit\n");
}

}  // namespace

namespace engine {

void wakeKeepAlive() { keepAliveLoop().wake(); }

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
    if (!state().is_uac_setup.load()) return;
    state().keep_alive_flag = 1;
    keepAliveLoop().wake();
}

void startKeepAliveFuncThread()
{
    printfTrace("startKeepAliveFuncThread,\n");
    stopKeepAliveFuncThread();
    if (!state().pool) state().pool = std::make_unique<BufferPool>();
    printfTrace("startKeepAliveFuncThread, start keepalive thread.\n");
    KeepAlive& k = keepAlive();
    std::lock_guard guard(k.lock);
    keepAliveLoop().arm();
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
        keepAliveLoop().stop();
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
