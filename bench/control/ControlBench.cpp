// Figures of the loopback control interface: request latency on one kept-open
// connection, with a new connection per request, call-event polling from
// several connections while a producer queues events, and a burst of 1,000
// connections opened at once polling 20 times each while 50,000 events wait
// (its p99 beside the p99 of one connection polling alone).
//
//   control_bench [port]                  measure (port 0: a free port)
//   control_bench [port] --serve SECONDS  only serve, for poking with curl

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
#include "testsupport/HttpBurst.h"

namespace {

using Clock = std::chrono::steady_clock;

// Starts a ControlServer on the loopback address and times it from the client side over plain
// sockets. The measurements run one after another on the main thread without turning its loop. A
// Connection sends one GET at a time and reads exactly one reply, which is what lets its socket be
// used again. The polling and burst measurements share the process-wide ResponseMessageQueue: they
// clear it, push events into it directly and take them out over HTTP. With --serve only the loop
// runs, until the time is up.
class Connection {
public:
    // A failed connect leaves fd_ at -1, so the object stays usable and every get() on it answers
    // "!".
    explicit Connection(int port) : port_(port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Connection() {
        if (fd_ >= 0) ::close(fd_);
    }
    // The body of one GET, or "!" when the exchange failed.
    std::string get(const std::string& target) {
        std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n\r\n";
        // MSG_NOSIGNAL turns a connection closed by the server into an error return; without it
        // SIGPIPE could end the whole benchmark.
        if (fd_ < 0 || ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) < 0) return "!";
        std::string data;
        size_t end;
        char buffer[4096];
        // Reads until the blank line that ends the headers. The last chunk may already hold part
        // of the body, so everything stays in data.
        while ((end = data.find("\r\n\r\n")) == std::string::npos) {
            ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0) return "!";
            data.append(buffer, static_cast<size_t>(got));
        }
        size_t length = 0;
        // 16 is the length of "Content-Length: ", and stoul stops at the line end. The header is
        // matched in exactly this spelling; without it the body counts as empty.
        if (auto at = data.find("Content-Length: "); at != std::string::npos) length = std::stoul(data.substr(at + 16));
        // With the headers ending at 100 and a length of 70, reads on until 174 bytes are there:
        // 100, the 4 of the blank line, and the body.
        while (data.size() < end + 4 + length) {
            ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0) return "!";
            data.append(buffer, static_cast<size_t>(got));
        }
        return data.substr(end + 4, length);
    }

private:
    int port_;
    int fd_ = -1;
};

// A mean, not a percentile: 2,000 requests in 100,000 us give 50 us each.
double microsSince(Clock::time_point start, int count) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

void keptOpen(int port) {
    constexpr int kRequests = 2000;
    // Connected before the clock starts, so only the exchanges are timed.
    Connection connection(port);
    auto start = Clock::now();
    for (int i = 0; i < kRequests; ++i) connection.get("/agentStatus?");
    std::printf("agentStatus, one connection:      %8.1f us/request\n", microsSince(start, kRequests));
    std::fflush(stdout);
}

void newConnections(int port) {
    constexpr int kRequests = 300;
    auto start = Clock::now();
    // The temporary dies at the end of each statement, so connecting and closing are timed along
    // with the request.
    for (int i = 0; i < kRequests; ++i) Connection(port).get("/agentStatus?");
    std::printf("agentStatus, connection each:     %8.1f us/request\n", microsSince(start, kRequests));
    std::fflush(stdout);
}

void polling(int port) {
    constexpr int kEvents = 20000;
    constexpr int kPollers = 4;
    auto& queue = lumoro::ResponseMessageQueue::shareInstance();
    // Events left from earlier would be counted as taken and end the run early.
    queue.clear();
    std::atomic<int> taken{0};
    // The empty-queue reply: {"header":300,"value":"","code":0} in UTF-16LE with BOM.
    std::string empty = "\xFF\xFE";
    // Adding a zero byte after each character is enough because the text is pure ASCII: 34
    // characters and the two bytes of the mark make 70 bytes.
    for (char c : std::string(R"({"header":300,"value":"","code":0})")) {
        empty += c;
        empty += '\0';
    }
    std::atomic<long> polls{0};
    auto start = Clock::now();
    std::thread producer([&] {
        // Runs alongside the pollers, so the rate includes contention for the queue and polls that
        // find it empty.
        for (int i = 0; i < kEvents; ++i) queue.push({101 + i % 4, std::to_string(i), 0});
    });
    std::vector<std::thread> pollers;
    for (int p = 0; p < kPollers; ++p) {
        pollers.emplace_back([&] {
            auto connection = std::make_unique<Connection>(port);
            // Several pollers can pass this test while the last event is being taken; their extra
            // polls get the empty reply, which raises polls but not taken.
            while (taken.load() < kEvents) {
                std::string body = connection->get("/getMessage?");
                ++polls;
                // A failed exchange leaves the socket unusable or out of step, so it is replaced
                // and the poll is not counted as an event.
                if (body == "!") {
                    connection = std::make_unique<Connection>(port);
                    continue;
                }
                if (body != empty) ++taken;
            }
        });
    }
    producer.join();
    for (auto& t : pollers) t.join();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("getMessage, %d pollers:            %8.0f events/s (%ld polls for %d events)\n", kPollers,
                kEvents / seconds, polls.load(), taken.load());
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
    constexpr int kEvents = 50000;
    // Client and server live in this process, so a connection costs two descriptors: 2 x 1,000,
    // and 256 to spare, makes 2,256.
    if (!testsupport::raiseOpenFileLimit(2 * kConnections + 256)) {
        std::printf("burst: open-file limit too low, skipped\n");
        return;
    }
    auto& queue = lumoro::ResponseMessageQueue::shareInstance();
    queue.clear();
    // Both bursts together make 20 + 20,000 polls, so at one event per poll the queue cannot run
    // dry and no poll gets the shorter empty reply.
    for (int i = 0; i < kEvents; ++i) queue.push({101, std::to_string(i), 0});
    const auto alone = pollBurst(port, 1);
    const auto all = pollBurst(port, kConnections);
    std::printf("burst: %d connections x 20 polls in %.2f s, %d unanswered, p50 %.2f ms, p99 %.2f ms\n",
                kConnections, all.seconds, all.unanswered, all.percentileMs(0.5), all.percentileMs(0.99));
    std::printf("BENCH control_burst_p99 value=%.2f unit=ms reference=%.2f target=50\n", all.percentileMs(0.99),
                alone.percentileMs(0.99));
    std::fflush(stdout);
    queue.clear();
}

}  // namespace

int main(int argc, char** argv) {
    int port = argc > 1 ? std::atoi(argv[1]) : 0;
    double serveSeconds = 0;
    // The port must come first and the seconds must follow; --serve without a number, or with 0,
    // falls through to the measurements.
    if (argc > 3 && std::strcmp(argv[2], "--serve") == 0) serveSeconds = std::atof(argv[3]);

    // The loop is installed before the server is created and taken away only after it has stopped.
    plat::PlainMainLoop loop;
    plat::installMainLoop(&loop);
    lumoro::ControlServer server(lumoro::ControlContext{});
    if (!server.start(port)) return 1;
    std::printf("listening on 127.0.0.1:%d\n", server.port());
    std::fflush(stdout);

    if (serveSeconds > 0) {
        // The condition is never met, so only the time limit ends the serving.
        loop.runUntil([] { return false; }, serveSeconds);
    } else {
        keptOpen(server.port());
        newConnections(server.port());
        polling(server.port());
        burst(server.port());
    }
    server.stop();
    plat::installMainLoop(nullptr);
    return 0;
}
