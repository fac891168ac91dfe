#include "foundation/FrameLinkClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "foundation/FrameLinkTrace.h"
#include "foundation/FramePdu.h"

namespace lumoro {
namespace {

using plat::log::Level;

struct ClientState {
    std::mutex mutex;
    int socket = -1;
    std::unique_ptr<uint8_t[]> sendBuffer;
};

ClientState& client() {
    static auto* state = new ClientState();
    return *state;
}

void closeLocked(ClientState& state) {
    if (state.socket >= 0) ::close(state.socket);
    state.socket = -1;
    state.sendBuffer.reset();
}

// A single send may take only part of the bytes; go on until all are out.
bool sendAll(int socket, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t sent = ::send(socket, bytes, count, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes += sent;
        count -= static_cast<size_t>(sent);
    }
    return true;
}

}  // namespace

int initTCPClient(const char* address, uint16_t port) {
    ClientState& state = client();
    std::lock_guard lock(state.mutex);
    closeLocked(state);
    const int socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket < 0) {
        frameLinkTrace(Level::Error, "initTCPClient, socket() failed\n");
        return -1;
    }
    frameLinkTrace(Level::Info, "initTCPClient\n");
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    const int parsed = address ? ::inet_pton(AF_INET, address, &server.sin_addr) : 0;
    if (parsed == 0) {
        frameLinkTrace(Level::Error, "initTCPClient, inet_pton() failed: invalid address string\n");
        ::close(socket);
        return -1;
    }
    if (parsed < 0) {
        frameLinkTrace(Level::Error, "initTCPClient, inet_pton() failed\n");
        ::close(socket);
        return -1;
    }
    int connected;
    do {
        connected = ::connect(socket, reinterpret_cast<sockaddr*>(&server), sizeof server);
    } while (connected < 0 && errno == EINTR);
    if (connected < 0) {
        frameLinkTrace(Level::Error, "initTCPClient, connect() failed\n");
        ::close(socket);
        return -1;
    }
    state.socket = socket;
    state.sendBuffer = std::make_unique<uint8_t[]>(kFrameLinkBufferSize);
    frameLinkTrace(Level::Info, "initTCPClient, started\n");
    return 0;
}

int tcpClientSendData(const void* payload, int length) {
    ClientState& state = client();
    std::lock_guard lock(state.mutex);
    if (!state.sendBuffer) return 1;
    if (length < 0 || static_cast<size_t>(length) > kFrameLinkMaxPayload || (length > 0 && !payload)) {
        frameLinkTrace(Level::Error, "tcpClientSendData, payload refused, size: %d, largest: %zu\n", length,
                       kFrameLinkMaxPayload);
        return -1;
    }
    PduHeader header;
    encode_pdu_row_data(&header, 2, 1, static_cast<uint32_t>(length), 0);
    PduHeader wire;
    pdu_host_to_network(&header, &wire);
    std::memcpy(state.sendBuffer.get(), &wire, kPduHeaderSize);
    if (length > 0) std::memcpy(state.sendBuffer.get() + kPduHeaderSize, payload, static_cast<size_t>(length));
    if (!sendAll(state.socket, state.sendBuffer.get(), kPduHeaderSize + static_cast<size_t>(length))) {
        frameLinkTrace(Level::Error, "tcpClientSendData, send() failed: %s\n", std::strerror(errno));
        return -1;
    }
    return 0;
}

void stopTCPClient() {
    ClientState& state = client();
    std::lock_guard lock(state.mutex);
    closeLocked(state);
}

}  // namespace lumoro
