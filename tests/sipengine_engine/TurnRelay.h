#pragma once
// coturn on loopback for one test (static long-term credentials, loopback
// peers allowed), stopped by its process id when the object goes.

#include <filesystem>
#include <string>

#include <sys/types.h>

namespace enginetest {

class TurnRelay {
public:
    static constexpr const char* kUser = "relayuser";
    static constexpr const char* kPassword = "relay-secret";
    static constexpr const char* kRealm = "lumoro.test";

    explicit TurnRelay(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~TurnRelay();
    bool start(std::string& error);
    uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    std::filesystem::path folder_;
    uint16_t port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace enginetest
