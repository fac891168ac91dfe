#include "foundation/FrameLinkServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/FrameLinkTrace.h"
#include "foundation/FramePdu.h"

namespace lumoro {
namespace {

using plat::log::Level;

constexpr int kReadChunk = 1000;
constexpr int kDeliveryThreshold = 400000;
// How often a waiting accept or read looks at the started flag.
constexpr int kPollMilliseconds = 100;

struct ServerState {
    std::atomic<bool> started{false};
    std::atomic<int> peerSocket{-1};
    std::mutex callbackMutex;
    FrameLinkDataCallback callback;
};

ServerState& server() {
    static auto* state = new ServerState();
    return *state;
}

void deliver(const uint8_t* data, int length) {
    FrameLinkDataCallback callback;
    {
        std::lock_guard lock(server().callbackMutex);
        callback = server().callback;
    }
    if (callback) callback(data, length);
}

enum class Readiness { Ready, Waiting, Failed };

Readiness waitReadable(int socket) {
    pollfd watch{socket, POLLIN, 0};
    const int result = ::poll(&watch, 1, kPollMilliseconds);
    if (result > 0) return Readiness::Ready;
    if (result == 0 || errno == EINTR) return Readiness::Waiting;
    return Readiness::Failed;
}

int openListeningSocket(uint16_t port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener < 0) {
        frameLinkTrace(Level::Error, "initTCPServer, socket() failed\n");
        return -1;
    }
    const int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    // The link is local: it listens on the loopback address only.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(port);
    if (::bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0) {
        frameLinkTrace(Level::Error, "initTCPServer, bind() failed\n");
        ::close(listener);
        return -1;
    }
    if (::listen(listener, 5) < 0) {
        frameLinkTrace(Level::Error, "initTCPServer, listen() failed\n");
        ::close(listener);
        return -1;
    }
    return listener;
}

// Answers the peer socket, or -1 when the server was stopped meanwhile.
int acceptPeer(int listener) {
    ServerState& state = server();
    while (state.started) {
        const Readiness readiness = waitReadable(listener);
        if (readiness == Readiness::Waiting) continue;
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        const int socket =
            readiness == Readiness::Ready ? ::accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength) : -1;
        if (socket < 0) {
            frameLinkTrace(Level::Error, "initTCPServer, accept() failed\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        char name[INET_ADDRSTRLEN];
        if (::inet_ntop(AF_INET, &peer.sin_addr, name, sizeof name)) {
            frameLinkTrace(Level::Info, "initTCPServer, Handling client %s/%d\n", name, ntohs(peer.sin_port));
        } else {
            frameLinkTrace(Level::Info, "initTCPServer, Unable to get client address\n");
        }
        return socket;
    }
    return -1;
}

// Serves one peer until it goes or the server is stopped.
void handleTCPClient(int socket) {
    ServerState& state = server();
    // Reads stop once more than the threshold is gathered, so a full
    // delivery stays below the threshold plus one read.
    std::vector<uint8_t> buffer(kFrameLinkBufferSize);
    static_assert(kDeliveryThreshold + kReadChunk <= static_cast<int>(kFrameLinkBufferSize));
    frameLinkTrace(Level::Info, "HandleTCPClient, start handling TCP Client\n");
    bool peerGone = false;
    while (state.started && !peerGone) {
        int gathered = 0;
        while (gathered <= kDeliveryThreshold && state.started) {
            const Readiness readiness = waitReadable(socket);
            if (readiness == Readiness::Waiting) continue;
            const ssize_t received =
                readiness == Readiness::Ready ? ::recv(socket, buffer.data() + gathered, kReadChunk, 0) : -1;
            if (received < 0 && errno == EINTR) continue;
            if (received < 0) {
                frameLinkTrace(Level::Error, "HandleTCPClient, recv() failed");
                peerGone = true;
                break;
            }
            if (received == 0) {
                peerGone = true;
                break;
            }
            frameLinkTrace(Level::Debug, "HandleTCPClient, recv() size: %d\n", static_cast<int>(received));
            gathered += static_cast<int>(received);
            frameLinkTrace(Level::Debug, "HandleTCPClient, recv() data1: buffer size: %d\n", gathered);
        }
        if (gathered > 0) deliver(buffer.data(), gathered);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

int initTCPServer(uint16_t port) {
    ServerState& state = server();
    const int listener = openListeningSocket(port);
    if (listener < 0) return -1;
    frameLinkTrace(Level::Info, "initTCPServer, TCP server started\n");
    state.started = true;
    for (;;) {
        const int peer = acceptPeer(listener);
        if (peer >= 0) {
            state.peerSocket = peer;
            handleTCPClient(peer);
            state.peerSocket = -1;
            ::close(peer);
        }
        if (!state.started) break;
        deliver(nullptr, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(listener);
    frameLinkTrace(Level::Info, "initTCPServer, exiting\n");
    return 0;
}

void stopTCPServer() {
    frameLinkTrace(Level::Info, "stopTCPServer, stoping\n");
    server().started = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

bool getTCPServerStarted() { return server().started; }

bool getHasPeerConnection() { return server().peerSocket >= 0; }

int setDataCallback(FrameLinkDataCallback callback) {
    std::lock_guard lock(server().callbackMutex);
    server().callback = std::move(callback);
    return 0;
}

}  // namespace lumoro
