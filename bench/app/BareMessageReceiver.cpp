// The bare side of the received-messages benchmark: the application's own
// push socket (WebSocketConnection) opened at the chat service, every text
// frame read as JSON and let go, nothing kept. It prints "open" once the
// socket is open and "received <n>" after every frame, on standard output,
// and runs until the socket ends or a signal ends it.
//
//   bare_message_receiver <wss url> <CA file>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "chat/engine/WebSocketConnection.h"
#include "platform/core/Value.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bare_message_receiver <wss url> <CA file>\n");
        return 2;
    }
    const auto address = lumoro::WebSocketConnection::parseAddress(argv[1]);
    if (!address) {
        std::fprintf(stderr, "not a wss address: %s\n", argv[1]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::atomic<bool> ended{false};
    std::atomic<long> received{0};
    lumoro::WebSocketConnection::Reports reports;
    reports.opened = [] { std::printf("open\n"); };
    reports.failed = [&](const std::string& why) {
        std::fprintf(stderr, "failed: %s\n", why.c_str());
        ended = true;
    };
    reports.closed = [&](int, const std::string&, bool) { ended = true; };
    reports.message = [&](std::string text) {
        const auto frame = plat::readJson(text);
        (void)frame;
        std::printf("received %ld\n", ++received);
    };
    auto connection = lumoro::WebSocketConnection::open(*address, argv[2], reports);
    // Runs until its socket ends or a signal ends it.
    while (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    connection->close();
    return 0;
}
