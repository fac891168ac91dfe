// The conversations tab's stand-in list over the local store's one-to-one
// summaries, and the conversation screen behind the shell's
// ConversationScreen opening what a row names.

#include <gtest/gtest.h>

#include "app/EngineShellChat.h"
#include "app/MessagesConversationScreen.h"
#include "chat/ui/dialogs/DialogsHistoryController.h"
#include "directory/model/PlainDirectoryHolder.h"
#include "service/lumRestfulAPI.h"
#include "chat/engine/ChatEngine.h"
#include "chat/store/ChatHistoryController.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "foundation/BundleStringTable.h"
#include "foundation/DataEncoding.h"
#include "platform/core/Value.h"
#include "store/SecretStore.h"
#include "store/lumMessage.h"
#include "store/sqlBase.h"
#include "testsupport/TestEnvironment.h"

namespace apptest {
namespace {

// All texts of this suite share this pair, which is why three stored messages make up one
// conversation and one row.
constexpr const char* kLocal = "11111111-aaaa-bbbb-cccc-000000000001";
constexpr const char* kRemote = "22222222-aaaa-bbbb-cccc-000000000002";
// Milliseconds since the epoch; the messages are spaced one second apart from here.
constexpr int64_t kTime = 1765000000000;

// Each test gets a new directory and an empty store, so the tests can count on exact rows and on
// ids starting at 1.
class ConversationPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        lumoro::BundleStringTable::installFromBundle();
        lumoro::ChatEngine::start();
        store = std::make_unique<lumoro::sqlBase>(dir.path(), lumoro::SecretStore::openFile(dir / "s.dat", dir / "s.key"));
        store->setUserid(1);
        // The same number is the receiver in storeFromBob, which makes those messages incoming
        // ones for this account.
        store->setMCallId("7881000001");
    }
    // Runs before the fixture's members are destroyed, so the history controllers are dropped
    // while the store still exists.
    void TearDown() override { lumoro::ChatHistoryController::dropAll(); }

    // Stores one incoming text from bob. The message body and the row carry the same time: n = 2
    // gives 1765000002000 in both.
    void storeFromBob(int n) {
        lumoro::lumMessage text = lumoro::lumMessage::initTextMessageWithContent("bob says " + std::to_string(n));
        text.mFromUserId = "7881000002";
        text.mCreateTime = kTime + n * 1000;
        store->insertMessagesTab(0, kLocal, kRemote, 0, 0, 3, kTime + n * 1000, "7881000002", "7881000001",
                                 text.encodeToString().value(), std::nullopt, 1, "");
    }

    testsupport::TempDir dir;
    // Declared after dir, so it is destroyed first and is gone before the directory object holding
    // its files.
    std::unique_ptr<lumoro::sqlBase> store;
};

TEST_F(ConversationPaneTest, ARowOpensItsConversationWithTheNumbersUserAndItsHistory) {
    for (int n = 1; n <= 3; ++n) storeFromBob(n);
    // The conversations tab's source, with the directory of the session.
    lumoro::lumRestfulAPI api;
    lumoro::PlainDirectoryHolder directory(api, {}, nullptr);
    lumoro::DialogsHistoryController source;
    // The source is handed plain pointers; the store and the directory are both created before it
    // and so outlive it.
    source.setStore(store.get());
    source.setDirectory(&directory);
    const auto dialogs = source.buildDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    const std::shared_ptr<lumoro::TL_conversation> opened = dialogs[0];
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->wType, 1);
    EXPECT_EQ(opened->mLocalUUID, kLocal);
    EXPECT_EQ(opened->mRemoteUUID, kRemote);
    auto user = lumoro::lumUserOf(*opened);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->lumUserId(), "7881000002");

    // Only the store is linked, so the screen has to open the conversation and load its history
    // from that alone.
    lumoro::ConversationLinks links = lumoro::ConversationLinks::unlinked();
    links.store = store.get();
    auto screen = lumoro::OVViewController::make<lumoro::MessagesConversationScreen>(plat::Rect(0, 0, 700, 600), links);
    screen->setCurrentConversation1(opened, 0, lumoro::kBaseHistoryFilter);
    EXPECT_EQ(screen->dialog(), opened);
    // The test loads no colleagues into the directory, so the number itself is expected as the
    // name.
    EXPECT_EQ(screen->nameOf(*opened), "7881000002");
    // The history arrives while events are pumped, hence the wait. Three stored texts give a count
    // of four: the screen's list holds one entry more than the store has messages.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return screen->screen()->messagesCount() == 4u; }, 15));
    EXPECT_EQ(screen->view(), screen->screen()->view());
    screen->drop();
    EXPECT_EQ(screen->dialog(), nullptr);
    EXPECT_FALSE(screen->sendFile("/etc/hostname", true)) << "no conversation takes the file";
}

// A desktop notice's reply goes, as written, to the one who sent the notice,
// known only by number; with no telephony service it is kept as failed,
// never shown as sent.
TEST_F(ConversationPaneTest, ANoticeReplyGoesAsWrittenToItsSenderAndStaysFailedWhenItCannotGo) {
    lumoro::EngineShellChat chat;
    // The null first argument is the absent telephony service, which makes sendText below return
    // false.
    chat.setTextRoad(nullptr, store.get());
    const auto bob = chat.userWithPhone("7881000002");
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->phone, "7881000002");
    EXPECT_FALSE(chat.userWithPhone(""));
    // The chat model gains the colleague: one user, whose page can open.
    EXPECT_NE(bob->id, 0);
    // Asking again for the same number must find the user already made, not add a second one.
    EXPECT_EQ(chat.userWithPhone("7881000002")->id, bob->id);
    EXPECT_EQ(chat.userWithId(bob->id).value_or(lumoro::ChatUserRef{}).phone, "7881000002");

    // The outer spaces, the double spaces and the dashes would show any trimming or rewriting of
    // the text.
    EXPECT_FALSE(chat.sendText(*bob, "  as  -- written  "));
    ASSERT_EQ(store->getMessageCount(), 1);
    const auto row = store->getMessageByID(1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->msgState, 4);
    // No conversation with bob was stored beforehand, and the row is keyed by the two numbers
    // instead of a pair like kLocal and kRemote.
    EXPECT_EQ(row->localUuid, "7881000001");
    EXPECT_EQ(row->remoteUuid, "7881000002");
    // The row keeps the message as JSON with its text in base64, so it is decoded before it is
    // compared with what was typed.
    const auto wire = plat::readJson(row->content);
    ASSERT_TRUE(wire && wire->is_object());
    const std::string content = wire->at("message").value("msg_content", "");
    EXPECT_EQ(lumoro::textFromBase64String(content).value_or(""), "  as  -- written  ");
}

}  // namespace
}  // namespace apptest
