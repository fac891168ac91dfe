// Figures of the loopback control interface: request latency on one kept-open
// connection, with a new connection per request, and call-event polling from
// several connections while a producer queues events.
//
//   control_bench [port]                  measure (port 0: a free port)
//   control_bench [port] --serve SECONDS  only serve, for poking with curl

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/MainQueue.h"
#include "platform/core/PlainMainLoop.h"
#include "service/control/ControlServer.h"
#include "service/control/ResponseMessageQueue.h"
#include "testsupport/RawHttpConnection.h"

namespace {

using Clock = std::chrono::steady_clock;

using Connection = testsupport::RawHttpConnection;

double microsSince(Clock::time_point start, int count) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

void keptOpen(int port) {
    constexpr int kRequests = 2000;
    Connection connection(port);
    auto start = Clock::now();
    for (int i = 0; i < kRequests; ++i) connection.get("/agentStatus?");
    std::printf("agentStatus, one connection:      %8.1f us/request\n", microsSince(start, kRequests));
    std::fflush(stdout);
}

void newConnections(int port) {
    constexpr int kRequests = 300;
    auto start = Clock::now();
    for (int i = 0; i < kRequests; ++i) Connection(port).get("/agentStatus?");
    std::printf("agentStatus, connection each:     %8.1f us/request\n", microsSince(start, kRequests));
    std::fflush(stdout);
}

void polling(int port) {
    constexpr int kEvents = 20000;
    constexpr int kPollers = 4;
    auto& queue = lumoro::ResponseMessageQueue::shareInstance();
    queue.clear();
    std::atomic<int> taken{0};
    // The empty-queue reply: {"header":300,"value":"","code":0} in UTF-16LE with BOM.
    std::string empty = "\xFF\xFE";
    for (char c : std::string(R"({"header":300,"value":"","code":0})")) {
        empty += c;
        empty += '\0';
    }
    std::atomic<long> polls{0};
    auto start = Clock::now();
    std::thread producer([&] {
        for (int i = 0; i < kEvents; ++i) queue.push({101 + i % 4, std::to_string(i), 0});
    });
    std::vector<std::thread> pollers;
    for (int p = 0; p < kPollers; ++p) {
        pollers.emplace_back([&] {
            auto connection = std::make_unique<Connection>(port);
            while (taken.load() < kEvents) {
                const testsupport::HttpReply reply = connection->get("/getMessage?");
                ++polls;
                if (reply.status == 0) {
                    connection = std::make_unique<Connection>(port);
                    continue;
                }
                if (reply.body != empty) ++taken;
            }
        });
    }
    producer.join();
    for (auto& t : pollers) t.join();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("getMessage, %d pollers:            %8.0f events/s (%ld polls for %d events)\n", kPollers,
                kEvents / seconds, polls.load(), taken.load());
}

}  // namespace

int main(int argc, char** argv) {
    int port = argc > 1 ? std::atoi(argv[1]) : 0;
    double serveSeconds = 0;
    if (argc > 3 && std::strcmp(argv[2], "--serve") == 0) serveSeconds = std::atof(argv[3]);

    plat::PlainMainLoop loop;
    plat::installMainLoop(&loop);
    lumoro::ControlServer server(lumoro::ControlContext{});
    if (!server.start(port)) return 1;
    std::printf("listening on 127.0.0.1:%d\n", server.port());
    std::fflush(stdout);

    if (serveSeconds > 0) {
        loop.runUntil([] { return false; }, serveSeconds);
    } else {
        keptOpen(server.port());
        newConnections(server.port());
        polling(server.port());
    }
    server.stop();
    plat::installMainLoop(nullptr);
    return 0;
}
