/*
 * Runs the frame link's server and client against each other over loopback, then checks the header
 * coding and the word tokenizer by themselves. The server blocks in its own thread and hands raw
 * bytes to a callback that fills a collector; the end of a connection arrives there as null data
 * of length 0. The exchange tests start the server before the client connects, stop the client to
 * end the stream, and wait for that end before they read the collected bytes.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/FrameLinkClient.h"
#include "foundation/FrameLinkServer.h"
#include "foundation/FramePdu.h"
#include "foundation/WordTokenizer.h"
#include "platform/core/Log.h"

using namespace lumoro;

namespace {

// A loopback socket bound to a port the system picked; closed with the object.
struct LoopbackListener {
    int socket = -1;
    uint16_t port = 0;
    // sin_port stays 0 from the zeroed address, which has the system pick a port; getsockname then
    // tells which. Bound without listen, the port is held but connections to it are refused.
    explicit LoopbackListener(bool listening) {
        socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local);
        socklen_t size = sizeof local;
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size);
        port = ntohs(local.sin_port);
        if (listening) ::listen(socket, 1);
    }
    ~LoopbackListener() { close(); }
    void close() {
        if (socket >= 0) ::close(socket);
        // Marks the socket as closed, so the destructor after an explicit close does not close a
        // descriptor that may belong to something else by then.
        socket = -1;
    }
};

uint16_t freePort() {
    // The probe is closed on return, which leaves the port free for a server to bind, or with
    // nobody on it for a connect that must fail.
    LoopbackListener probe(false);
    return probe.port;
}

// Collects everything the server hands over until the peer has gone.
struct Received {
    // onData runs on the server's thread while a test waits or resets on its own, so the fields
    // below are shared under this mutex.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint8_t> bytes;
    int deliveries = 0;
    bool peerGone = false;

    void onData(const uint8_t* data, int length) {
        std::lock_guard lock(mutex);
        if (!data && length == 0) peerGone = true;
        else {
            bytes.insert(bytes.end(), data, data + length);
            ++deliveries;
        }
        changed.notify_all();
    }
    bool waitPeerGone() {
        std::unique_lock lock(mutex);
        // The predicate is checked before sleeping, so an end that came before the call is not
        // missed; after 10 seconds without one the answer is false.
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return peerGone; });
    }
};

// A frame link server on its own thread, stopped with the object.
struct RunningServer {
    Received received;
    uint16_t port = freePort();
    std::atomic<int> result{1};
    std::thread thread;

    RunningServer() {
        // The callback is set before the thread starts, so the first bytes already have a taker.
        // initTCPServer runs until the server stops, hence the thread, and the poll below gives it
        // up to 5 seconds to be ready.
        setDataCallback([this](const uint8_t* data, int length) { received.onData(data, length); });
        thread = std::thread([this] { result = initTCPServer(port); });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!getTCPServerStarted() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~RunningServer() {
        // The order matters: stopping lets initTCPServer return, join waits for that, and the
        // callback, which points into this object, is cleared once the thread is gone.
        stopTCPServer();
        thread.join();
        setDataCallback(nullptr);
    }
};

std::vector<uint8_t> pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    // Values start 7, 38, 69 and repeat after 256 bytes, as 31 is odd, so a lost or shifted byte
    // shows up in the comparison.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    return bytes;
}

std::vector<uint8_t> wireHeader(uint32_t length) {
    PduHeader header, wire;
    encode_pdu_row_data(&header, 2, 1, length, 0);
    pdu_host_to_network(&header, &wire);
    std::vector<uint8_t> bytes(kPduHeaderSize);
    std::memcpy(bytes.data(), &wire, kPduHeaderSize);
    return bytes;
}

}  // namespace

TEST(FrameLink, PayloadsUpToTheLargestGoThroughAndOneByteMoreIsRefused) {
    RunningServer server;
    ASSERT_TRUE(getTCPServerStarted());
    ASSERT_EQ(initTCPClient("127.0.0.1", server.port), 0);

    const std::vector<size_t> sizes = {0, 1, kFrameLinkMaxPayload};
    for (size_t size : sizes) {
        auto payload = pattern(size);
        ASSERT_EQ(tcpClientSendData(payload.data(), static_cast<int>(size)), 0) << size;
    }
    plat::log::Capture capture;
    auto oversize = pattern(kFrameLinkMaxPayload + 1);
    // A refused payload must send nothing, not even a header; the closing comparison of offset and
    // stream size checks that.
    EXPECT_EQ(tcpClientSendData(oversize.data(), static_cast<int>(oversize.size())), -1);
    EXPECT_EQ(tcpClientSendData(oversize.data(), -1), -1);
    EXPECT_TRUE(capture.contains("tcpClientSendData, payload refused")) << capture.joined();
    stopTCPClient();
    ASSERT_TRUE(server.received.waitPeerGone());

    // The stream holds exactly the three frames, back to back.
    const std::vector<uint8_t>& stream = server.received.bytes;
    EXPECT_GE(server.received.deliveries, 2);  // the largest frame arrives in pieces
    size_t offset = 0;
    for (size_t size : sizes) {
        PduHeader header{};
        // The pointer returned lies inside the stream right after the header, so header size plus
        // length leads to the next frame.
        const uint8_t* payload = decode_pdu(&header, stream.data() + offset, stream.size() - offset);
        ASSERT_NE(payload, nullptr) << size;
        EXPECT_EQ(payload, stream.data() + offset + kPduHeaderSize);
        EXPECT_EQ(header.word1, 2u);
        EXPECT_EQ(header.word2, 1u);
        EXPECT_EQ(header.word3, 0u);
        ASSERT_EQ(header.length, size);
        ASSERT_LE(offset + kPduHeaderSize + size, stream.size());
        EXPECT_EQ(std::vector<uint8_t>(payload, payload + size), pattern(size));
        offset += kPduHeaderSize + size;
    }
    EXPECT_EQ(offset, stream.size());
}

TEST(FrameLink, ServerServesTheNextPeerAndStopsWhileWaiting) {
    RunningServer server;
    for (int peer = 0; peer < 2; ++peer) {
        ASSERT_EQ(initTCPClient("127.0.0.1", server.port), 0);
        const char text[] = "hello";
        ASSERT_EQ(tcpClientSendData(text, 5), 0);
        stopTCPClient();
        ASSERT_TRUE(server.received.waitPeerGone());
        // The flag has to be cleared before the next round, or waitPeerGone would return on the
        // first peer's end. The bytes are kept and add up to two frames.
        std::lock_guard lock(server.received.mutex);
        server.received.peerGone = false;
    }
    EXPECT_EQ(server.received.bytes.size(), 2 * (kPduHeaderSize + 5));
    // The destructor stops the server while it waits in accept: it must end.
}

TEST(FrameLink, ServerStopsWhileAPeerIsConnectedButSilent) {
    auto server = std::make_unique<RunningServer>();
    ASSERT_EQ(initTCPClient("127.0.0.1", server->port), 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // connect succeeds once the system has queued the connection, which can be before the server
    // accepts it, so the test polls until the peer is known.
    while (!getHasPeerConnection() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(getHasPeerConnection());
    server.reset();  // joins the server thread
    EXPECT_FALSE(getTCPServerStarted());
    EXPECT_FALSE(getHasPeerConnection());
    stopTCPClient();
}

TEST(FrameLink, ServerFailuresReturnAnErrorInsteadOfEndingTheProcess) {
    // The port is already bound and listening, so the bind fails and initTCPServer returns; that
    // is why it can run on the test's own thread.
    LoopbackListener taken(true);
    plat::log::Capture capture;
    EXPECT_EQ(initTCPServer(taken.port), -1);
    EXPECT_TRUE(capture.contains("initTCPServer, bind() failed")) << capture.joined();
    EXPECT_FALSE(getTCPServerStarted());
}

TEST(FrameLink, ClientFailuresAnswerMinusOneAndLeaveItUnset) {
    plat::log::Capture capture;
    // 1 means that no client is set up, -1 that an attempt failed. The same 1 after both failed
    // starts below shows that no half-made connection is left.
    EXPECT_EQ(tcpClientSendData("x", 1), 1);  // never set up

    const uint16_t closedPort = freePort();
    EXPECT_EQ(initTCPClient("127.0.0.1", closedPort), -1);
    EXPECT_TRUE(capture.contains("initTCPClient, connect() failed"));
    EXPECT_EQ(tcpClientSendData("x", 1), 1);

    EXPECT_EQ(initTCPClient("not an address", closedPort), -1);
    EXPECT_TRUE(capture.contains("initTCPClient, inet_pton() failed: invalid address string"));
    EXPECT_EQ(tcpClientSendData("x", 1), 1);
    EXPECT_FALSE(capture.contains("initTCPClient, started"));
}

TEST(FrameLink, SendingToAClosedPeerFailsWithoutCrashing) {
    LoopbackListener listener(true);
    ASSERT_EQ(initTCPClient("127.0.0.1", listener.port), 0);
    const int accepted = ::accept(listener.socket, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    ::close(accepted);
    listener.close();

    plat::log::Capture capture;
    auto payload = pattern(4096);
    int answer = 0;
    // The first sends may still succeed, since the system buffers them before the peer's reset
    // arrives; 200 tries, 5 ms apart, give it about a second. By default, sending on a broken
    // connection raises SIGPIPE, which would end the test process.
    for (int attempt = 0; attempt < 200 && answer == 0; ++attempt) {
        answer = tcpClientSendData(payload.data(), static_cast<int>(payload.size()));
        if (answer == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(answer, -1);
    EXPECT_TRUE(capture.contains("tcpClientSendData, send() failed")) << capture.joined();
    stopTCPClient();
    EXPECT_EQ(tcpClientSendData(payload.data(), 1), 1);
}

TEST(FramePdu, HeaderOperationsKeepTheWireLayout) {
    PduHeader header;
    init_pdu(&header);
    EXPECT_EQ(header.startMark, kPduStartMark);
    EXPECT_EQ(header.endMark, kPduEndMark);
    EXPECT_EQ(header.word1, 1u);
    EXPECT_EQ(header.word2, 1u);
    EXPECT_EQ(header.word3, 0u);
    EXPECT_EQ(header.length, 0u);

    // A length with four different bytes shows their order. The header is 44 bytes: start mark at
    // 0, the first word at 4, length at 16, zeros from 20 to 39, end mark at 40.
    const auto wire = wireHeader(0x01020304);
    const std::vector<uint8_t> start = {0x38, 0x57, 0x2D, 0xEB}, end = {0x38, 0x57, 0x31, 0x5D};
    EXPECT_EQ(std::vector<uint8_t>(wire.begin(), wire.begin() + 4), start);
    EXPECT_EQ(std::vector<uint8_t>(wire.begin() + 4, wire.begin() + 8), (std::vector<uint8_t>{0, 0, 0, 2}));
    EXPECT_EQ(std::vector<uint8_t>(wire.begin() + 16, wire.begin() + 20), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<uint8_t>(wire.begin() + 20, wire.begin() + 40), std::vector<uint8_t>(20, 0));
    EXPECT_EQ(std::vector<uint8_t>(wire.begin() + 40, wire.end()), end);

    PduHeader back, host;
    std::memcpy(&back, wire.data(), kPduHeaderSize);
    pdu_network_to_host(&back, &host);
    EXPECT_EQ(host.length, 0x01020304u);
    EXPECT_EQ(host.word1, 2u);
}

TEST(FramePdu, DecodeFindsTheHeaderInWhatArrivesAndRefusesBadFrames) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool found;
        size_t payloadOffset;
    };
    auto after = [](std::vector<uint8_t> prefix, std::vector<uint8_t> rest) {
        prefix.insert(prefix.end(), rest.begin(), rest.end());
        return prefix;
    };
    auto good = after(wireHeader(3), {'a', 'b', 'c'});
    auto badEnd = good;
    // Byte 41 lies in the end mark, which covers 40 to 43.
    badEnd[41] ^= 0xFF;
    auto hostOrder = good;  // the marks as a little-endian machine holds them
    const uint32_t start = kPduStartMark, end = kPduEndMark;
    std::memcpy(hostOrder.data(), &start, 4);
    std::memcpy(hostOrder.data() + 40, &end, 4);
    // The offset is where the payload begins: 44 after a header at the start, 8 + 44 = 52 after
    // eight bytes of noise. 43 bytes are one short of a header, and a length above the maximum is
    // refused even with both marks right.
    const Case cases[] = {
        {"at the start", good, true, 44},
        {"after noise", after(std::vector<uint8_t>(8, 0x11), good), true, 52},
        {"header only", wireHeader(0), true, 44},
        {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 43), false, 0},
        {"no start mark", std::vector<uint8_t>(100, 0x5A), false, 0},
        {"wrong end mark", badEnd, false, 0},
        {"host-order marks", hostOrder, false, 0},
        {"oversize length", wireHeader(static_cast<uint32_t>(kFrameLinkMaxPayload + 1)), false, 0},
        {"huge length", wireHeader(0xFFFFFFFFu), false, 0},
        {"empty", {}, false, 0},
    };
    for (const auto& c : cases) {
        plat::log::Capture capture;
        PduHeader header{};
        const uint8_t* payload = decode_pdu(&header, c.bytes.data(), c.bytes.size());
        if (c.found) {
            ASSERT_NE(payload, nullptr) << c.what;
            EXPECT_EQ(static_cast<size_t>(payload - c.bytes.data()), c.payloadOffset) << c.what;
            EXPECT_TRUE(capture.contains("decode_pdu, found pdu size: ")) << c.what;
        } else {
            EXPECT_EQ(payload, nullptr) << c.what;
            EXPECT_FALSE(capture.lines().empty()) << c.what;
        }
    }
    PduHeader header{};
    EXPECT_EQ(decode_pdu(&header, nullptr, 100), nullptr);
}

TEST(WordTokenizer, SplitsAtASeparatorOfSeveralCharacters) {
    struct Case {
        std::string text, separator;
        std::vector<std::string> pieces;
    };
    // The separator is matched as a whole. One at the end yields a last empty piece, empty text
    // yields a single empty piece, unlike strtok, and an empty separator leaves the text whole.
    const Case cases[] = {
        {"one::two::three", "::", {"one", "two", "three"}},
        {"whole", "::", {"whole"}},
        {"a::", "::", {"a", ""}},
        {"", "::", {""}},
        {"a::b", "", {"a::b"}},
    };
    for (const auto& c : cases) {
        // The tokenizer ends pieces inside the text it is given, so it works on a copy; later
        // calls pass null and go on from position.
        std::string buffer = c.text;
        std::vector<std::string> pieces;
        char* position = nullptr;
        for (char* piece = strtokByWord_r(buffer.data(), c.separator.c_str(), &position); piece;
             piece = strtokByWord_r(nullptr, c.separator.c_str(), &position)) {
            pieces.emplace_back(piece);
            // Stops the loop if the tokenizer does not advance.
            ASSERT_LT(pieces.size(), 10u);
        }
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
    std::string shared = "x--y";
    // This form has no position argument and remembers the place between calls itself, so one text
    // has to be finished before the next is begun.
    EXPECT_STREQ(strtokByWord(shared.data(), "--"), "x");
    EXPECT_STREQ(strtokByWord(nullptr, "--"), "y");
    EXPECT_EQ(strtokByWord(nullptr, "--"), nullptr);
}
