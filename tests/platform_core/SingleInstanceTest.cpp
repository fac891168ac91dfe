// One running copy per user: a later copy's message reaches the running one
// on its main queue; long messages are dropped; a socket left by a copy that
// is gone does not stop the next one.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/core/MainQueue.h"
#include "platform/core/SingleInstance.h"
#include "testsupport/TestEnvironment.h"

namespace {

TEST(SingleInstance, MessagesReachTheRunningCopyOnTheMainQueue) {
    plat::SingleInstance running("hand-over-test");
    std::vector<std::string> received;
    std::vector<bool> onMain;
    ASSERT_TRUE(running.listen([&](const std::string& message) {
        received.push_back(message);
        onMain.push_back(plat::isMainThread());
    }));
    EXPECT_EQ(running.socketPath().rfind(plat::SingleInstance::runtimeFolder(), 0), 0u);

    bool sent = false;
    std::thread later([&] {
        plat::SingleInstance other("hand-over-test");
        sent = other.sendToRunning("sorvanta://msg?to=1");
    });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !received.empty(); }));
    later.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(received.front(), "sorvanta://msg?to=1");
    EXPECT_TRUE(onMain.front());

    // Too long: the sender is answered (it may exit), the text is dropped.
    plat::SingleInstance other("hand-over-test");
    EXPECT_TRUE(other.sendToRunning(std::string(plat::SingleInstance::kMaxMessage + 1, 'x')));
    EXPECT_TRUE(other.sendToRunning("after"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received.back(), "after");

    // A second listener on the same name is refused while the first answers.
    plat::SingleInstance rival("hand-over-test");
    EXPECT_FALSE(rival.listen([](const std::string&) {}));
}

TEST(SingleInstance, NoRunningCopyAndAStaleSocket) {
    plat::SingleInstance first("stale-test");
    EXPECT_FALSE(first.sendToRunning("nobody", 0.5));

    // A socket file nobody listens on any more, as a killed copy leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, first.socketPath().c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    EXPECT_FALSE(first.sendToRunning("nobody", 0.5));
    EXPECT_TRUE(first.listen([](const std::string&) {}));
    first.stop();
    EXPECT_FALSE(std::filesystem::exists(first.socketPath()));
}

}  // namespace
