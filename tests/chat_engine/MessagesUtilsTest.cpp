// Message texts, self-destruct labels, dialog-row lines, avatars, user
// colours and in-app links.
#include <gtest/gtest.h>

#include <thread>

#include "ChatFakes.h"
#include "chat/engine/MessagesUtils.h"
#include "chat/engine/ChatInAppLinks.h"
#include "chat/engine/ChatEngine.h"

namespace chattest {
namespace {

using TextsTest = ChatEngineTest;

TEST(SelfDestructLabels, ShortAndLong) {
    struct Case {
        int32_t seconds;
        std::string shortLabel;
        std::string longLabel;
    };
    // No string table is installed yet, so keys come back as the text. A time between two steps
    // takes the next larger one: 3 gives 5s, 61 gives 1h, and -5 lands on the smallest, 2s. 604800
    // is exactly a week, the last step; one second more is shown as a plain number. 0 and -1 share
    // the short label Off, but only 0 has the long text for a disabled timer.
    const Case cases[] = {
        {0, "Secret.SelfDestruct.Off", "SelfDestruction.DisableTimer"},
        {-1, "Secret.SelfDestruct.Off", "SelfDestruction.SetTimer"},
        {-5, "Secret.SelfDestruct.2s", "SelfDestruction.SetTimer"},
        {2, "Secret.SelfDestruct.2s", "SelfDestruction.SetTimer"},
        {3, "Secret.SelfDestruct.5s", "SelfDestruction.SetTimer"},
        {61, "Secret.SelfDestruct.1h", "SelfDestruction.SetTimer"},
        {604800, "Secret.SelfDestruct.1w", "SelfDestruction.SetTimer"},
        {604801, "604801 s", "SelfDestruction.SetRandomTimer"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MessagesUtils::shortTTL(c.seconds), c.shortLabel) << c.seconds;
        EXPECT_EQ(MessagesUtils::selfDestructTimer(c.seconds), c.longLabel) << c.seconds;
    }
    // The keys above have no placeholders, so they could not show what is filled in. These texts
    // do: -5 takes the 2 second wording, 700000 its plain number.
    LocalizedStringTable::install(
        std::make_shared<MapTable>(MapTable::Texts{{"SelfDestruction.SetTimer", "Timer set to %@"},
                                                   {"Notification.MessageLifetime2s", "2 seconds"},
                                                   {"SelfDestruction.SetRandomTimer", "Timer set to %d s"},
                                                   {"Secret.SelfDestruct.1w", "1 week"}}));
    EXPECT_EQ(MessagesUtils::selfDestructTimer(-5), "Timer set to 2 seconds");
    EXPECT_EQ(MessagesUtils::selfDestructTimer(700000), "Timer set to 700000 s");
    EXPECT_EQ(MessagesUtils::shortTTL(604801), "604801 s") << "not localised";
    LocalizedStringTable::install(nullptr);
}

TEST_F(TextsTest, UserColoursFollowTheDigestOfIdAndCallId) {
    // Expected indexes worked out with an MD5 of the test's own (Python's hashlib).
    struct Case {
        int32_t userId;
        std::string callId;
        int32_t index;
    };
    const Case cases[] = {
        {5, "8001", 1},  // MD5("58001")[5] = 0xf1
        {12, "8001", 0},
        {33, "8001", 6},
        {-9, "8001", 7},                // byte 9: the remainder's sign is dropped
        {1234567890, "8001234567", 1},  // "123456789080012", cut to 15
        {-1, "8001", -1},
    };
    for (const auto& c : cases) {
        // The index is cached per user id, so each case needs an id of its own; a repeated one
        // would ignore the new callId. For 5 the digest is of "5" followed by "8001", and the id
        // also picks which of the 16 bytes is used.
        callId = c.callId;
        EXPECT_EQ(MessagesUtils::colorIndexForUserId(c.userId), c.index) << c.userId;
    }
    EXPECT_EQ(MessagesUtils::colorForUserId(5), plat::Color::rgb255(232, 143, 78));
    EXPECT_EQ(MessagesUtils::colorForUserId(33), plat::Color::rgb255(231, 101, 104)) << "index 6 wraps to entry 0";
    // -1 keeps its index of -1 and has a colour of its own; it is not wrapped into the list like
    // index 6.
    EXPECT_EQ(MessagesUtils::colorForUserId(-1), plat::Color::rgb255(57, 145, 199));
    // User 12 was worked out above with "8001". Changing callId now must not change the cached
    // answer.
    callId = "other";
    EXPECT_EQ(MessagesUtils::colorIndexForUserId(12), 0) << "kept for the run";
}

TEST_F(TextsTest, TheColourCacheIsSharedByTwoThreads) {
    // Overlapping ranges, so both threads also meet the same new ids.
    std::vector<int32_t> first(2000), second(2000);
    auto fill = [](int32_t from, std::vector<int32_t>& indexes) {
        for (int32_t i = 0; i < 2000; ++i)
            indexes[static_cast<size_t>(i)] = MessagesUtils::colorIndexForUserId(from + i);
    };
    std::thread a(fill, 200000, std::ref(first)), b(fill, 201000, std::ref(second));
    a.join();
    b.join();
    // One thread covers 200000 to 201999, the other 201000 to 202999. Id 201000 + i is therefore
    // first[1000 + i] and second[i], and both threads must have got the same index for it.
    for (size_t i = 0; i < 1000; ++i) EXPECT_EQ(first[1000 + i], second[i]);
}

TEST(Avatars, NumberedOneToEightByTheIdsSize) {
    // The number is the size of the id modulo 8, plus 1: 9 leaves 1 and gives 2, 7 gives 8. The
    // sign does not count.
    EXPECT_EQ(MessagesUtils::dialogPhotoNameForUid(9), "DialogListAvatar2");
    EXPECT_EQ(MessagesUtils::dialogPhotoNameForUid(-9), "DialogListAvatar2");
    EXPECT_EQ(MessagesUtils::messagePhotoNameForUid(7), "ConversationAvatar8");
    // The size of INT32_MIN, 2147483648, does not fit in an int32_t. It is a multiple of 8, so the
    // answer is 1.
    EXPECT_EQ(MessagesUtils::messagePhotoNameForUid(INT32_MIN), "ConversationAvatar1");
}

TEST_F(TextsTest, UserProfileLinksOpenThatUserOnly) {
    EXPECT_EQ(ChatInAppLinks::userProfile(42), "USER_PROFILE:42");
    // The started engine is the kit's link handler.
    ChatEngine::start();
    const auto& links = OVInAppLinks::installed();
    ASSERT_TRUE(std::dynamic_pointer_cast<ChatInAppLinks>(links));
    links->parseUrlAndDo(ChatInAppLinks::userProfile(42));
    // Links that must open nobody: no id, an empty id, another prefix, the prefix not at the
    // start, and ids that are not wholly a number. "USER_PROFILE:4x2" must not open user 4.
    for (const char* ignored : {"USER_PROFILE", "USER_PROFILE:", "PROFILE:42", "http://x/USER_PROFILE:3",
                                "USER_PROFILE:bob", "USER_PROFILE:-", "USER_PROFILE:4x2"}) {
        links->parseUrlAndDo(ignored);
    }
    // One comparison covers both halves: the good link opened 42 once, and none of the ignored
    // ones added a user.
    EXPECT_EQ(model->shownUsers, (std::vector<int32_t>{42}));
}

TEST_F(TextsTest, ServiceLinesNameTheActorAndTheOtherUser) {
    model->addUser(5, "Ann", "Lee");
    model->addUser(6, "Bob", "Ray");
    // Two families of keys: the ServiceMessage texts are whole sentences for the plain form, while
    // the Service texts are mostly just the words between the names, which the attributed form
    // inserts itself as linked runs.
    LocalizedStringTable::install(std::make_shared<MapTable>(
        MapTable::Texts{{"MessageAction.ServiceMessage.JoinedGroup", "%@ joined"},
                        {"MessageAction.ServiceMessage.InvitedGroup", "%@ invited %@"},
                        {"MessageAction.ServiceMessage.ChangedGroupName", "%@ renamed the group to %@"},
                        {"MessageAction.Service.JoinedGroup", "joined"},
                        {"MessageAction.Service.KickedGroup", "removed"},
                        {"MessageAction.Service.ChangedGroupName", "renamed the group to"},
                        {"MessageAction.Service.CreatedChat", "created the group %@"}}));
    // Every message comes from user 5 in chat 3, so only the action makes the difference.
    auto message = [](std::shared_ptr<SVMessageAction> action) {
        return TL_messageService::create(1, 5, TL_peerChat::create(3), false, false, 0, std::move(action));
    };
    // The added user is the sender, which reads as joining. Adding user 6 below reads as an
    // invitation.
    auto joined = message(TL_messageActionChatAddUser::create(5));
    EXPECT_EQ(MessagesUtils::serviceMessage(*joined, joined->action.get()), "Ann Lee joined");
    // The text is compared exactly, including the space that follows the verb when no second name
    // comes after it.
    EXPECT_EQ(MessagesUtils::serviceAttributedMessage(*joined, joined->action.get())->utf8(), "Ann Lee joined ");
    auto invited = message(TL_messageActionChatAddUser::create(6));
    EXPECT_EQ(MessagesUtils::serviceMessage(*invited, invited->action.get()), "Ann Lee invited Bob Ray");
    auto kicked = message(TL_messageActionChatDeleteUser::create(6));
    auto kickedText = MessagesUtils::serviceAttributedMessage(*kicked, kicked->action.get());
    EXPECT_EQ(kickedText->utf8(), "Ann Lee removed Bob Ray");
    // "Ann Lee " and "removed " take 8 characters each, so position 16 is the first letter of Bob
    // Ray.
    EXPECT_EQ(kickedText->styleAt(16).link, "USER_PROFILE:6");
    EXPECT_EQ(kickedText->styleAt(0).link, "USER_PROFILE:5");
    auto renamed = message(TL_messageActionChatEditTitle::create("Team"));
    EXPECT_EQ(MessagesUtils::serviceMessage(*renamed, renamed->action.get()), "Ann Lee renamed the group to Team");
    // The attributed form puts the new title in quotes; the plain form above does not.
    EXPECT_EQ(MessagesUtils::serviceAttributedMessage(*renamed, renamed->action.get())->utf8(),
              "Ann Lee renamed the group to \"Team\"");
    auto created = message(TL_messageActionChatCreate::create("Team", {}));
    EXPECT_EQ(MessagesUtils::serviceAttributedMessage(*created, created->action.get())->utf8(),
              "Ann Lee created the group Team ");
    auto notice = message(TL_messageActionEncryptedChat::create("Secret chat started"));
    EXPECT_EQ(MessagesUtils::serviceMessage(*notice, notice->action.get()), "Secret chat started");
    auto unknown = message(TL_messageActionEmpty::create());
    // An action without a text gives nullopt, which a caller can tell from an empty line.
    EXPECT_EQ(MessagesUtils::serviceMessage(*unknown, unknown->action.get()), std::nullopt);
    LocalizedStringTable::install(nullptr);
}

TEST(MediaCaptions, ByKind) {
    auto captionOf = [](std::shared_ptr<SVMessageMedia> media) {
        return MessagesUtils::mediaMessage(
            *TL_message::create(1, 5, TL_peerUser::create(5), false, false, 0, "", media));
    };
    EXPECT_EQ(captionOf(std::make_shared<TL_messageMediaPhoto>()), "ChatMedia.Photo");
    EXPECT_EQ(captionOf(std::make_shared<TL_messageMediaGeo>()), "ChatMedia.Location");
    EXPECT_EQ(captionOf(std::make_shared<TL_messageMediaDocument>()), "ChatMedia.File");
    // Empty media and no media at all are treated alike.
    EXPECT_EQ(captionOf(TL_messageMediaEmpty::create()), "ChatMedia.Unsupported");
    EXPECT_EQ(captionOf(nullptr), "ChatMedia.Unsupported");
}

TEST_F(TextsTest, DialogRowLines) {
    EXPECT_EQ(MessagesUtils::conversationLastText1(std::string("see you"), nullptr)->utf8(), "see you");
    // With no text the result is still an object holding an empty string, so it can be
    // dereferenced.
    EXPECT_EQ(MessagesUtils::conversationLastText1(std::nullopt, nullptr)->utf8(), "");
    // A shared contact's name and number on the row's one line.
    EXPECT_EQ(MessagesUtils::conversationLastText1(std::string("Bob Builder\n7881000002"), nullptr)->utf8(),
              "Bob Builder 7881000002");

    model->addUser(5, "Ann", "Lee");
    auto group = TL_conversation::create(TL_peerChat::create(3), 1, 0, 1, nullptr, 0, 0, 0);
    // Group dialogs are kept under the negated chat id, here -3 for chat 3.
    model->dialogs[-3] = group;
    auto incoming = TL_message::create(1, 5, TL_peerChat::create(3), false, false, 0, "  two\nlines ",
                                       TL_messageMediaEmpty::create());
    // Another member's message is introduced by the last name. The outer spaces are trimmed and
    // the line break becomes a space, so the row stays on one line.
    EXPECT_EQ(MessagesUtils::conversationLastText(incoming, group)->utf8(), "~Lee: two lines");
    auto outgoing = TL_message::create(2, 8001, TL_peerChat::create(3), true, false, 0, "",
                                       std::make_shared<TL_messageMediaPhoto>());
    // An own message without text falls back to the caption of its media. Both parts are shown as
    // keys because no string table is installed.
    EXPECT_EQ(MessagesUtils::conversationLastText(outgoing, group)->utf8(), "Profile.You: ChatMedia.Photo");

    // With no last message, the line describes the state of the secret chat. The chat and its key
    // state are entered under the peer's id, 4, before the call.
    auto secret = TL_conversation::create(TL_peerSecret::create(4), -1, 0, 1, nullptr, 0, 0, 0);
    model->secretChats[4] = TL_encryptedChat::create(4, 1, 0, 8001, 5, {}, 0);
    model->keyStates[4] = 1;
    EXPECT_EQ(MessagesUtils::conversationLastText(nullptr, secret)->utf8(), "MessageAction.Secret.UserJoined");
}

}  // namespace
}  // namespace chattest
