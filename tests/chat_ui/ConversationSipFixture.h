/*
 * Stands up a live conversation screen for alice on top of the SIP services that the base fixture
 * provides, and takes it down again after each test. SetUp builds in dependency order: engine,
 * chat store, the links that join both to the telephony objects, then the screen. A test opens
 * bobsConversation() on the screen, calls settle() so that queued work lands, and reads rows back
 * with textAt(). The links and the engine only borrow the stores, so TearDown has to let go of the
 * screen and the engine before it frees chatStore.
 */
#pragma once
// The conversation screen beside the telephony service's fixture: kamailio,
// the far end (bob, a stack user agent) and the test service as the REST
// and instant-messaging services; a real local store and chat store.

#include <gtest/gtest.h>

#include "ChatStoreFixture.h"
#include "HistoryLoaderFixture.h"
#include "TelephonyFixture.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/store/ChatHistoryController.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/ui/messagelist/MessageTableItemText.h"
#include "foundation/BundleStringTable.h"

namespace chatuitest {

using namespace lumoro;

class ConversationSipTest : public teltest::TelephonySipTest {
protected:
    void SetUp() override {
        TelephonySipTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the code below would go on to use services that may not exist.
        if (HasFatalFailure()) return;
        BundleStringTable::installFromBundle();
        ChatEngine::start();
        chatStore = std::make_unique<Storage>(chatstoretest::settingsUnder(
            chatDir.path(), chatDefaults, [] { return std::string(chatstoretest::kAccount); }, nullptr));
        // The empty deleter makes this a borrowed pointer: chatStore stays the sole owner, and the
        // engine must be given null links before chatStore is reset.
        ChatEngine::install(std::shared_ptr<ChatStoreLink>(chatStore.get(), [](ChatStoreLink*) {}),
                            std::make_shared<ChatManagersLink>());
        ChatHistoryController::dropAll();
        ConversationLinks links = ConversationLinks::unlinked();
        links.store = store.get();
        links.chatStorage = chatStore.get();
        links.directory = std::make_shared<chatstoretest::TestDirectory>();
        links.ownId = [] { return std::optional<std::string>("alice"); };
        links.telephony = center.get();
        links.api = &api;
        // Runs before the screen is made, so an override can replace any link set above.
        adjustLinks(links);
        screen = OVViewController::make<MessagesViewController>(plat::Rect{{0, 0}, {700, 600}}, links);
        screen->view();
    }
    void TearDown() override {
        // SetUp may have returned early, so screen and chatStore can both still be null here.
        if (screen) {
            screen->drop();
            screen.reset();
            settle();
            ChatHistoryController::dropAll();
            settle();
            ChatEngine::install(nullptr, nullptr);
        }
        if (chatStore && chatStore->queue()) chatStore->queue()->inDatabaseWithDealocing([](SqlConnection&) {});
        chatStore.reset();
        TelephonySipTest::TearDown();
    }
    // Each round passes through the stage queue and then the main queue; three rounds let work
    // that hops between the two finish. A timeout fails the test but returns only from this
    // helper, not from its caller.
    static void settle() {
        for (int round = 0; round < 3; ++round) {
            ASQueue::dispatchOnStageQueue([] {}, true);
            bool posted = false;
            plat::dispatchMain([&] { posted = true; });
            ASSERT_TRUE(testsupport::pumpUntil([&] { return posted; }, 20));
        }
    }
    static std::shared_ptr<TL_conversation> bobsConversation() {
        auto dialog = TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0);
        dialog->wType = 1;
        attachLumUser(dialog, std::make_shared<chatstoretest::Person>("bob"));
        return dialog;
    }
    // A row past the end gives an empty string, and a row that is not a text gives a marker, so a
    // failed comparison tells the two apart.
    std::string textAt(size_t row) const {
        auto list = screen->messageList();
        if (row >= list.size()) return {};
        auto text = std::dynamic_pointer_cast<MessageTableItemText>(list[row]);
        return text ? text->text() : std::string("(not a text)");
    }

    // A test's own changes to the screen's neighbours.
    virtual void adjustLinks(ConversationLinks&) {}

    testsupport::TempDir chatDir;
    plat::UserDefaults chatDefaults{chatDir / "user-defaults.json"};
    std::unique_ptr<Storage> chatStore;
    std::shared_ptr<MessagesViewController> screen;
};

}  // namespace chatuitest
