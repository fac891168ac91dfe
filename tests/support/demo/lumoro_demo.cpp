// Try the client without an organisation's service: starts the loopback test
// service as an organisation with two users and kamailio as their
// registrar, gives the application a HOME of its own whose settings point at
// them, prints the users, runs the application and stops every server when
// it exits.
//
//   lumoro_demo <path of lumoro-phone> [arguments for it...]

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/Kamailio.h"
#include "testsupport/OrganisationService.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace fs = std::filesystem;

namespace {

pid_t gChild = -1;

void forwardToChild(int signal) {
    if (gChild > 0) ::kill(gChild, signal);
}

void writeSettings(const plat::Value& settings) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path folder = fs::path(config ? config : ".") / "Lumoro Phone";
    fs::create_directories(folder);
    std::ofstream(folder / "user-defaults.json") << plat::writeJson(settings, 2);
}

// Prints each REGISTER the registrar hears (who sent it) while the
// application runs, so a user trying the demo sees the client register.
class RegisterWatch {
public:
    explicit RegisterWatch(testsupport::Kamailio& kamailio) {
        if (!kamailio.running()) return;
        thread_ = std::thread([this, &kamailio] {
            size_t printed = 0;
            while (!stop_) {
                std::istringstream lines(kamailio.log());
                size_t seen = 0;
                for (std::string line; std::getline(lines, line);) {
                    if (line.find("REQ REGISTER") == std::string::npos || ++seen <= printed) continue;
                    const size_t from = line.find("from=");
                    const std::string who = from == std::string::npos ? "" : line.substr(from + 5, line.find(' ', from) - from - 5);
                    std::printf("registrar: REGISTER from %s\n", who.c_str());
                    std::fflush(stdout);
                    printed = seen;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
    }
    ~RegisterWatch() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

int runApplication(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const auto& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    gChild = ::fork();
    if (gChild == 0) {
        ::execv(argv[0], argv.data());
        std::perror("lumoro-phone");
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(gChild, &status, 0) < 0 && errno == EINTR) {
    }
    gChild = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <lumoro-phone> [arguments...]\n", argv[0]);
        return 2;
    }
    // The application runs on the real display unless the caller chose otherwise.
    const bool platformChosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
    testsupport::makeSandbox("lumoro-demo");
    if (!platformChosen) ::unsetenv("QT_QPA_PLATFORM");

    testsupport::Kamailio kamailio;
    testsupport::OrganisationRegistrar registrar;
    if (testsupport::Kamailio::available() && kamailio.start()) {
        registrar = testsupport::OrganisationRegistrar::of(kamailio);
    } else {
        std::fprintf(stderr, "kamailio is not available (%s): signing in works, SIP registration does not\n",
                     kamailio.error().c_str());
    }
    testsupport::TestService service(testsupport::TestService::Scheme::Https);
    testsupport::OrganisationService organisation(
        service,
        {{"alice", testsupport::OrganisationService::randomPassword(), "7881000001"},
         {"bob", testsupport::OrganisationService::randomPassword(), "7881000002"}},
        registrar);
    plat::Value settings = organisation.settings();
    writeSettings(settings);

    std::printf("Lumoro Phone demo\n");
    std::printf("  home:      %s\n", testsupport::sandboxHome().c_str());
    std::printf("  service:   %s\n", service.url("/").c_str());
    if (kamailio.running())
        std::printf("  registrar: sip:127.0.0.1:%u (kamailio, pid %d)\n", kamailio.udpPort(), int(kamailio.pid()));
    std::printf("  sign in as one of:\n");
    for (const auto& user : organisation.users())
        std::printf("    user %-6s password %s  (number %s)\n", user.name.c_str(), user.password.c_str(),
                    user.phone.c_str());
    std::fflush(stdout);

    ::signal(SIGINT, forwardToChild);
    ::signal(SIGTERM, forwardToChild);
    std::vector<std::string> command(argv + 1, argv + argc);
    int status = 0;
    {
        RegisterWatch watch(kamailio);
        status = runApplication(command);
    }

    service.stop();
    kamailio.stop();
    testsupport::removeSandbox();
    std::printf("demo servers stopped; lumoro-phone exited with status %d\n", status);
    return status;
}
