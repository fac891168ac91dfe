/*
 * Each test gets its own service, folder, store and channel, and three recorders that listen on
 * the default notification centre from construction on. SetUp writes the channel's settings to the
 * user defaults, saves the account and only then links the channel and the service's address to
 * the store, so all of it is in place when openAndWait connects. Notes reach the tests through the
 * recorders, which are polled while the main queue is pumped. TearDown closes the channel while
 * the recorders still exist.
 */
#pragma once
// The push channel against the loopback chat service: a fresh channel per
// test at 1/100 of its delays, trusting the test service's certificate, and
// a local store whose newest account is kPhone, opened through
// registerWebsocket as the login does.

#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chat/engine/SocketRocketUtility.h"
#include "foundation/NotificationCenter.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "testsupport/ChatService.h"
#include "testsupport/TestEnvironment.h"

namespace pushtest {

inline constexpr const char* kPhone = "7881234567";
inline constexpr const char* kToken = "tok-5ecret-81";
inline constexpr double kScale = 0.01;

// Every post of one name on a centre, with the thread it came on.
class NoteRecorder {
public:
    struct Note {
        std::any object;
        bool onMainThread = false;
        std::chrono::steady_clock::time_point at;
    };
    NoteRecorder(lumoro::NotificationCenter& center, const std::string& name) : center_(center) {
        // The handler captures this, so the recorder must stay at its address and must unregister
        // before its members go, which the destructor does with the same token.
        center.addObserver(token_, name, [this](const lumoro::NotificationEvent& event) {
            std::lock_guard guard(mutex_);
            notes_.push_back({event.object, plat::isMainThread(), std::chrono::steady_clock::now()});
        });
    }
    ~NoteRecorder() { center_.removeObserver(token_.get()); }
    size_t count() {
        std::lock_guard guard(mutex_);
        return notes_.size();
    }
    // Returns a copy, so callers can walk it while new notes arrive. It locks for itself, and for
    // that reason texts() calls it without holding the mutex.
    std::vector<Note> notes() {
        std::lock_guard guard(mutex_);
        return notes_;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const Note& note : notes()) {
            // The pointer form of any_cast gives null for another type, so notes without a
            // PushedFrame are skipped and the result can be shorter than count().
            if (const auto* frame = std::any_cast<lumoro::PushedFrame>(&note.object)) out.push_back(frame->text);
        }
        return out;
    }

private:
    lumoro::NotificationCenter& center_;
    std::shared_ptr<int> token_ = std::make_shared<int>(0);
    std::mutex mutex_;
    std::vector<Note> notes_;
};

class FixedRoots : public lumoro::ServiceRootsLink {
public:
    FixedRoots(std::string host, std::string token) : host_(std::move(host)), token_(std::move(token)) {}
    std::string instantMessagingHost() const override { return host_; }
    std::string accessToken() const override { return token_; }

private:
    std::string host_;
    std::string token_;
};

class PushTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::UserDefaults::standard().set(lumoro::SocketRocketUtility::kTimeScaleKey, kScale);
        plat::UserDefaults::standard().set(lumoro::SocketRocketUtility::kCaFileKey, chat.caFile().string());
        store = std::make_unique<lumoro::sqlBase>(
            folder.path(), lumoro::SecretStore::openFile(folder / "secrets.dat", folder / "secrets.key"));
        lumoro::lumUserInfo account;
        account.phoneNumber = kPhone;
        account.userLoginTime = 10;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // stored account.
        ASSERT_GT(store->saveUserInfo(account), 0);
        store->setPushChannelLinks(channel, std::make_shared<FixedRoots>(chat.hostAndPort(), kToken));
    }
    void TearDown() override {
        channel->SRWebSocketClose();
        // Gives main-queue work that the close left behind 50 ms to run while the store and the
        // recorders are still alive.
        testsupport::pumpFor(0.05);
        plat::UserDefaults::standard().remove(lumoro::SocketRocketUtility::kTimeScaleKey);
    }

    // Opens as the login does and waits for the service's socket.
    void openAndWait() {
        store->registerWebsocket();
        // ASSERT macros return only from this helper, not from the test that called it. The
        // service may see the socket before the open note has been delivered, hence the second
        // wait, which pumps the main queue.
        ASSERT_TRUE(chat.waitForSockets(kPhone, 1));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return opened.count() >= 1; }));
    }

    // The "local_msg_id" of the texts the service kept for the offline list, taken from it in order.
    std::vector<std::string> takeOfflineLocalIds() {
        std::vector<std::string> ids;
        const plat::Value offline = chat.takeOfflineMessages(kPhone);
        EXPECT_TRUE(offline.is_array());
        // A function that returns a value cannot use ASSERT, so the check is an EXPECT followed by
        // an early return.
        if (!offline.is_array()) return ids;
        for (const plat::Value& kept : offline) {
            // The content is JSON text within JSON. Text that does not parse becomes an empty
            // object and yields the id "", so the result still has one entry per kept message.
            const plat::Value content = plat::readJson(kept.value("content", "")).value_or(plat::Value::object());
            ids.push_back(content.value("message", plat::Value::object()).value("local_msg_id", ""));
        }
        return ids;
    }

    // Positive when b is later than a.
    static double secondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    }

    // Members are destroyed in reverse order: the recorders unregister first, then the channel and
    // the store go, and the folder with the store's files is removed only after the store has let
    // go of them.
    testsupport::ChatService chat;
    testsupport::TempDir folder;
    std::unique_ptr<lumoro::sqlBase> store;
    std::shared_ptr<lumoro::SocketRocketUtility> channel = std::make_shared<lumoro::SocketRocketUtility>();
    NoteRecorder opened{lumoro::NotificationCenter::defaultCenter(), lumoro::kWebSocketDidOpenNote};
    NoteRecorder received{lumoro::NotificationCenter::defaultCenter(), lumoro::kWebSocketdidReceiveMessageNote};
    NoteRecorder lost{lumoro::NotificationCenter::defaultCenter(), lumoro::kWebSocketDidCloseNote};
};

}  // namespace pushtest
