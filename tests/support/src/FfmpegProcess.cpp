#include "testsupport/FfmpegProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "testsupport/TestEnvironment.h"

namespace testsupport {
namespace {

bool bindUdp(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

uint16_t freeUdpPortPair()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        const uint16_t port = ntohs(addr.sin_port) & ~1u;
        if (port > 1024 && port < 65534 && bindUdp(port) && bindUdp(uint16_t(port + 1))) return port;
    }
    return 0;
}

bool waitUntilUdpPortTaken(uint16_t port, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!bindUdp(port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

FfmpegProcess::FfmpegProcess()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "lumoro-ffmpeg-XXXXXX").string();
    if (::mkdtemp(pattern.data())) folder_ = pattern;
}

FfmpegProcess::~FfmpegProcess()
{
    interrupt(3);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

bool FfmpegProcess::available() { return runCommand("command -v ffmpeg >/dev/null 2>&1").status == 0; }

bool FfmpegProcess::start(const std::vector<std::string>& arguments, const std::string& program)
{
    if (running() || folder_.empty()) return false;
    std::vector<std::string> argv = {program};
    if (program == "ffmpeg") argv.insert(argv.end(), {"-hide_banner", "-nostdin"});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string log = (folder_ / "stderr.txt").string();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDERR_FILENO);
        ::dup2(fd, STDOUT_FILENO);
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        ::execvp(program.c_str(), args.data());
        ::_exit(127);
    }
    if (pid_ < 0) return false;
    ::setpgid(pid_, pid_);
    return true;
}

bool FfmpegProcess::waitForExit(double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            pid_ = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void FfmpegProcess::interrupt(double seconds)
{
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGINT);
    if (waitForExit(seconds)) return;
    ::kill(-pid_, SIGKILL);
    waitForExit(5);
}

std::string FfmpegProcess::output() const
{
    std::ifstream in(folder_ / "stderr.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int FfmpegProcess::lastFrameCount() const
{
    const std::string text = output();
    static const std::regex frame(R"(frame=\s*(\d+))");
    int last = -1;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), frame); it != std::sregex_iterator(); ++it)
        last = std::stoi((*it)[1]);
    return last;
}

bool FfmpegProcess::waitForOutput(const std::string& fragment, double seconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (output().find(fragment) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return output().find(fragment) != std::string::npos;
}

}  // namespace testsupport
