/*
 * Runs a turnserver process on loopback for as long as the object lives. start() picks the ports,
 * spawns the process and polls it with STUN binding requests until something answers. The
 * destructor works from the pid that start() left behind, so an object that spawned nothing has
 * nothing to stop.
 */
#include "TurnRelay.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "sipengine/media/StunMessage.h"
#include "sipengine/media/UdpSocket.h"

extern char** environ;

namespace enginetest {
namespace {

uint16_t freeUdpPort()
{
    lumoro::media::UdpSocket socket;
    std::string error;
    return socket.bind("127.0.0.1", 0, error) ? socket.localAddress().port : 0;
}

bool answersBinding(uint16_t port)
{
    using namespace lumoro::media;
    UdpSocket socket;
    std::string error;
    if (!socket.bind("127.0.0.1", 0, error)) return false;
    const auto request = stun::MessageBuilder(stun::Binding, stun::Request, stun::newTransactionId()).finish({}, false);
    socket.sendTo({"127.0.0.1", port}, request.data(), request.size());
    uint8_t buffer[1500];
    NetAddress from;
    // Whatever datagram comes back counts as the answer; its content is not looked at.
    return socket.receive(buffer, sizeof buffer, from, 100) > 0;
}

}  // namespace

TurnRelay::~TurnRelay()
{
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A child already collected by the loop gives -1 here, not 0, so no reused pid is killed.
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
}

bool TurnRelay::start(std::string& error)
{
    port_ = freeUdpPort();
    std::mt19937 random{std::random_device{}()};
    // Ten relay ports from a random multiple of ten: a remainder of 7 gives 40070 to 40079.
    const unsigned relayBase = 40000 + (random() % 2000) * 10;
    const std::vector<std::string> args = {
        "turnserver", "-n", "--listening-ip=127.0.0.1", "--relay-ip=127.0.0.1",
        "--listening-port=" + std::to_string(port_), "--min-port=" + std::to_string(relayBase),
        "--max-port=" + std::to_string(relayBase + 9), "--lt-cred-mech",
        std::string("--user=") + kUser + ":" + kPassword, std::string("--realm=") + kRealm, "--allow-loopback-peers",
        "--no-tls", "--no-dtls", "--no-cli", "--no-tcp-relay", "--simple-log",
        "--log-file=" + (folder_ / "turn.log").string(), "--pidfile=" + (folder_ / "turn.pid").string(),
        "--db=" + (folder_ / "turndb").string()};
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // A failed bind leaves port 0, which stops the spawn. pid_ goes back to -1 so that the
    // destructor signals nothing.
    if (port_ == 0 || posix_spawnp(&pid_, "turnserver", nullptr, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
        error = "turnserver could not be started (is coturn installed?)";
        return false;
    }
    for (int i = 0; i < 100; ++i) {
        if (answersBinding(port_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The process may still be running at this point; pid_ stays set and the destructor ends it.
    error = "turnserver did not answer on " + address();
    return false;
}

}  // namespace enginetest
