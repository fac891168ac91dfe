#pragma once
// Many HTTP/1.1 client connections to a loopback port, opened at once, each
// sending its requests one after another on its kept-open connection. A few
// threads drive them all (epoll), so a burst of a thousand connections costs
// the test process no thousand threads. For load tests and benchmarks.

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

struct HttpBurstOptions {
    int port = 0;
    int connections = 1;
    int requestsPerConnection = 1;
    std::string target = "/";   // the request target of every request
    std::string host;           // the Host header; empty: 127.0.0.1:<port>
    double timeoutSeconds = 30; // for the whole burst
    int clientThreads = 1;      // the connections are shared out among them
};

struct HttpBurstReply {
    int connection = 0;
    int request = 0;  // its number on the connection, from 0
    int status = 0;
    std::string body;
    double latencyMs = 0;  // request sent to reply complete
};

struct HttpBurstResult {
    std::vector<HttpBurstReply> replies;  // in order of arrival on each client thread
    int unanswered = 0;                   // requests that got no complete reply
    double seconds = 0;                   // the whole burst
    // The latency below which the fraction `p` (0..1) of the replies came.
    double percentileMs(double p) const;
};

HttpBurstResult runHttpBurst(const HttpBurstOptions& options);

// Raises this process's soft limit of open files to at least `wanted` (no
// higher than the hard limit); answers whether the limit now allows it.
bool raiseOpenFileLimit(size_t wanted);

}  // namespace testsupport
