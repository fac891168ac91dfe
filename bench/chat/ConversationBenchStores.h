#pragma once
// What a benchmark of the conversation screen stands on: a local store
// signed in as alice, a chat store installed in the chat engine for the
// benchmark's life, and the screen's links to both; and a settle that
// drains the stage queue and then the main queue.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/store/ChatHistoryController.h"
#include "chat/store/Storage.h"
#include "chat/ui/conversation/ConversationLinks.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "testsupport/TestEnvironment.h"

namespace benchchat {

inline void settleConversationBench() {
    for (int round = 0; round < 2; ++round) {
        lumoro::ASQueue::dispatchOnStageQueue([] {}, true);
        bool posted = false;
        plat::dispatchMain([&] { posted = true; });
        testsupport::pumpUntil([&] { return posted; }, 20);
    }
}

struct ConversationBenchStores {
    explicit ConversationBenchStores(const std::filesystem::path& folder)
        : defaults(folder / "defaults.json"), local(localFolder(folder), lumoro::SecretStore::openFile(folder / "s.dat", folder / "s.key")) {
        local.setUserid(1);
        local.setMCallId("alice");
        lumoro::StorageSettings settings;
        settings.databaseFolder = folder / "database";
        settings.accountId = [] { return std::string("1001"); };
        settings.defaults = &defaults;
        chat = std::make_unique<lumoro::Storage>(settings);
        lumoro::ChatEngine::install(std::shared_ptr<lumoro::ChatStoreLink>(chat.get(), [](lumoro::ChatStoreLink*) {}),
                                    std::make_shared<lumoro::ChatManagersLink>());
    }
    ~ConversationBenchStores() {
        lumoro::ChatHistoryController::dropAll();
        settleConversationBench();
        lumoro::ChatEngine::install(nullptr, nullptr);
    }
    lumoro::ConversationLinks links() {
        lumoro::ConversationLinks made;
        made.store = &local;
        made.chatStorage = chat.get();
        made.ownId = [] { return std::optional<std::string>("alice"); };
        return made;
    }
    static std::filesystem::path localFolder(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder / "local");
        return folder / "local";
    }

    plat::UserDefaults defaults;
    lumoro::sqlBase local;
    std::unique_ptr<lumoro::Storage> chat;
};

}  // namespace benchchat
