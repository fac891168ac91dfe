// Peer programs run in a process group of their own, are stopped with the
// whole group, keep none of the starter's sockets, and do not outlive a
// starter that dies.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PeerChecks.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/FreePorts.h"
#include "testsupport/TestEnvironment.h"

using testsupport::ChildProcess;
using testsupport::ProcessSpec;

// The shell puts one sleep in the background and runs another, so the group holds a process that
// is not the peer itself. Stopping just the started pid would leave that background sleep alive.
TEST(ChildProcess, StopEndsEveryProcessOfTheGroup) {
    ChildProcess peer;
    std::string error;
    ASSERT_TRUE(peer.start({.argv = {"sh", "-c", "sleep 300 & sleep 300"}}, error)) << error;
    // Waits for two live members before stopping; a stop sent earlier could catch the shell before
    // it has forked and prove nothing about the group.
    ASSERT_TRUE(testsupport::waitFor([&] { return peertest::liveMembers(peer.pid()) >= 2; }, 10));
    peertest::expectStopsCleanly(peer);
}

TEST(ChildProcess, ReportsExitCodeEnvironmentAndOutput) {
    testsupport::TempDir dir;
    ChildProcess peer;
    std::string error;
    ASSERT_TRUE(peer.start({.argv = {"sh", "-c", "echo \"$PEER_WORD in $(pwd)\"; exit 3"},
                            .environment = {"PEER_WORD=hello"},
                            .logFile = dir / "out.log",
                            .workingFolder = dir.path()},
                           error))
        << error;
    EXPECT_EQ(peer.waitForExit(10), 3);
    EXPECT_NE(peer.log().find("hello in " + dir.path().string()), std::string::npos) << peer.log();
    // Stopping a peer that has already ended must leave its recorded exit code alone, so 3 is
    // checked again afterwards.
    peer.stop();
    EXPECT_EQ(peer.exitCode(), 3);

    // The same object is started a second time here. A program that cannot be found makes start()
    // itself fail with a message, instead of giving a peer that exits at once.
    EXPECT_FALSE(peer.start({.argv = {"no-such-program-here"}}, error));
    EXPECT_NE(error.find("not installed"), std::string::npos) << error;
}

TEST(ChildProcess, ALaterEnvironmentEntryReplacesAnEarlierOne) {
    testsupport::TempDir dir;
    ChildProcess peer;
    std::string error;
    ASSERT_TRUE(peer.start({.argv = {"sh", "-c", "echo \"word=$PEER_WORD\"; env | grep -c '^PEER_WORD='"},
                            .environment = {"PEER_WORD=first", "PEER_WORD=second"},
                            .logFile = dir / "out.log"},
                           error))
        << error;
    EXPECT_EQ(peer.waitForExit(10), 0);
    // The exact text carries two results: "second" shows which value won, and the 1 from grep -c
    // shows that env lists a single PEER_WORD entry.
    EXPECT_EQ(peer.log(), "word=second\n1\n");
}

TEST(ChildProcess, ReadsTheGivenInputAndReportsItsProcessorTime) {
    testsupport::TempDir dir;
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the executed program; the peer gets the read end
    // through standardInput.
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ChildProcess peer;
    std::string error;
    // The counting loop burns processor time on purpose, since a lone echo could finish within a
    // fraction of a millisecond and be reported as 0.
    ASSERT_TRUE(peer.start({.argv = {"sh", "-c", "read line; echo \"got $line\"; i=0; "
                                                 "while [ $i -lt 200000 ]; do i=$((i+1)); done"},
                            .logFile = dir / "out.log",
                            .standardInput = fds[0]},
                           error))
        << error;
    ::close(fds[0]);
    // Six bytes are the five letters and the newline, and the newline is what completes the
    // shell's "read line".
    ASSERT_EQ(::write(fds[1], "hello\n", 6), 6);
    ::close(fds[1]);
    EXPECT_EQ(peer.waitForExit(60), 0);
    peer.stop();
    EXPECT_NE(peer.log().find("got hello"), std::string::npos) << peer.log();
    EXPECT_GT(peer.cpuMilliseconds(), 0);
}

TEST(ChildProcess, PeerHoldsNoneOfTheStartersSockets) {
    // Opened without close-on-exec, as plain sockets are.
    const int held = ::socket(AF_INET, SOCK_DGRAM, 0);
    // The port stays 0, so the kernel picks a free one, and getsockname() then writes it back into
    // address for the check at the end.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length);
    ChildProcess peer;
    std::string error;
    // The peer must start while the socket is still open. An inherited copy would then keep the
    // port bound after the starter closes its own descriptor.
    ASSERT_TRUE(peer.start({.argv = {"sleep", "300"}}, error)) << error;
    ::close(held);
    EXPECT_TRUE(testsupport::udpPortFree("127.0.0.1", ntohs(address.sin_port)));
}

TEST(ChildProcess, PeerDoesNotOutliveAStarterThatDies) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t starter = ::fork();
    if (starter == 0) {
        // Starts a peer and dies without stopping it, as a crashed test would.
        ::close(fds[0]);
        // Allocated and never deleted, so no destructor can stop the peer; _exit() also skips
        // static destructors and exit handlers.
        auto* peer = new ChildProcess;
        std::string error;
        // A failed start travels through the pipe as -1, which the parent turns into a test
        // failure at its check for a positive pid.
        pid_t pid = peer->start({.argv = {"sh", "-c", "sleep 300 & sleep 300"}}, error) ? peer->pid() : -1;
        [[maybe_unused]] auto written = ::write(fds[1], &pid, sizeof pid);
        ::_exit(0);
    }
    ::close(fds[1]);
    pid_t peer = -1;
    // Blocks until the starter has written its pid. The parent closed its own write end first, so
    // a starter that dies without writing gives a read of 0 bytes, not an endless wait.
    ASSERT_EQ(::read(fds[0], &peer, sizeof peer), static_cast<ssize_t>(sizeof peer));
    ::close(fds[0]);
    ::waitpid(starter, nullptr, 0);
    ASSERT_GT(peer, 0);
    // The starter has been reaped by now, so its death is certain. The peer's pid serves as the
    // group's id, and the count must fall to 0 within ten seconds, background sleep included.
    EXPECT_TRUE(testsupport::waitFor([&] { return peertest::liveMembers(peer) == 0; }, 10))
        << "the peer's group outlived its starter";
}
