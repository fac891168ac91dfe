#include "NatTraversal.h"

#include <mutex>
#include <netdb.h>
#include <arpa/inet.h>
#include <vector>

#include "platform/core/UserDefaults.h"
#include "sipengine/engine/Codecs.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/UserAgent.h"

namespace lumoro {
namespace {

constexpr int kTurnTcp = 6;
constexpr int kTurnUdp = 17;
constexpr uint16_t kStunPort = 3478;
constexpr size_t kMaxStunServers = 5;

struct StunList {
    std::vector<std::string> servers;
    bool set = false;
    bool ignoreFailure = false;
};

struct TurnRecord {
    bool set = false;
    int connType = kTurnUdp;
    std::string server, realm, user, password, nonce;
};

struct NatState {
    std::mutex lock;
    StunList stun;
    TurnRecord turn;
};

NatState& nat()
{
    static NatState* state = new NatState();
    return *state;
}

plat::UserDefaults& settings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // No public servers are built in: an installation names its own.
        plat::UserDefaults::standard().registerDefaults(plat::Value{{engine::kDefaultStunServersKey, plat::Value::array()},
                                                                    {engine::kDefaultTurnServerKey, ""},
                                                                    {engine::kDefaultTurnRealmKey, ""},
                                                                    {engine::kDefaultTurnUserKey, ""},
                                                                    {engine::kDefaultTurnPasswordKey, ""}});
    });
    return plat::UserDefaults::standard();
}

std::string orDefault(const char* text, const char* key, size_t max)
{
    const std::string value = text && *text ? text : settings().string(key);
    return value.substr(0, max);
}

// "host[:port]" to a numeric IPv4 address; invalid when the host does not resolve.
media::NetAddress resolve(const std::string& text, uint16_t defaultPort)
{
    media::NetAddress address;
    std::string host = text;
    uint16_t port = defaultPort;
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        const int parsed = std::atoi(text.c_str() + colon + 1);
        if (parsed <= 0 || parsed > 65535) return address;
        port = uint16_t(parsed);
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return address;
    char numeric[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, numeric, sizeof numeric);
    freeaddrinfo(found);
    address.host = numeric;
    address.port = port;
    return address;
}

}  // namespace

void setStunSvr(int, const char* first, const char* second)
{
    // The servers handed in are only noted: the default list stays in use.
    printfTrace("setStunSvr, %s, %s\n", first ? first : "", second ? second : "");
}

void setDefaultStun()
{
    std::vector<std::string> servers;
    const plat::Value list = settings().value(engine::kDefaultStunServersKey);
    if (list.is_array()) {
        for (const auto& entry : list) {
            if (entry.is_string() && servers.size() < kMaxStunServers) servers.push_back(entry.get<std::string>().substr(0, 99));
        }
    }
    {
        std::lock_guard guard(nat().lock);
        nat().stun.servers = std::move(servers);
        nat().stun.ignoreFailure = true;
        nat().stun.set = true;
    }
    printfTrace("setDefaultStun\n");
}

void setTurnSvr(int, const char* server, const char* realm, const char* user, const char* password, const char* nonce,
                int connType)
{
    if (!server) return;
    printfTrace("setTurnSvr, turn_svr: %s\n", server);
    TurnRecord record;
    record.server = orDefault(server, engine::kDefaultTurnServerKey, 99);
    record.realm = orDefault(realm, engine::kDefaultTurnRealmKey, 49);
    record.user = orDefault(user, engine::kDefaultTurnUserKey, 49);
    record.password = orDefault(password, engine::kDefaultTurnPasswordKey, 49);
    record.nonce = nonce ? std::string(nonce).substr(0, 49) : std::string();
    record.connType = connType == kTurnTcp || connType == kTurnUdp ? connType : kTurnTcp;
    record.set = true;
    std::lock_guard guard(nat().lock);
    nat().turn = std::move(record);
}

void setDefaultTurn()
{
    TurnRecord record;
    record.server = settings().string(engine::kDefaultTurnServerKey).substr(0, 99);
    record.realm = settings().string(engine::kDefaultTurnRealmKey).substr(0, 49);
    record.user = settings().string(engine::kDefaultTurnUserKey).substr(0, 49);
    record.password = settings().string(engine::kDefaultTurnPasswordKey).substr(0, 49);
    record.connType = kTurnUdp;
    record.set = true;
    std::lock_guard guard(nat().lock);
    nat().turn = std::move(record);
}

namespace engine {

void ensureStunList()
{
    {
        std::lock_guard guard(nat().lock);
        if (nat().stun.set) return;
    }
    setDefaultStun();
}

std::string firstStunServer()
{
    if (!mainVideoSettings().p2p) return {};
    std::string first;
    {
        std::lock_guard guard(nat().lock);
        if (nat().stun.servers.empty()) return {};
        first = nat().stun.servers.front();
    }
    const media::NetAddress address = resolve(first, kStunPort);
    return address.valid() ? address.text() : std::string();
}

media::StackMediaConfig natMediaConfig()
{
    media::StackMediaConfig config;
    config.connectSoundDevice = true;
    if (!mainVideoSettings().p2p) return config;
    StunList stun;
    TurnRecord turn;
    {
        std::lock_guard guard(nat().lock);
        stun = nat().stun;
        turn = nat().turn;
    }
    if (!stun.servers.empty()) {
        const media::NetAddress address = resolve(stun.servers.front(), kStunPort);
        if (address.valid()) config.stunServer = address;
        else printfTrace("natMediaConfig, STUN server %s does not resolve\n", stun.servers.front().c_str());
    }
    if (turn.set && !turn.server.empty()) {
        const media::NetAddress address = resolve(turn.server, kStunPort);
        if (address.valid()) {
            // The media relays over UDP whatever connection type the record names.
            config.turn = media::TurnSettings{address, turn.user, turn.password};
            config.turnOnIceLinesOnly = true;
        } else {
            printfTrace("natMediaConfig, TURN server %s does not resolve\n", turn.server.c_str());
        }
    }
    return config;
}

}  // namespace engine
}  // namespace lumoro
