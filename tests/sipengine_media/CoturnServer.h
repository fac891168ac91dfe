#pragma once
// coturn on loopback for one test: static long-term credentials, loopback
// peers allowed, its own log file. Stopped (by its process id) on destruction.

#include <filesystem>
#include <string>

#include <sys/types.h>

#include "sipengine/media/UdpSocket.h"

namespace mediatest {

class CoturnServer {
public:
    static constexpr const char* kUser = "lumoro";
    static constexpr const char* kPassword = "relay-secret";
    static constexpr const char* kRealm = "lumoro.test";

    explicit CoturnServer(const std::filesystem::path& folder);
    ~CoturnServer();
    bool start(std::string& error);
    lumoro::media::NetAddress address() const { return {"127.0.0.1", port_}; }
    std::string log() const;

private:
    bool launchOnce(std::string& error);
    void stop();

    std::filesystem::path folder_;
    uint16_t port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace mediatest
