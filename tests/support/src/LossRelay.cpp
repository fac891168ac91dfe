/*
 * Passes UDP datagrams between two loopback peers, A and B, and drops some of them on purpose. One
 * thread polls both sockets: what reaches A's socket goes through a rule and random loss and
 * leaves from B's socket, and the way back has a rule but no random loss. Rules and watches can be
 * replaced while it runs, since lock_ guards them. Peers are known by the ports given to setA()
 * and setB().
 */
#include "testsupport/LossRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {
namespace {

// Binding to port 0 lets the kernel choose a free port, which getsockname() then reports.
int openLoopback(uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    // Asks for 4 MiB (4 << 20), so that a burst waits in the kernel instead of being lost there,
    // outside the relay's counts. The kernel may grant less.
    const int buffer = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    port = ntohs(addr.sin_port);
    return fd;
}

void sendTo(int fd, uint16_t port, const uint8_t* data, size_t size)
{
    // Port 0 means the peer has not been set yet; the datagram goes nowhere, though run() has
    // counted it as passed.
    if (port == 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    ::sendto(fd, data, size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

}  // namespace

LossRelay::~LossRelay() { stop(); }

bool LossRelay::start()
{
    aSocket_ = openLoopback(aPort_);
    bSocket_ = openLoopback(bPort_);
    if (aSocket_ < 0 || bSocket_ < 0) return false;
    // Set before the thread starts, as run() would otherwise leave its loop at once.
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return true;
}

void LossRelay::stop()
{
    // The thread must be gone before the sockets it polls are closed. exchange() lets just the
    // first call join, so the destructor can follow an explicit stop().
    if (running_.exchange(false) && thread_.joinable()) thread_.join();
    if (aSocket_ >= 0) ::close(aSocket_);
    if (bSocket_ >= 0) ::close(bSocket_);
    aSocket_ = bSocket_ = -1;
}

void LossRelay::setA(uint16_t port) { aPeer_ = port; }
void LossRelay::setB(uint16_t port) { bPeer_ = port; }

// A rule returns true to drop the datagram. It runs on the relay's thread with lock_ held, so it
// must not call the setters.
void LossRelay::setRuleFromA(Rule rule)
{
    std::lock_guard guard(lock_);
    ruleA_ = std::move(rule);
}

void LossRelay::setRuleFromB(Rule rule)
{
    std::lock_guard guard(lock_);
    ruleB_ = std::move(rule);
}

// The seed restarts the random sequence, so the same series of datagrams loses the same ones. An
// empty eligible rule exposes every datagram to the loss.
void LossRelay::setLossFromA(double share, unsigned seed, Rule eligible)
{
    std::lock_guard guard(lock_);
    lossA_ = share;
    random_.seed(seed);
    eligibleA_ = std::move(eligible);
}

void LossRelay::setWatchFromA(Watch watch)
{
    std::lock_guard guard(lock_);
    watchA_ = std::move(watch);
}

void LossRelay::setWatchFromB(Watch watch)
{
    std::lock_guard guard(lock_);
    watchB_ = std::move(watch);
}

bool LossRelay::dropFromA(const uint8_t* data, size_t size)
{
    std::lock_guard guard(lock_);
    // The rule comes first; what it drops uses up no random number and so does not shift the later
    // losses.
    if (ruleA_ && ruleA_(data, size)) return true;
    if (lossA_ > 0 && (!eligibleA_ || eligibleA_(data, size))) {
        // With a share of 0.3, a draw of 0.25 drops the datagram and a draw of 0.5 lets it pass.
        return std::uniform_real_distribution<double>(0, 1)(random_) < lossA_;
    }
    return false;
}

void LossRelay::run()
{
    // Larger than any UDP payload over IPv4, so no datagram is cut short.
    uint8_t buffer[65536];
    while (running_) {
        pollfd fds[2] = {{aSocket_, POLLIN, 0}, {bSocket_, POLLIN, 0}};
        // The 50 ms limit is what lets the loop notice that stop() has cleared running_ when no
        // traffic comes.
        if (::poll(fds, 2, 50) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            const ssize_t got = ::recv(aSocket_, buffer, sizeof buffer, 0);
            if (got > 0) {
                const size_t size = size_t(got);
                if (dropFromA(buffer, size)) {
                    ++droppedA_;
                } else {
                    ++passedA_;
                    {
                        // The watch sees passed datagrams only, and before they are sent on, so it
                        // has run by the time the peer can react.
                        std::lock_guard guard(lock_);
                        if (watchA_) watchA_(buffer, size);
                    }
                    // Leaves from the other socket, so B sees that socket's port as the sender and
                    // its answers come back to it.
                    sendTo(bSocket_, bPeer_, buffer, size);
                }
            }
        }
        if (fds[1].revents & POLLIN) {
            const ssize_t got = ::recv(bSocket_, buffer, sizeof buffer, 0);
            if (got > 0) {
                const size_t size = size_t(got);
                bool drop = false;
                {
                    std::lock_guard guard(lock_);
                    drop = ruleB_ && ruleB_(buffer, size);
                    if (!drop && watchB_) watchB_(buffer, size);
                }
                if (drop) {
                    ++droppedB_;
                } else {
                    ++passedB_;
                    sendTo(aSocket_, aPeer_, buffer, size);
                }
            }
        }
    }
}

}  // namespace testsupport
