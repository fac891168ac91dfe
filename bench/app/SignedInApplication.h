#pragma once
// The built application signed in as alice for a benchmark, as a user
// signs in: an X server of its own, the login window typed into with
// xdotool, the test organisation, kamailio and a given chat service on
// loopback, or the demo's organisation (which the caller starts). Its HOME
// is a folder of the benchmark's; its control interface listens on a free
// port. LUMORO_BENCH_APP names another build's program to sign in instead
// (an earlier build measured beside this one).

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "benchsupport/ResidentMemory.h"
#include "platform/core/Value.h"
#include "testsupport/ChatService.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Kamailio.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"
#include "testsupport/Xvfb.h"

namespace demo {
class Organisation;
}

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
    // Alice of the demo's organisation (signed in with "alice-pw").
    SignedInApplication(std::filesystem::path home, demo::Organisation& organisation);
    ~SignedInApplication();

    // Starts everything and signs in; false with `error()` saying why.
    bool start();

    pid_t pid() const { return pid_; }
    double residentKilobytes() const { return benchsupport::residentKilobytesOf(pid_); }
    int controlPort() const { return controlPort_; }
    const testsupport::Kamailio& kamailio() const { return *registrar_; }
    // The organisation's service, for a benchmark's own routes.
    testsupport::TestService& service() { return *web_; }
    const testsupport::Xvfb& display() const { return x_; }
    std::filesystem::path store() const;
    std::string log() const { return testsupport::readFile(home_ / "run.log"); }
    const std::string& error() const { return error_; }
    // Whether the process still runs.
    bool running() const;

private:
    // Starts the own organisation's peers and answers its settings; nothing without a registrar.
    std::optional<plat::Value> ownOrganisation();

    std::filesystem::path home_;
    testsupport::ChatService& chat_;
    demo::Organisation* demo_ = nullptr;
    testsupport::Xvfb x_;
    testsupport::Kamailio kamailio_;
    testsupport::TestService service_{testsupport::TestService::Scheme::Https};
    std::unique_ptr<testsupport::OrganisationService> organisation_;
    testsupport::Kamailio* registrar_ = &kamailio_;
    testsupport::TestService* web_ = &service_;
    pid_t pid_ = -1;
    int controlPort_ = 0;
    std::string error_;
};

// Alice signed in on the demo's organisation as a user finds it after a
// first day (no first-run greeting or invitation waiting, no camera), in a
// folder of its own.
class SignedInOnTheDemo {
public:
    SignedInOnTheDemo();
    ~SignedInOnTheDemo();
    // The organisation, then the application; false with `error()` saying why.
    bool start();
    demo::Organisation& organisation() { return *organisation_; }
    SignedInApplication& app() { return *app_; }
    std::filesystem::path folder() const { return root_.path(); }
    const std::string& error() const { return error_; }

private:
    testsupport::TempDir root_;
    std::unique_ptr<demo::Organisation> organisation_;
    std::unique_ptr<SignedInApplication> app_;
    std::string error_;
};

}  // namespace benchapp
