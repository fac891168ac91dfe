#pragma once
// The embedded HTTP server of the control interface, bound to the IPv4
// loopback address only. Every accepted connection gets its own handler
// (LumoroConnection) and its own thread, on which its requests run one after
// another; different connections run in parallel. Only GET and HEAD reach the
// handler, and every handled request is answered with status 200.
//
// Requests whose Host header is not 127.0.0.1 or localhost on the server's
// port are refused with 403: a web page could otherwise reach the interface
// by rebinding its own name to the loopback address. Script tags loading the
// JSONP replies from http://127.0.0.1:8000/ keep working.

#include <memory>
#include <string>

#include "service/control/ControlContext.h"

namespace lumoro {

class ControlServer {
public:
    static constexpr int kDefaultPort = 8000;

    explicit ControlServer(const ControlContext& context);
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // listen(port), then serve().
    bool start(int port = kDefaultPort);
    // Binds 127.0.0.1:`port` (0: a free port) and listens, with the system's
    // largest backlog: from here on the port is the interface's, and
    // connections wait in the kernel until serving begins. When the port
    // cannot be had it logs "Error starting HTTP Server: ..." and answers
    // false; the caller goes on without the interface.
    bool listen(int port = kDefaultPort);
    // Answers the waiting and later connections on a thread of its own; the
    // HTTP library is first used there, so a program can listen at its start
    // and leave opening the library to a moment when nothing waits for it.
    // Does nothing unless listening, or when already serving.
    void serve();
    // Stops accepting, cuts the fixed waits of running requests short and
    // waits for every connection thread. Safe to call more than once.
    void stop();

    bool isRunning() const;
    int port() const;
    // Why the last listen failed ("Address already in use"), empty before any failure.
    std::string listenFailure() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumoro
