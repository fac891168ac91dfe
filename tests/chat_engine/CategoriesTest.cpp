// Peer ids, filter masks, chat kinds and titles, member lines, file
// location keys, full chats and secret chats.
#include <gtest/gtest.h>

#include <set>

#include "ChatFakes.h"
#include "chat/engine/ChatCategory.h"
#include "chat/engine/ChatFullCategory.h"
#include "chat/engine/DialogExtensions.h"
#include "chat/engine/EncryptedChatExtensions.h"
#include "chat/engine/FileLocationExtensions.h"
#include "chat/engine/MessageCategory.h"
#include "chat/engine/PeerExtensions.h"
#include "chat/engine/UserCategory.h"
#include "chat/engine/UserStatusCategory.h"
#include "platform/ui/GraphicsContext.h"

namespace chattest {
namespace {

using CategoriesTest = ChatEngineTest;

// The sender is fixed at user 5, which is the id expected wherever a peer id comes from the
// sender.
std::shared_ptr<TL_message> messageTo(std::shared_ptr<SVPeer> to, bool out, std::shared_ptr<SVMessageMedia> media) {
    return TL_message::create(1, 5, std::move(to), out, false, 0, "", std::move(media));
}

TEST(PeerIds, OfMessagesAndPeers) {
    struct Case {
        const char* name;
        std::shared_ptr<SVPeer> to;
        bool out;
        int32_t peerId;
    };
    // Only the group id turns negative. For a user peer the direction decides: an incoming message
    // to 8001 belongs to its sender 5, an outgoing one to its addressee 9.
    const Case cases[] = {
        {"group chat", TL_peerChat::create(17), false, -17},
        {"secret chat", TL_peerSecret::create(17), false, 17},
        {"broadcast list", TL_peerBroadcast::create(17), true, 17},
        {"incoming from user 5", TL_peerUser::create(8001), false, 5},
        {"outgoing to user 9", TL_peerUser::create(9), true, 9},
    };
    for (const auto& c : cases) {
        auto message = messageTo(c.to, c.out, nullptr);
        EXPECT_EQ(peer_id(*message), c.peerId) << c.name;
        // The peer worked out from the message must lead back to the same id.
        EXPECT_EQ(peer_id(*peer(*message)), c.peerId) << c.name;
    }
    // The sign picks the class and is then removed: -17 gives group 17. The typeid check is there
    // because the cast alone would also accept a class derived from TL_peerChat.
    auto chat = std::dynamic_pointer_cast<TL_peerChat>(peerForId(-17));
    ASSERT_TRUE(chat && typeid(*chat) == typeid(TL_peerChat));
    EXPECT_EQ(chat->chat_id, 17);
    // Zero falls on the user side.
    EXPECT_NE(std::dynamic_pointer_cast<TL_peerUser>(peerForId(0)), nullptr);
    auto secret = TL_peerSecret::create(4);
    // A secret peer comes back as the very same object, not as a copy.
    EXPECT_EQ(peerOut(secret), secret);
    EXPECT_EQ(typeid(*peerOut(TL_peerChat::create(4))), typeid(TL_peerChat));
}

TEST(FilterMasks, ByMedia) {
    struct Case {
        const char* name;
        std::shared_ptr<SVMessageMedia> media;
        int32_t mask;
    };
    // Bit 0x2 is set in every mask, and a recognised kind adds one bit of its own: a photo gives
    // 0x2 | 0x8 = 0xA, text 0x2 | 0x80 = 0x82. A location adds none and ends up the same as a
    // message with no media object.
    const Case cases[] = {
        {"text", TL_messageMediaEmpty::create(), 0x82},
        {"photo", std::make_shared<TL_messageMediaPhoto>(), 0xA},
        {"document", std::make_shared<TL_messageMediaDocument>(), 0x42},
        {"video", std::make_shared<TL_messageMediaVideo>(), 0x12},
        {"audio", std::make_shared<TL_messageMediaAudio>(), 0x22},
        {"contact", std::make_shared<TL_messageMediaContact>(), 0x102},
        {"location", std::make_shared<TL_messageMediaGeo>(), 0x2},
        {"no media object", nullptr, 0x2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filterType(*messageTo(TL_peerUser::create(5), true, c.media)), c.mask) << c.name;
}

TEST(DialogKinds, FromThePeer) {
    auto dialogOf = [](std::shared_ptr<SVPeer> peer) {
        return TL_conversation::create(std::move(peer), 0, 0, 0, nullptr, 0, 0, 0);
    };
    EXPECT_EQ(type(*dialogOf(TL_peerUser::create(5))), dialog_type::kUser);
    EXPECT_EQ(type(*dialogOf(TL_peerChat::create(5))), dialog_type::kChat);
    EXPECT_EQ(type(*dialogOf(TL_peerSecret::create(5))), dialog_type::kSecret);
    EXPECT_EQ(type(*dialogOf(TL_peerBroadcast::create(5))), dialog_type::kBroadcast);
    // A dialog without a peer counts as a user dialog, so callers need no null check before asking
    // for the type.
    EXPECT_EQ(type(*dialogOf(nullptr)), dialog_type::kUser);
    EXPECT_NE(std::dynamic_pointer_cast<TL_inputPeerChat>(inputPeer(*dialogOf(TL_peerChat::create(5)))), nullptr);
    // No user 5 was added for this test, so the result is the empty input peer and not null.
    EXPECT_NE(std::dynamic_pointer_cast<TL_inputPeerEmpty>(inputPeer(*dialogOf(TL_peerUser::create(5)))), nullptr);
}

TEST(DialogKinds, UnreadStepsNeverGoBelowZeroAndKeysTellEveryPeerApart) {
    // The count goes from 2 to 3, then -4 is raised to 0, and a further step down stays at 0.
    auto dialog = TL_conversation::create(TL_peerUser::create(5), 0, 2, 0, nullptr, 0, 0, 0);
    addUnread(*dialog);
    EXPECT_EQ(dialog->unread_count, 3);
    setUnreadCount(*dialog, -4);
    EXPECT_EQ(dialog->unread_count, 0);
    subUnread(*dialog);
    EXPECT_EQ(dialog->unread_count, 0);

    struct Case {
        const char* name;
        std::shared_ptr<SVPeer> peer;
        const char* key;
    };
    // The kind comes first. A user id stands in the third place and the other ids in the second,
    // so the same id 5 gives four different keys.
    const Case cases[] = {
        {"user", TL_peerUser::create(5), "0_0_5"},
        {"group chat", TL_peerChat::create(5), "1_5_0"},
        {"secret chat", TL_peerSecret::create(5), "2_5_0"},
        {"broadcast list", TL_peerBroadcast::create(5), "3_5_0"},
        {"no peer", nullptr, "0_0_0"},
    };
    std::set<uint64_t> hashes;
    for (const auto& c : cases) {
        auto keyed = TL_conversation::create(c.peer, 0, 0, 0, nullptr, 0, 0, 0);
        EXPECT_EQ(cacheKey(*keyed), c.key) << c.name;
        // The hash depends on the peer alone: other values in the three numbers after it must not
        // move a dialog to another hash.
        EXPECT_EQ(cacheHash(*keyed), cacheHash(*TL_conversation::create(c.peer, 9, 9, 9, nullptr, 0, 0, 0))) << c.name;
        hashes.insert(cacheHash(*keyed));
    }
    // A set drops repeats, so a size equal to the number of cases means that no two hashes met.
    EXPECT_EQ(hashes.size(), std::size(cases));

    // The predicate takes signed ids: -5 matches group 5 but not user 5. A dialog without a peer
    // does not match user 5 either, although its type is user.
    const auto ofGroup = predicateForPeer(-5);
    EXPECT_TRUE(ofGroup(*TL_conversation::create(TL_peerChat::create(5), 0, 0, 0, nullptr, 0, 0, 0)));
    EXPECT_FALSE(ofGroup(*dialog));
    EXPECT_FALSE(predicateForPeer(5)(*TL_conversation::create(nullptr, 0, 0, 0, nullptr, 0, 0, 0)));
}

TEST(ChatTitles, CutAtFiftyUnitsNeverInsideACharacter) {
    // A title of 51 units loses one, and one of exactly 50 stays whole, so the limit itself is
    // still allowed.
    auto chat = TL_chat::create(1, std::string(51, 'a'), nullptr, 0, 0, false, 0);
    EXPECT_EQ(cropTitle(*chat), std::string(50, 'a'));
    chat->title = std::string(50, 'b');
    EXPECT_EQ(cropTitle(*chat), chat->title);
    // 49 units, then a character of two units that would straddle the cut.
    const std::string face = "\xF0\x9F\x98\x80";
    // The face takes four bytes but two units. 49 + 2 = 51 is over the limit, and a cut at 50
    // would leave half a character, so the whole character goes and 49 units remain.
    chat->title = std::string(49, 'c') + face + "d";
    EXPECT_EQ(cropTitle(*chat), std::string(49, 'c'));
    // Four units in eight bytes, well under the limit, so nothing is cut.
    chat->title = face + face;
    EXPECT_EQ(cropTitle(*chat), face + face);
}

TEST(ChatKinds, WorkedOutOnceAndKeptUntilReplaced) {
    std::shared_ptr<SVChat> forbidden = TL_chatForbidden::create(1, "x", 0);
    EXPECT_EQ(type(forbidden), chat_type::kForbidden);
    // A kind set by hand wins over the class until rebuildType works it out from the class again.
    setType(forbidden, chat_type::kNormal);
    EXPECT_EQ(type(forbidden), chat_type::kNormal);
    EXPECT_EQ(rebuildType(forbidden), chat_type::kForbidden);
    EXPECT_EQ(type(std::shared_ptr<SVChat>(TL_chatEmpty::create(2))), chat_type::kEmpty);
    const auto& registry = TLClassStore::sharedManager();
    auto blob = registry.serialize(forbidden);
    // Called for its side effect: the title it builds is kept with the chat, and the blob taken
    // before must still match the one taken after.
    dialogTitle(forbidden);
    EXPECT_EQ(registry.serialize(forbidden), blob) << "kept values never enter the blob";
}

TEST_F(CategoriesTest, MemberLinesShowOnlineMembersOnlyWhenSomeAreKnown) {
    LocalizedStringTable::install(std::make_shared<MapTable>(MapTable::Texts{
        {"Conversation.Member", "member"}, {"Conversation.Members", "members"}, {"Account.Online", "online"}}));
    auto chat = TL_chat::create(3, "G", nullptr, 1, 0, false, 0);
    EXPECT_EQ(statusForSearchTableView(*chat)->utf8(), "1 member");
    // Zero takes the singular word, as one does.
    chat->participants_count = 0;
    EXPECT_EQ(statusForSearchTableView(*chat)->utf8(), "0 member");
    chat->participants_count = 4;
    // Neither 0 nor -1 adds an online part. -1 is also what the full chats answer when they hold
    // no full chat for the id.
    model->online[3] = 0;
    EXPECT_EQ(statusForMessagesHeaderView(*chat)->utf8(), "4 members");
    model->online[3] = -1;
    EXPECT_EQ(statusForSearchTableView(*chat)->utf8(), "4 members");
    model->online[3] = 2;
    EXPECT_EQ(statusForSearchTableView(*chat)->utf8(), "4 members, 2 online");
    auto header = statusForMessagesHeaderView(*chat);
    EXPECT_EQ(header->utf8(), "4 members, 2 online");
    // The header line carries a centred paragraph style besides its text.
    EXPECT_EQ(header->styleAt(0).alignment, static_cast<int>(plat::TextAlignment::Center));
    LocalizedStringTable::install(nullptr);
}

TEST(FileLocations, KeysAndEquality) {
    // The key joins the second and the last argument. The last one, -1, is printed as an unsigned
    // 64-bit number, 2^64 - 1. The 7 does not appear in the key.
    auto location = TL_fileLocation::create(2, 18, 7, -1);
    EXPECT_EQ(cacheKey(location), "18_18446744073709551615");
    const uint64_t hash = hashCacheKey(location);
    // The key is kept from the first call, so a later change of the volume does not reach it or
    // its hash. Whoever changes a location in place goes on using the old key.
    location->volume_id = 19;
    EXPECT_EQ(cacheKey(location), "18_18446744073709551615") << "made once";
    EXPECT_EQ(hashCacheKey(location), hash);
    // Equality reads the current fields and not the kept key: volume 19 matches the changed
    // location, and 2 against 4 in the first argument makes no difference.
    auto other = TL_fileLocation::create(4, 19, 7, -1);
    EXPECT_TRUE(isEqual(*location, *other)) << "the data centre does not count";
    // A local_id of -1 breaks the equality with 7 and also marks the location as encrypted.
    other->local_id = -1;
    EXPECT_FALSE(isEqualTo(*location, *other));
    EXPECT_TRUE(isEncrypted(*other));
}

TEST_F(CategoriesTest, FullChatDialogIsKeptOnceFound) {
    auto full = std::make_shared<TL_chatFull>();
    full->n_id = 17;
    // A miss is not kept: once the dialog is in the model, the next call finds it.
    EXPECT_EQ(conversation(full), nullptr);
    auto dialog = TL_conversation::create(TL_peerChat::create(17), 0, 0, 0, nullptr, 0, 0, 0);
    // Group dialogs are filed under the negative id, so full chat 17 looks for -17.
    model->dialogs[-17] = dialog;
    EXPECT_EQ(conversation(full), dialog);
    // With the model emptied, the answer can come only from what was kept with the full chat. A
    // dialog dropped from the cache therefore stays reachable here.
    model->dialogs.clear();
    EXPECT_EQ(conversation(full), dialog);
    // Zero stands for "never updated" until a time is set.
    EXPECT_EQ(lastUpdateTime(full), 0);
    setLastUpdateTime(full, 1234);
    EXPECT_EQ(lastUpdateTime(full), 1234);
}

TEST_F(CategoriesTest, SecretChatOtherPartyIsTheOneWhoIsNotUs) {
    model->addUser(42, "Ann", "Lee");
    model->addUser(8001, "Me", "Self");
    // Our own id 8001 is in the first place in one chat and in the second in the other. In both
    // cases the remaining id, 42, is the other party.
    auto mine = TL_encryptedChat::create(3, 99, 0, 8001, 42, {}, 0);
    auto theirs = TL_encryptedChat::create(4, 99, 0, 42, 8001, {}, 0);
    EXPECT_EQ(peerUser(*mine)->n_id, 42);
    EXPECT_EQ(peerUser(*theirs)->n_id, 42);
    EXPECT_EQ(title(*mine), "Ann Lee");
    // User 77 is not in the cache. The user is then null and the title empty, but the photo is
    // still an object, just without a small picture, so it can be dereferenced.
    auto unknown = TL_encryptedChat::create(5, 99, 0, 8001, 77, {}, 0);
    EXPECT_EQ(peerUser(*unknown), nullptr);
    EXPECT_EQ(title(*unknown), "");
    EXPECT_EQ(photo(*unknown)->photo_small, nullptr);
    auto input = std::dynamic_pointer_cast<TL_inputEncryptedChat>(inputPeer(*mine));
    ASSERT_NE(input, nullptr);
    // The access hash of the chat must travel with the input peer.
    EXPECT_EQ(input->access_hash, 99);
}

TEST(UserStatus, LastSeenTime) {
    // -1 means that no time is known. An offline time of 0 is passed on as 0, so the two can be
    // told apart.
    EXPECT_EQ(lastSeenTime(*TL_userStatusEmpty::create()), -1);
    EXPECT_EQ(lastSeenTime(*TL_userStatusOnline::create(500)), 500);
    EXPECT_EQ(lastSeenTime(*TL_userStatusOffline::create(0)), 0);
    EXPECT_EQ(lastSeenTime(*TL_userStatusOffline::create(321)), 321);
}

TEST(UserKinds, ByClassUnlessSetAndKeptBesideTheUser) {
    // The expected codes are fixed numbers, one for each class, so changing the order of the kinds
    // would fail here.
    const std::vector<std::pair<std::shared_ptr<SVUser>, int32_t>> cases = {
        {TL_userContact::create(1, "", "", 0, "", nullptr, nullptr), 0},
        {TL_userEmpty::create(1), 1},
        {TL_userDeleted::create(1, "", ""), 2},
        {TL_userForeign::create(1, "", "", 0, nullptr, nullptr), 3},
        {TL_userSelf::create(1, "", "", "", nullptr, nullptr, false), 4},
        {TL_userRequest::create(1, "", "", 0, "", nullptr, nullptr), 5},
    };
    for (const auto& [user, code] : cases) EXPECT_EQ(type(user), code) << user->className();
    // This is the same object as in the table, a contact with code 0, so the later steps change
    // that user and not a copy.
    auto user = cases[0].first;
    setType(user, 4);
    EXPECT_EQ(type(user), 4);
    // Drops the code 4 set by hand and returns to the one the class gives.
    EXPECT_EQ(rebuildType(user), 0);
    EXPECT_EQ(lastSeenUpdate(user), 0);
    setLastSeenUpdate(user, 77);
    EXPECT_EQ(lastSeenUpdate(user), 77);
    // Nothing of it goes into the blob.
    EXPECT_EQ(TLClassStore::sharedManager().serialize(user),
              TLClassStore::sharedManager().serialize(TL_userContact::create(1, "", "", 0, "", nullptr, nullptr)));
}

}  // namespace
}  // namespace chattest
