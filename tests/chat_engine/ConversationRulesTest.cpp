// Mute state and its changes, may-send rules and blocked texts of a conversation, its
// notify settings event, and its storing once it has a top message.
#include <gtest/gtest.h>

#include "ChatFakes.h"
#include "chat/engine/BlockedUsersManager.h"
#include "chat/engine/ConversationRules.h"
#include "platform/core/MainQueue.h"
#include "testsupport/TestEnvironment.h"

namespace chattest {
namespace {

using ConversationTest = ChatEngineTest;

// The sound, previews and mask are given values that can be recognised later, so that a mute
// change which lost them would be noticed.
std::shared_ptr<TL_conversation> dialogWith(std::shared_ptr<SVPeer> peer, int32_t muteUntil = 0) {
    auto settings = TL_peerNotifySettings::create(muteUntil, "bell", true, 1);
    return TL_conversation::create(std::move(peer), 0, 0, 0, settings, 0, 0, 0);
}

TEST_F(ConversationTest, MuteRule) {
    struct Case {
        const char* name;
        std::shared_ptr<SVPeer> peer;
        int32_t muteUntil;
        bool muted;
    };
    // The end must lie strictly after the present: kNow is no longer muted, kNow + 1 still is. A
    // secret chat does not count as muted even with an end in the future.
    const Case cases[] = {
        {"until now", TL_peerUser::create(5), kNow, false},
        {"until a second later", TL_peerUser::create(5), kNow + 1, true},
        {"group until later", TL_peerChat::create(3), kNow + 100, true},
        {"secret chat", TL_peerSecret::create(3), kNow + 100, false},
        {"never muted", TL_peerUser::create(5), 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(isMute(*dialogWith(c.peer, c.muteUntil)), c.muted) << c.name;
    // Missing settings and the empty settings class both mean "not muted".
    auto noSettings = TL_conversation::create(TL_peerUser::create(5), 0, 0, 0, nullptr, 0, 0, 0);
    EXPECT_FALSE(isMute(*noSettings));
    auto empty =
        TL_conversation::create(TL_peerUser::create(5), 0, 0, 0, TL_peerNotifySettingsEmpty::create(), 0, 0, 0);
    EXPECT_FALSE(isMute(*empty));
}

// Each change keeps the other settings, reaches the store and the bus,
// and answers once on the main thread with the state after it.
TEST_F(ConversationTest, MuteAndUnmuteKeepTheNewEndAndAnswerOnce) {
    using Change = void (*)(const std::shared_ptr<TL_conversation>&, MuteCompletion);
    struct Case {
        const char* name;
        int32_t muteUntil;
        Change change;
        int32_t until;
        bool muted;
    };
    // Muting counts from the present and unmuting writes 0. The last case shows that the toggle
    // goes by whether an end is stored and not by isMute: kNow - 10 has passed and the dialog is
    // not muted, yet the toggle clears it to 0 instead of muting.
    const Case cases[] = {
        {"mute", 0, mute, kNow + kMuteSeconds, true},
        {"unmute", kNow + 100, unmute, 0, false},
        {"toggle an unmuted one", 0, muteOrUnmute, kNow + kMuteSeconds, true},
        {"toggle a muted one", kNow + 100, muteOrUnmute, 0, false},
        {"toggle one whose end has passed", kNow - 10, muteOrUnmute, 0, false},
    };
    for (const auto& c : cases) {
        EventRecorder updates(PUSHNOTIFICATION_UPDATE);
        // The store is shared by the cases. It is cleared so that each case sees its own write
        // alone, and the recorder is made anew for the same reason.
        store->dialogs.clear();
        auto dialog = dialogWith(TL_peerUser::create(5), c.muteUntil);
        std::vector<bool> answers;
        bool onMain = true;
        // Collects every answer, so a second call would show up as an extra element, and onMain
        // stays false once any answer came on another thread.
        c.change(dialog, [&](bool muted) {
            answers.push_back(muted);
            onMain = onMain && plat::isMainThread();
        });
        // Waits for both the answer and the event, so the test does not depend on which of them
        // comes first.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !answers.empty() && updates.count() == 1; })) << c.name;
        EXPECT_EQ(answers, std::vector<bool>{c.muted}) << c.name;
        EXPECT_TRUE(onMain) << c.name;
        EXPECT_EQ(dialog->notify_settings->mute_until, c.until) << c.name;
        EXPECT_EQ(dialog->notify_settings->sound, "bell") << c.name;
        EXPECT_TRUE(dialog->notify_settings->show_previews) << c.name;
        EXPECT_EQ(dialog->notify_settings->events_mask, 1) << c.name;
        EXPECT_EQ(isMute(*dialog), c.muted) << c.name;
        // The lock is needed because the change may be stored from another thread. One entry with
        // the same pointer means that the dialog was written exactly once.
        std::lock_guard lock(store->mutex);
        EXPECT_EQ(store->dialogs, std::vector<std::shared_ptr<TL_conversation>>{dialog}) << c.name;
    }
    // Nothing to change: the answer still comes, unmuted.
    std::vector<bool> answers;
    // Even without a dialog the completion runs, so a caller waiting for it is not left hanging.
    muteOrUnmute(nullptr, [&](bool muted) { answers.push_back(muted); });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(ConversationTest, NewSettingsPostThePeerAndItsMuteState) {
    EventRecorder updates(PUSHNOTIFICATION_UPDATE);
    auto dialog = dialogWith(TL_peerChat::create(17));
    // The event is expected right after the call, with no pumping in between, so it is posted
    // synchronously here.
    updateNotifySettings(dialog, TL_peerNotifySettings::create(kNow + 60, "", true, 0));
    ASSERT_EQ(updates.count(), 1u);
    auto info = updates.events()[0].userInfo;
    // The event carries the signed id: group 17 appears as -17.
    EXPECT_EQ(*info->get<plat::Value>(KEY_PEER_ID), -17);
    EXPECT_EQ(*info->get<plat::Value>(KEY_IS_MUTE), true);
    EXPECT_EQ(dialog->notify_settings->mute_until, kNow + 60);
}

TEST_F(ConversationTest, MaySendAndBlockedTextByKind) {
    model->chats[1] = TL_chat::create(1, "ok", nullptr, 3, 0, false, 1);
    model->chats[2] = TL_chatForbidden::create(2, "gone", 0);
    auto leftChat = TL_chat::create(3, "left", nullptr, 3, 0, true, 1);
    model->chats[3] = leftChat;
    // Both conditions hold for this chat, which shows the order of the rules: the text for a
    // forbidden chat comes before the one for a chat that was left.
    auto forbiddenLeft = TL_chatForbidden::create(4, "both", 0);
    forbiddenLeft->left = true;
    model->chats[4] = forbiddenLeft;
    model->chats[5] = TL_chatEmpty::create(5);
    for (int id : {20, 21, 22}) model->secretChats[id] = TL_encryptedChat::create(id, 1, 0, 8001, 42, {}, 0);
    // The states used in the table below: 1 is established, 0 waiting, 2 cancelled. Chat 24 gets
    // none.
    model->keyStates[20] = 1;
    model->keyStates[21] = 0;
    model->keyStates[22] = 2;
    model->keyStates[23] = 1;  // a key state without its secret chat
    model->addUser(42, "Ann", "Lee");
    BlockedUsersManager::sharedManager().updateBlocked(777, true);
    // The block is recorded by way of the stage queue, so it must be through before the rules are
    // asked.
    drainStageQueue();

    struct Case {
        const char* name;
        std::shared_ptr<SVPeer> peer;
        bool canSend;
        std::string text;
    };
    // The two answers are separate. A blocked user may be sent to and still has a text, while an
    // empty chat or an incomplete secret chat refuses without one. A group unknown to the cache is
    // not refused. A secret chat needs both its object and state 1.
    const Case cases[] = {
        {"user", TL_peerUser::create(5), true, ""},
        {"blocked user", TL_peerUser::create(777), true, "User.Blocked"},
        {"broadcast list", TL_peerBroadcast::create(9), true, ""},
        {"normal chat", TL_peerChat::create(1), true, ""},
        {"chat unknown to the cache", TL_peerChat::create(99), true, ""},
        {"forbidden chat", TL_peerChat::create(2), false, "Conversation.Action.YouKickedGroup"},
        {"left chat", TL_peerChat::create(3), false, "Conversation.Action.YouLeftGroup"},
        {"forbidden and left", TL_peerChat::create(4), false, "Conversation.Action.YouKickedGroup"},
        {"empty chat", TL_peerChat::create(5), false, ""},
        {"secret established", TL_peerSecret::create(20), true, ""},
        {"secret waiting", TL_peerSecret::create(21), false, "MessageAction.Secret.WaitingToGetOnline"},
        {"secret cancelled", TL_peerSecret::create(22), false, "MessageAction.Secret.CancelledSecretChat"},
        {"secret without its chat", TL_peerSecret::create(23), false, ""},
        {"secret without key state", TL_peerSecret::create(24), false, ""},
    };
    for (const auto& c : cases) {
        auto dialog = dialogWith(c.peer);
        EXPECT_EQ(canSendMessage(*dialog), c.canSend) << c.name;
        EXPECT_EQ(blockedText(*dialog), c.text) << c.name;
    }
    // The list of blocked users is shared, so the entry is taken out again.
    BlockedUsersManager::sharedManager().updateBlocked(777, false);
}

TEST_F(ConversationTest, WaitingTextNamesTheOtherParty) {
    // With this table the text has a place for a name. In the test before, no table was installed
    // and the bare key came back.
    auto table =
        std::make_shared<MapTable>(MapTable::Texts{{"MessageAction.Secret.WaitingToGetOnline", "Waiting for %@"}});
    LocalizedStringTable::install(table);
    model->secretChats[21] = TL_encryptedChat::create(21, 1, 0, 8001, 42, {}, 0);
    model->keyStates[21] = 0;
    model->addUser(42, "Ann", "Lee");
    EXPECT_EQ(blockedText(*dialogWith(TL_peerSecret::create(21))), "Waiting for Ann");
    // Adding the same id again replaces the user. Without a first name the text uses the last
    // name, marked with a tilde.
    model->addUser(42, "", "Lee");
    EXPECT_EQ(blockedText(*dialogWith(TL_peerSecret::create(21))), "Waiting for ~Lee");
    LocalizedStringTable::install(nullptr);
}

TEST_F(ConversationTest, SavedOnceItHasATopMessage) {
    // With top_message at 0, save does nothing at all: the fake flag stays and the store remains
    // empty.
    auto dialog = TL_conversation::create(TL_peerBroadcast::create(9), 0, 0, 1000, nullptr, 0, 0, 0);
    dialog->fake = true;
    save(dialog);
    EXPECT_TRUE(dialog->fake);
    EXPECT_TRUE(store->dialogs.empty());
    EXPECT_FALSE(isAddToList(*dialog));
    dialog->top_message = 17;
    // Now the flag is cleared and the dialog is stored, as the same object.
    save(dialog);
    EXPECT_FALSE(dialog->fake);
    ASSERT_EQ(store->dialogs.size(), 1u);
    EXPECT_EQ(store->dialogs[0], dialog);
    EXPECT_TRUE(isAddToList(*dialog));
    // A secret chat belongs in the list even before its first message, unlike the broadcast dialog
    // above.
    EXPECT_TRUE(isAddToList(*TL_conversation::create(TL_peerSecret::create(3), 0, 0, 0, nullptr, 0, 0, 0)));
}

TEST_F(ConversationTest, TheBroadcastListOfTheDialog) {
    auto list = TL_broadcast::create(9, {5, 7}, "", 0);
    model->broadcastLists[9] = list;
    // The list is looked up by the id in the peer, and an id the model does not hold gives null.
    EXPECT_EQ(broadcast(*dialogWith(TL_peerBroadcast::create(9))), list);
    EXPECT_EQ(broadcast(*dialogWith(TL_peerBroadcast::create(10))), nullptr);
}

}  // namespace
}  // namespace chattest
