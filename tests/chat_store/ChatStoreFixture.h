#pragma once
// A chat store over a private database folder, its own user defaults and a
// file secret store, with a fixed clock; helpers that wait for completions
// and look at the file with raw statements.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "chat/engine/ChatEngine.h"
#include "chat/engine/MessageCategory.h"
#include "chat/store/Storage.h"
#include "platform/core/MainQueue.h"
#include "store/SecretStore.h"
#include "testsupport/TestEnvironment.h"

namespace chatstoretest {

using namespace lumoro;

inline constexpr int32_t kNow = 1700000000;
inline constexpr const char* kAccount = "1001";

// The settings a store over `root` uses; the probe builds the same ones.
inline StorageSettings settingsUnder(const std::filesystem::path& root, plat::UserDefaults& defaults,
                                     std::function<std::string()> account, std::atomic<int>* archiveDrops) {
    StorageSettings settings;
    settings.databaseFolder = root / "database";
    settings.accountId = std::move(account);
    settings.defaults = &defaults;
    settings.dropSettingsArchive = [archiveDrops] {
        if (archiveDrops) ++*archiveDrops;
    };
    auto secrets = SecretStore::openFile(root / "secrets.dat", root / "secrets.key");
    settings.secrets = [secrets] { return secrets; };
    return settings;
}

class ChatStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ChatEngine::setClock([this] { return clock.load(); });
        store = openStore();
        waitForQueue();
    }
    void TearDown() override {
        if (store) waitForQueue();
        store.reset();
        ChatEngine::setClock(nullptr);
    }

    std::unique_ptr<Storage> openStore() {
        return std::make_unique<Storage>(settingsUnder(dir.path(), defaults, [this] { return account; }, &archiveDrops));
    }
    std::filesystem::path accountFolder(const std::string& id = kAccount) const { return dir / "database" / id; }
    std::filesystem::path databaseFile() const { return accountFolder() / "t70"; }

    // Every step queued so far has run, and so have the main-queue completions it posted.
    void waitForQueue() {
        if (auto queue = store->queue()) queue->inDatabaseWithDealocing([](SqlConnection&) {});
        testsupport::pumpFor(0.0);
        bool posted = false;
        plat::dispatchMain([&] { posted = true; });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return posted; }));
    }

    // Holds the database queue until the answered function is called, so
    // that what is queued meanwhile runs only after the caller has moved on.
    std::function<void()> holdQueue() {
        auto release = std::make_shared<std::promise<void>>();
        std::shared_future<void> released = release->get_future().share();
        store->queue()->inDatabase([released](SqlConnection&) { released.wait(); });
        return [release] { release->set_value(); };
    }

    // Runs an operation and waits for its completion on the main queue.
    template <typename Result, typename Operation>
    Result await(Operation operation) {
        std::optional<Result> result;
        operation([&](Result value) { result = std::move(value); });
        EXPECT_TRUE(testsupport::pumpUntil([&] { return result.has_value(); }));
        return result.value_or(Result());
    }

    // Raw access to the open file, bypassing the store's readers.
    int64_t count(const std::string& sql, const SqlBinds& binds = {}) {
        int64_t value = -1;
        store->queue()->inDatabaseWithDealocing([&](SqlConnection& db) { value = db.queryInteger(sql, binds); });
        return value;
    }
    void exec(const std::string& sql, const SqlBinds& binds = {}) {
        store->queue()->inDatabaseWithDealocing([&](SqlConnection& db) { ASSERT_TRUE(db.execSql(sql, binds)) << sql; });
    }

    testsupport::TempDir dir;
    plat::UserDefaults defaults{dir / "user-defaults.json"};
    std::atomic<int> archiveDrops{0};
    std::atomic<int32_t> clock{kNow};
    std::string account = kAccount;
    std::unique_ptr<Storage> store;
};

// An incoming text message of the peer (from the user of a user peer, from 5 in a chat).
inline std::shared_ptr<TL_localMessage> textMessage(int32_t id, int32_t date, std::shared_ptr<SVPeer> peer,
                                                    std::string text = "hello", int32_t fakeId = 0) {
    const int32_t from = peer->chat_id ? 5 : peer->user_id;
    return TL_localMessage::create(id, from, std::move(peer), false, true, date, std::move(text),
                                   TL_messageMediaEmpty::create(), fakeId ? fakeId : id, 1000 + id, 2);
}

inline std::shared_ptr<TL_messageMediaPhoto> photoMedia() {
    return TL_messageMediaPhoto::create(TL_photo::create(1, 2, 5, kNow, "", TL_geoPointEmpty::create(), {}));
}

inline std::vector<int32_t> idsOf(const MessageList& messages) {
    std::vector<int32_t> ids;
    for (const auto& message : messages) ids.push_back(message->n_id);
    return ids;
}

}  // namespace chatstoretest
