/*
 * Runs SIPp as a child process on loopback ports and reports how it ended. Starting picks free
 * ports, forks, and waits until SIPp holds its SIP port, with up to five attempts because another
 * process may take a port in between. The process id and the exit code are shared state: waiting
 * reaps the child and records its code, and stopping relies on that to know whether anything is
 * left to end. Logs and messages are read back from files in the peer's folder.
 */
#include "SippPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace conftest {
namespace {

const char* const kBinary = "/usr/bin/sipp";

// A UDP port of 127.0.0.1 free now (0 to let the kernel choose when binding 0).
uint16_t freeUdpPort(uint16_t wanted = 0) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(wanted);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

SippPeer::~SippPeer() { stop(); }

bool SippPeer::available() { return ::access(kBinary, X_OK) == 0; }

bool SippPeer::start() {
    if (!available()) {
        error_ = "SIPp is not installed";
        return false;
    }
    // Ports are picked free but bound only when SIPp starts: try again with fresh ones.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (launchOnce()) return true;
    return false;
}

bool SippPeer::launchOnce() {
    sipPort_ = freeUdpPort();
    const uint16_t controlPort = freeUdpPort(), mediaPort = freeUdpPort();
    if (!sipPort_ || !controlPort || !mediaPort) {
        error_ = "no free ports";
        return false;
    }
    std::vector<std::string> args = {kBinary, "-sf", options_.scenario, "-i", "127.0.0.1", "-p",
                                     std::to_string(sipPort_), "-cp", std::to_string(controlPort), "-mi", "127.0.0.1",
                                     "-mp", std::to_string(mediaPort), "-t", "u1", "-nostdin", "-trace_msg",
                                     "-message_file", (folder() / "messages.log").string(), "-trace_err",
                                     "-error_file", (folder() / "errors.log").string()};
    // Without a call limit SIPp keeps serving until it is stopped.
    if (options_.calls > 0) args.insert(args.end(), {"-m", std::to_string(options_.calls)});
    args.insert(args.end(), options_.extraArguments.begin(), options_.extraArguments.end());
    if (!options_.remote.empty()) args.push_back(options_.remote);

    const std::string screen = (folder() / "screen.log").string();
    exitCode_.reset();
    pid_ = ::fork();
    // The child gets its own process group so that stop() can signal the whole group. Parent and
    // child both set it, so it exists whichever runs first. Exit code 127 means the program could
    // not be executed.
    if (pid_ == 0) {
        ::setpgid(0, 0);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(kBinary, argv.data());
        ::_exit(127);
    }
    if (pid_ < 0) {
        error_ = "fork failed";
        return false;
    }
    ::setpgid(pid_, pid_);
    // A probe message would count as a call of the scenario: readiness is the port being held.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (freeUdpPort(sipPort_) == 0) return true;
        // A short scenario can finish before its port is ever seen as held. Exit code 0 then
        // counts as success, and any other code lets start() try again with new ports.
        if (waitForExit(0)) return exitCode_ == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "SIPp did not come up:\n" + log();
    stop();
    return false;
}

std::optional<int> SippPeer::waitForExit(double seconds) {
    if (exitCode_ || pid_ <= 0) return exitCode_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The body runs before the time is checked, so waiting 0 seconds still looks once.
    do {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // Once reaped, the id may be reused by the system, so it is forgotten and never
            // signalled again. Death by a signal is recorded as -1.
            pid_ = -1;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return exitCode_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

// Asks the group to end, waits up to three seconds, then kills it and reaps the child. Does
// nothing if the child was never started or is already reaped, so the destructor can always call
// it.
void SippPeer::stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    if (waitForExit(3)) return;
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string SippPeer::log() const { return readFile(folder() / "screen.log") + readFile(folder() / "errors.log"); }

std::string SippPeer::messages() const { return readFile(folder() / "messages.log"); }

}  // namespace conftest
