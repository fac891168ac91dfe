// Figures of the loopback control interface, each beside a bare cpp-httplib
// server on loopback answering the same requests with replies of the same
// size (the library the interface is built on, with nothing of ours):
// request latency on one kept-open connection, with a new connection per
// request, and call-event polling from several connections while a producer
// queues events. Then a burst of 1,000 connections opened at once polling 20
// times each while 50,000 events wait, its p99 beside the p99 of one
// connection polling alone.
//
//   service_control_bench [port]                  measure (port 0: a free port)
//   service_control_bench [port] --serve SECONDS  only serve, for poking with curl

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "benchsupport/Report.h"
#include "platform/core/MainQueue.h"
#include "platform/core/PlainMainLoop.h"
#include "service/control/ControlServer.h"
#include "service/control/ResponseMessageQueue.h"
#include "testsupport/HttpBurst.h"
#include "testsupport/RawHttpConnection.h"

namespace {

using Clock = std::chrono::steady_clock;
using Connection = testsupport::RawHttpConnection;

constexpr int kEvents = 20000;
constexpr int kPollers = 4;

// The reply text as the wire carries it: BOM, then UTF-16LE of ASCII text.
std::string utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

const std::string kEmptyQueueReply = utf16(R"({"header":300,"value":"","code":0})");

double microsSince(Clock::time_point start, int count) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

double keptOpen(int port) {
    constexpr int kRequests = 2000;
    Connection connection(port);
    auto start = Clock::now();
    for (int i = 0; i < kRequests; ++i) connection.get("/agentStatus?");
    return microsSince(start, kRequests);
}

double newConnections(int port) {
    constexpr int kRequests = 300;
    auto start = Clock::now();
    for (int i = 0; i < kRequests; ++i) Connection(port).get("/agentStatus?");
    return microsSince(start, kRequests);
}

// Events per second taken by the pollers while `produce` queues kEvents events.
double polling(int port, const std::function<void()>& produce) {
    std::atomic<int> taken{0};
    auto start = Clock::now();
    std::thread producer(produce);
    std::vector<std::thread> pollers;
    for (int p = 0; p < kPollers; ++p) {
        pollers.emplace_back([&] {
            auto connection = std::make_unique<Connection>(port);
            while (taken.load() < kEvents) {
                const testsupport::HttpReply reply = connection->get("/getMessage?");
                if (reply.status == 0) {
                    connection = std::make_unique<Connection>(port);
                    continue;
                }
                if (reply.body != kEmptyQueueReply) ++taken;
            }
        });
    }
    producer.join();
    for (auto& t : pollers) t.join();
    return kEvents / std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures {
    double keptOpenUs = 0, newConnectionUs = 0, eventsPerSecond = 0;
};

Figures measureInterface(int port) {
    auto& queue = lumoro::ResponseMessageQueue::shareInstance();
    queue.clear();
    Figures figures{keptOpen(port), newConnections(port), 0};
    figures.eventsPerSecond = polling(port, [&] {
        for (int i = 0; i < kEvents; ++i) queue.push({101 + i % 4, std::to_string(i), 0});
    });
    return figures;
}

// The bare server: the same paths, replies of the same shape, a locked queue.
Figures measureBareServer() {
    httplib::Server server;
    std::mutex lock;
    std::deque<std::string> events;
    const std::string status = utf16(R"({"header":200,"value":"Logout","code":0})");
    server.set_keep_alive_max_count(10000);
    server.set_tcp_nodelay(true);
    server.Get("/agentStatus", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(status, "text/plain");
    });
    server.Get("/getMessage", [&](const httplib::Request&, httplib::Response& response) {
        std::lock_guard guard(lock);
        if (events.empty()) return response.set_content(kEmptyQueueReply, "text/plain");
        response.set_content(utf16(events.front()), "text/plain");
        events.pop_front();
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Figures figures{keptOpen(port), newConnections(port), 0};
    figures.eventsPerSecond = polling(port, [&] {
        for (int i = 0; i < kEvents; ++i) {
            std::lock_guard guard(lock);
            events.push_back(R"({"header":)" + std::to_string(101 + i % 4) + R"(,"value":")" + std::to_string(i) +
                             R"(","code":0})");
        }
    });
    server.stop();
    serving.join();
    return figures;
}

testsupport::HttpBurstResult pollBurst(int port, int connections) {
    testsupport::HttpBurstOptions options;
    options.port = port;
    options.connections = connections;
    options.requestsPerConnection = 20;
    options.target = "/getMessage?";
    options.timeoutSeconds = 120;
    // Enough client threads that the clients are not what is measured.
    options.clientThreads = connections > 1 ? 4 : 1;
    return testsupport::runHttpBurst(options);
}

void burst(int port) {
    constexpr int kConnections = 1000;
    constexpr int kWaitingEvents = 50000;
    if (!testsupport::raiseOpenFileLimit(2 * kConnections + 256)) {
        std::printf("burst: open-file limit too low, skipped\n");
        return;
    }
    auto& queue = lumoro::ResponseMessageQueue::shareInstance();
    queue.clear();
    for (int i = 0; i < kWaitingEvents; ++i) queue.push({101, std::to_string(i), 0});
    const auto alone = pollBurst(port, 1);
    const auto all = pollBurst(port, kConnections);
    std::printf("burst: %d connections x 20 polls in %.2f s, %d unanswered, p50 %.2f ms, p99 %.2f ms\n",
                kConnections, all.seconds, all.unanswered, all.percentileMs(0.5), all.percentileMs(0.99));
    benchsupport::report({"service.control_burst_p99", all.percentileMs(0.99), "ms", alone.percentileMs(0.99),
                          "one connection polling alone", benchsupport::valueAtMost(50)});
    queue.clear();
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
        const Figures ours = measureInterface(server.port());
        const Figures bare = measureBareServer();
        using benchsupport::report;
        report({"service.control_request_kept_open", ours.keptOpenUs, "us", bare.keptOpenUs,
                "a bare cpp-httplib server", benchsupport::ratioAtMost(1.5)});
        report({"service.control_request_new_connection", ours.newConnectionUs, "us", bare.newConnectionUs,
                "a bare cpp-httplib server", benchsupport::ratioAtMost(1.5)});
        report({"service.control_event_polling", ours.eventsPerSecond, "events/s", bare.eventsPerSecond,
                "a bare cpp-httplib server", benchsupport::ratioAtLeast(0.5)});
        burst(server.port());
    }
    server.stop();
    plat::installMainLoop(nullptr);
    return 0;
}
