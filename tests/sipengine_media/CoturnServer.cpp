/*
 * Runs a real turnserver as a child process for tests that need a relay. start() makes several
 * launches, each on a fresh port, and a launch counts as up only once a STUN request gets a reply.
 * The child's log file is read back both to spot a failed bind early and to fill the error text.
 * pid_ is the shared state: it is positive only while there is a child to stop and reap.
 */
#include "CoturnServer.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "sipengine/media/StunMessage.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace mediatest {
namespace {

// Binding to port 0 lets the system choose a free port. Returns 0 if the bind fails.
uint16_t freeUdpPort()
{
    lumoro::media::UdpSocket socket;
    std::string error;
    return socket.bind("127.0.0.1", 0, error) ? socket.localAddress().port : 0;
}

bool answersStun(const lumoro::media::NetAddress& server)
{
    using namespace lumoro::media;
    UdpSocket socket;
    std::string error;
    if (!socket.bind("127.0.0.1", 0, error)) return false;
    const auto request = stun::MessageBuilder(stun::Binding, stun::Request, stun::newTransactionId()).finish({}, false);
    socket.sendTo(server, request.data(), request.size());
    uint8_t buffer[1500];
    NetAddress from;
    return socket.receive(buffer, sizeof buffer, from, 100) > 0;
}

}  // namespace

// Launches nothing. The folder must exist by the time of start(), as listing a missing one throws.
CoturnServer::CoturnServer(const std::filesystem::path& folder) : folder_(folder) {}

CoturnServer::~CoturnServer()
{
    stop();
}

void CoturnServer::stop()
{
    // This guard matters: kill() with -1 would signal every process the user may signal, and with
    // 0 the caller's own process group.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Allows 50 waits of 20 ms, about a second, for a normal exit. Once this loop has reaped the
    // child, the next waitpid() returns -1 instead of 0, so SIGKILL is skipped.
    for (int i = 0; i < 50 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

bool CoturnServer::start(std::string& error)
{
    // The port is picked free but bound only when coturn starts, so another
    // test may take it in between. coturn then keeps retrying the bind and
    // answers nothing: give up on that launch and pick a fresh port.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (launchOnce(error)) return true;
        std::fprintf(stderr, "%s\ntrying a fresh port\n", error.c_str());
        // The next launch overwrites pid_, so a child left running here could no longer be
        // stopped.
        stop();
    }
    return false;
}

bool CoturnServer::launchOnce(std::string& error)
{
    port_ = freeUdpPort();
    // Clears what an earlier launch left behind; an old "Cannot bind" in the log would fail the
    // new launch too. Anything in the folder whose name starts with "turn" goes.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        if (entry.path().filename().string().rfind("turn", 0) == 0) std::filesystem::remove_all(entry.path());
    }
    std::mt19937 random{std::random_device{}()};
    // Gives bases from 30000 to 49990 in steps of ten, so two relay ranges are either the same or
    // fully apart.
    const unsigned relayBase = 30000 + (random() % 2000) * 10;
    // Media goes over UDP only: TCP listeners would be one more port that
    // must happen to be free.
    const std::vector<std::string> args = {
        "turnserver", "-n", "--listening-ip=127.0.0.1", "--relay-ip=127.0.0.1",
        "--listening-port=" + std::to_string(port_), "--min-port=" + std::to_string(relayBase),
        "--max-port=" + std::to_string(relayBase + 9), "--lt-cred-mech",
        std::string("--user=") + kUser + ":" + kPassword, std::string("--realm=") + kRealm, "--allow-loopback-peers",
        "--no-tls", "--no-dtls", "--no-tcp", "--no-cli", "--no-tcp-relay", "--simple-log", "--verbose",
        "--log-file=" + (folder_ / "turn.log").string(), "--pidfile=" + (folder_ / "turn.pid").string(),
        "--db=" + (folder_ / "turndb").string()};
    std::vector<char*> argv;
    // The pointers refer into `args`, which must stay alive and unchanged until the spawn.
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "turnserver", nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        error = "turnserver could not be started (is coturn installed?)";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child has been reaped, so its id may be reused and stop() must not signal it.
            pid_ = -1;
            error = "turnserver exited at start\n" + log();
            return false;
        }
        // Ends the launch at once instead of waiting out the 15 seconds. The child is still
        // running; start() stops it.
        if (log().find("Cannot bind") != std::string::npos) {
            error = "turnserver could not bind " + address().text() + "\n" + log();
            return false;
        }
        if (answersStun(address())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error = "turnserver did not answer on " + address().text() + "\n" + log();
    return false;
}

std::string CoturnServer::log() const
{
    // coturn appends the date to the log file name; read whatever it wrote.
    std::ostringstream out;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        // The extension check leaves out the pid file and the database, which share the prefix.
        if (entry.path().filename().string().rfind("turn", 0) == 0 && entry.path().extension() == ".log") {
            out << std::ifstream(entry.path()).rdbuf();
        }
    }
    return out.str();
}

}  // namespace mediatest
