#include "testsupport/Kamailio.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "testsupport/TestEnvironment.h"

#ifndef LUMORO_TESTSUPPORT_DATA_DIR
#error "LUMORO_TESTSUPPORT_DATA_DIR must point at tests/support/data"
#endif

namespace testsupport {

namespace {

const char* const kBinary = "/usr/sbin/kamailio";

std::filesystem::path modulePath() {
    for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/kamailio/modules", "/usr/lib/aarch64-linux-gnu/kamailio/modules",
                                  "/usr/lib/kamailio/modules", "/usr/lib64/kamailio/modules"}) {
        if (std::filesystem::exists(std::filesystem::path(candidate) / "tls.so")) return candidate;
    }
    return {};
}

// A port free for both UDP and TCP on 127.0.0.1 at this moment.
uint16_t freePort() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(tcp, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockname(tcp, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            ::close(tcp);
            continue;
        }
        const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
        const bool udpFree = ::bind(udp, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(udp);
        ::close(tcp);
        if (udpFree) return ntohs(addr.sin_port);
    }
    return 0;
}

bool tcpConnects(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

bool udpAnswers(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{0, 200000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    sockaddr_in local{};
    socklen_t len = sizeof local;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len);
    const std::string probe = "OPTIONS sip:127.0.0.1:" + std::to_string(port) + " SIP/2.0\r\n"
                              "Via: SIP/2.0/UDP 127.0.0.1:" + std::to_string(ntohs(local.sin_port)) +
                              ";branch=z9hG4bKready" + std::to_string(::getpid()) + "\r\n"
                              "From: <sip:ready@127.0.0.1>;tag=1\r\nTo: <sip:127.0.0.1>\r\n"
                              "Call-ID: ready-probe\r\nCSeq: 1 OPTIONS\r\nMax-Forwards: 5\r\nContent-Length: 0\r\n\r\n";
    ::send(fd, probe.data(), probe.size(), 0);
    char buffer[2048];
    const bool ok = ::recv(fd, buffer, sizeof buffer, 0) > 0;
    ::close(fd);
    return ok;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size()) text.replace(pos, from.size(), to);
    return text;
}

}  // namespace

Kamailio::Kamailio() : Kamailio(Options{}) {}
Kamailio::Kamailio(Options options) : options_(std::move(options)) {}

Kamailio::~Kamailio() {
    stop();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool Kamailio::available() { return ::access(kBinary, X_OK) == 0 && !modulePath().empty(); }

std::string Kamailio::registrar(const std::string& transport) const {
    const uint16_t port = transport == "tls" ? tlsPort_ : transport == "tcp" ? tcpPort_ : udpPort_;
    return "sip:127.0.0.1:" + std::to_string(port) + ";transport=" + transport;
}

std::string Kamailio::proxy(const std::string& transport) const { return registrar(transport) + ";lr"; }

bool Kamailio::writeConfig() {
    std::ifstream in(std::filesystem::path(LUMORO_TESTSUPPORT_DATA_DIR) / "kamailio.cfg.in");
    if (!in) {
        error_ = "kamailio.cfg.in not found";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string config = text.str();
    config = replaceAll(config, "@DOMAIN@", options_.domain);
    config = replaceAll(config, "@PASSWORD@", options_.password);
    config = replaceAll(config, "@UDP_PORT@", std::to_string(udpPort_));
    config = replaceAll(config, "@TCP_PORT@", std::to_string(tcpPort_));
    config = replaceAll(config, "@TLS_PORT@", std::to_string(tlsPort_));
    config = replaceAll(config, "@MODULE_PATH@", modulePath().string());
    config = replaceAll(config, "@TLS_CONFIG@", (folder_ / "tls.cfg").string());
    std::ofstream(folder_ / "kamailio.cfg") << config;
    std::ofstream(folder_ / "tls.cfg") << "[server:default]\nmethod = TLSv1.2+\nverify_certificate = no\n"
                                          "require_certificate = no\nprivate_key = " << (folder_ / "key.pem").string()
                                       << "\ncertificate = " << (folder_ / "cert.pem").string()
                                       << "\n\n[client:default]\nverify_certificate = no\nrequire_certificate = no\n";
    const auto made = runCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                                 "-addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
                                 (folder_ / "key.pem").string() + "' -out '" + (folder_ / "cert.pem").string() + "'");
    if (made.status != 0) {
        error_ = "openssl failed: " + made.output;
        return false;
    }
    runCommand("cat '" + (folder_ / "cert.pem").string() + "' '" + (folder_ / "key.pem").string() + "' > '" +
               certificateFile().string() + "'");
    return true;
}

bool Kamailio::start() {
    if (running()) return true;
    if (!available()) {
        error_ = "kamailio or its TLS module is not installed";
        return false;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "lumoro-kamailio-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        error_ = "cannot make a folder for kamailio";
        return false;
    }
    folder_ = pattern;
    // Ports are picked free but bound only when kamailio starts, so another
    // test may take one in between: try again with fresh ports.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (launchOnce()) return true;
    }
    return false;
}

bool Kamailio::launchOnce() {
    udpPort_ = freePort();
    tcpPort_ = udpPort_;
    tlsPort_ = freePort();
    if (!udpPort_ || !tlsPort_ || tlsPort_ == udpPort_) {
        error_ = "no free ports";
        return false;
    }
    if (!writeConfig()) return false;
    const std::string logFile = (folder_ / "kamailio.log").string();
    const std::string config = (folder_ / "kamailio.cfg").string();
    const std::string runDir = folder_.string();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setpgid(0, 0);
        const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::execl(kBinary, kBinary, "-DD", "-E", "-f", config.c_str(), "-Y", runDir.c_str(), "-w", runDir.c_str(),
                "-P", (runDir + "/kamailio.pid").c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid_ < 0) {
        error_ = "fork failed";
        return false;
    }
    ::setpgid(pid_, pid_);
    if (!waitUntilReady()) {
        error_ = "kamailio did not start:\n" + log();
        stop();
        return false;
    }
    return true;
}

bool Kamailio::waitUntilReady() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (tcpConnects(tcpPort_) && tcpConnects(tlsPort_) && udpAnswers(udpPort_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void Kamailio::stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string Kamailio::log() const {
    std::ifstream in(folder_ / "kamailio.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Kamailio::countInLog(const std::string& fragment) const {
    const std::string text = log();
    size_t count = 0;
    for (size_t pos = 0; (pos = text.find(fragment, pos)) != std::string::npos; pos += fragment.size()) ++count;
    return count;
}

bool Kamailio::waitForLog(const std::string& fragment, double seconds, size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (countInLog(fragment) >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return countInLog(fragment) >= count;
}

}  // namespace testsupport
