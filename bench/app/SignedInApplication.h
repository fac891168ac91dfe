#pragma once
// The built application signed in as alice for a memory benchmark, as a user
// signs in: an X server of its own, the login window typed into with
// xdotool, the test organisation, kamailio and a given chat service on
// loopback. Its HOME is a folder of the benchmark's; its control interface
// listens on a free port.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "benchsupport/ResidentMemory.h"
#include "testsupport/ChatService.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestService.h"
#include "testsupport/Xvfb.h"

namespace benchapp {

inline constexpr const char* kAlice = "7881000001";


// The environment for a program whose HOME and XDG folders are under `home`.
std::vector<std::string> environmentFor(const std::filesystem::path& home);
// Starts `argv` with `env`, its output in `log`; -1 when it did not start.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::filesystem::path& log);
// SIGTERM and wait; says so on stderr when another signal ended it.
void end(pid_t pid);

class SignedInApplication {
public:
    SignedInApplication(std::filesystem::path home, testsupport::ChatService& chat);
    ~SignedInApplication();

    // Starts everything and signs in; false with `error()` saying why.
    bool start();

    pid_t pid() const { return pid_; }
    double residentKilobytes() const { return benchsupport::residentKilobytesOf(pid_); }
    int controlPort() const { return controlPort_; }
    const testsupport::Kamailio& kamailio() const { return kamailio_; }
    // The organisation's service, for a benchmark's own routes.
    testsupport::TestService& service() { return service_; }
    const testsupport::Xvfb& display() const { return x_; }
    std::filesystem::path store() const;
    std::string log() const { return testsupport::readFile(home_ / "run.log"); }
    const std::string& error() const { return error_; }
    // Whether the process still runs.
    bool running() const;

private:
    std::filesystem::path home_;
    testsupport::ChatService& chat_;
    testsupport::Xvfb x_;
    testsupport::Kamailio kamailio_;
    testsupport::TestService service_{testsupport::TestService::Scheme::Https};
    std::unique_ptr<testsupport::OrganisationService> organisation_;
    pid_t pid_ = -1;
    int controlPort_ = 0;
    std::string error_;
};

}  // namespace benchapp
