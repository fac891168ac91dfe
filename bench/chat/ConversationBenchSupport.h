#pragma once
// What a benchmark of the conversation screen stands on: a local store
// signed in as alice, a chat store installed in the chat engine for the
// benchmark's life, and the screen's links to both; a settle that drains
// the stage queue and then the main queue; carol, the author of loaded
// texts, and the loading of a page of her texts; a percentile.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/store/ChatHistoryController.h"
#include "chat/store/Storage.h"
#include "chat/ui/conversation/ConversationLinks.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/ui/messagelist/MessageTableItem.h"
#include "platform/core/MainQueue.h"
#include "platform/core/UserDefaults.h"
#include "store/DirectoryUserRecord.h"
#include "store/SecretStore.h"
#include "store/lumMessage.h"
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

inline double percentileOf(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// A directory user known by its number alone.
class Person : public lumoro::DirectoryUserRecord {
public:
    explicit Person(std::string id) : id_(std::move(id)) {}
    std::string lumUserId() const override { return id_; }

private:
    std::string id_;
};

class Carol : public lumoro::DirectoryUserRecord {
public:
    std::string lumUserId() const override { return "carol"; }
};

// `count` texts of carol's, a minute apart, inserted as one loaded page.
inline void loadCarolsTexts(lumoro::MessagesViewController& screen, int count, const std::function<std::string(int)>& text) {
    lumoro::HistoryItems page;
    for (int i = count; i >= 1; --i) {
        lumoro::lumMessage message = lumoro::lumMessage::initTextMessageWithContent(text(i));
        message.mCreateTime = 1700000000000 + int64_t(i) * 60000;
        message.mFromUserId = "carol";
        auto item = lumoro::MessageTableItem::messageItemFromObject1(message);
        item->setLumUser(std::make_shared<Carol>());
        page.push_back(item);
    }
    screen.messagesLoadedTryToInsert(page, int64_t(screen.messagesCount()), true);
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
        lumoro::ConversationLinks made = lumoro::ConversationLinks::unlinked();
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
