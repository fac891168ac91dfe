#pragma once
// The shared caches installed over a real chat store file, emptied before
// and after each test, with a fixed clock (whole and precise seconds), the
// call id "8001" and a shell whose window is key unless a test says not.

#include <atomic>
#include <string>
#include <vector>

#include "ChatFakes.h"
#include "ChatStoreFixture.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/engine/SharedManager.h"

namespace chattest {

// The application's windows as the chat engine sees them.
class FakeShell : public ChatShellLink {
public:
    bool isKeyWindow() override { return key; }
    void setUnreadCount(int32_t count) override {
        std::lock_guard lock(mutex);
        counts.push_back(count);
    }
    std::vector<int32_t> shownCounts() {
        std::lock_guard lock(mutex);
        return counts;
    }

    std::atomic<bool> key{true};
    std::mutex mutex;
    std::vector<int32_t> counts;
};

class CachesOverStore : public chatstoretest::ChatStoreTest {
protected:
    void SetUp() override {
        ChatStoreTest::SetUp();
        ChatEngine::start();
        ChatEngine::install(std::shared_ptr<ChatStoreLink>(store.get(), [](ChatStoreLink*) {}),
                            std::make_shared<ChatManagersLink>());
        ChatEngine::installShell(shell);
        ChatEngine::setCallIdSource([] { return std::string("8001"); });
        ChatEngine::setPreciseClock([this] { return preciseNow.load(); });
        DroppableManager::dropAll();
        drainStageQueue();
        testsupport::pumpFor(0.02);  // the drop's own announcements
    }
    void TearDown() override {
        DroppableManager::dropAll();
        drainStageQueue();
        waitForQueue();
        ChatEngine::install(nullptr, nullptr);
        ChatEngine::installShell(nullptr);
        ChatEngine::setCallIdSource(nullptr);
        ChatEngine::setPreciseClock(nullptr);
        ChatStoreTest::TearDown();
    }
    std::string sql(const std::string& query) {
        drainStageQueue();
        waitForQueue();
        return testsupport::runCommand("sqlite3 '" + databaseFile().string() + "' '" + query + "'").output;
    }

    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();
    std::atomic<double> preciseNow{chatstoretest::kNow};
};

}  // namespace chattest
