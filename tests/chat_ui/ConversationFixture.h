#pragma once
// The conversation screen over a real local store (one-to-one rows as the
// telephony service stores them) and a real chat store, 700 by 600, with
// the history loader on the chat engine's stage queue.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ChatStoreFixture.h"
#include "HistoryLoaderFixture.h"
#include "StoreFixture.h"
#include "chat/engine/ASQueue.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/store/ChatHistoryController.h"
#include "foundation/BundleStringTable.h"
#include "chat/ui/conversation/ConnectionStateSource.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "platform/core/MainQueue.h"
#include "testsupport/TestEnvironment.h"

namespace chatuitest {

using namespace lumoro;

inline constexpr const char* kLocal = "11111111-aaaa-bbbb-cccc-000000000001";
inline constexpr const char* kRemote = "22222222-aaaa-bbbb-cccc-000000000002";
inline constexpr int64_t kBaseTime = 1700000000000;  // milliseconds

// The wire form of a text (its content in Base64), as stored and as received.
inline std::string textFrom(const std::string& from, const std::string& text, int64_t time) {
    lumMessage message = lumMessage::initTextMessageWithContent(text);
    message.mFromUserId = from;
    message.mCreateTime = time;
    return message.encodeToString().value_or("");
}

class ConversationTest : public chatstoretest::ChatStoreTest {
protected:
    void SetUp() override {
        ChatStoreTest::SetUp();
        BundleStringTable::installFromBundle();
        ChatEngine::start();
        ChatEngine::install(std::shared_ptr<ChatStoreLink>(store.get(), [](ChatStoreLink*) {}),
                            std::make_shared<ChatManagersLink>());
        ChatHistoryController::dropAll();
        folders.home = home.path();
        std::filesystem::create_directories(folders.data());
        std::filesystem::create_directories(folders.config());
        local = std::make_unique<sqlBase>(folders.data(),
                                          SecretStore::openFile(folders.secretsFile(), folders.keyFile()));
        local->setUserid(1);
        local->setMCallId("alice");
        ConversationLinks links = ConversationLinks::unlinked();
        links.store = local.get();
        links.chatStorage = store.get();
        links.directory = std::make_shared<chatstoretest::TestDirectory>();
        links.ownId = [] { return std::optional<std::string>("alice"); };
        links.calls = callScreens();
        links.connection = connection();
        screen = OVViewController::make<MessagesViewController>(plat::Rect{{0, 0}, {700, 600}}, links);
        screen->view();
    }
    void TearDown() override {
        screen->drop();
        screen.reset();
        settle();
        ChatHistoryController::dropAll();
        settle();
        ChatEngine::install(nullptr, nullptr);
        local.reset();
        ChatStoreTest::TearDown();
    }

    // The call screens the screen's call items go to (none by default).
    virtual std::shared_ptr<ConversationCalls> callScreens() { return nullptr; }
    // What the phone's connection does, for the banner (none by default).
    virtual std::shared_ptr<ConnectionStateSource> connection() { return nullptr; }

    // The stage queue and then the main queue have run dry, twice.
    static void settle() {
        for (int round = 0; round < 3; ++round) {
            ASQueue::dispatchOnStageQueue([] {}, true);
            bool posted = false;
            plat::dispatchMain([&] { posted = true; });
            ASSERT_TRUE(testsupport::pumpUntil([&] { return posted; }, 20));
        }
    }

    // A text from bob, stored as the telephony service stores a received one.
    int32_t storeFromBob(int index, int64_t time) {
        return local->insertMessagesTab(0, kLocal, kRemote, 0, 0, 3, time, "bob", "alice",
                                        textFrom("bob", "message " + std::to_string(index), time), std::nullopt, 200, "");
    }

    void storeFromBob(int count) {
        for (int i = 1; i <= count; ++i) storeFromBob(i, kBaseTime + int64_t(i) * 60000);
    }
    // The one-to-one service conversation with bob.
    std::shared_ptr<TL_conversation> bobsConversation() {
        auto dialog = TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0);
        dialog->wType = 1;
        dialog->mLocalUUID = kLocal;
        dialog->mRemoteUUID = kRemote;
        attachLumUser(dialog, std::make_shared<chatstoretest::Person>("bob"));
        return dialog;
    }
    // The texts of the list's message items, bottom (newest) first.
    std::vector<std::string> texts() const;

    testsupport::TempDir home;
    storetest::StoreFolders folders;
    std::unique_ptr<sqlBase> local;
    std::shared_ptr<MessagesViewController> screen;
};

}  // namespace chatuitest
