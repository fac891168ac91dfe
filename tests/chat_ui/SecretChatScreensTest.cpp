// A secret chat's self-destruct timer menu and key screen: the menu's
// seven times in order, each choice unlocking its caller and bringing the
// full history back; the key picture as the golden identicon of the
// agreed key's SHA-1, none before the key is agreed, and the peer's name
// in the medium font at both of its places.

#include <gtest/gtest.h>

#include <filesystem>

#include "ConversationFixture.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/EncryptedParams.h"
#include "chat/engine/UsersManager.h"
#include "chat/store/HistoryFilters.h"
#include "chat/ui/conversation/EncryptedKeyViewController.h"
#include "foundation/LocalizedStringTable.h"
#include "platform/core/Utf8.h"
#include "platform/ui/Menu.h"
#include "uikit/menus/MenuAdditions.h"
#include "uikit/text/OVHyperlinkTextField.h"

namespace chatuitest {
namespace {

// Drives the conversation screen's self-destruct menu and the key screen over the stores and
// screen of the shared conversation fixture. The menu tests build a menu with two callbacks, run
// an item's action directly, then read back the callbacks' flags or the screen's filter and state.
// The key tests register a peer and a chat, put key and state into the cached parameters of that
// chat id, and only then call showForChat. Pane screen and parameter cache are reached through
// static calls, so both are reset around each test.
constexpr int32_t kKeyChat = 81, kWaitingChat = 82, kPeer = 55, kMe = 1;

std::filesystem::path goldenFile() { return std::filesystem::path(LUMORO_CHAT_UI_GOLDEN_DIR) / "secret-key-picture.png"; }

// Adds the pane screen, which the menu's actions look up statically, to the conversation fixture.
// TearDown clears it before the base fixture goes down, and the parameter cache is dropped at both
// ends so that a key or state set under a chat id cannot reach the next test.
class SecretChatScreensTest : public ConversationTest {
protected:
    void SetUp() override {
        ConversationTest::SetUp();
        EncryptedParams::dropCache();
        MessagesViewController::setPaneScreen(screen);
    }
    void TearDown() override {
        MessagesViewController::setPaneScreen({});
        EncryptedParams::dropCache();
        ConversationTest::TearDown();
    }
    // Registers the peer before the chat that refers to it by id, then settles, so the screen can
    // look up both. It sets no key: a test that wants a picture must fill in the chat's
    // EncryptedParams itself.
    std::shared_ptr<SVEncryptedChat> secretWith(int32_t chatId, const std::string& firstName) {
        UsersManager::sharedManager().add({TL_userContact::create(kPeer, firstName, "Peer", 0, "7881000055", nullptr,
                                                                  TL_userStatusOffline::create(1))});
        auto chat = TL_encryptedChat::create(chatId, 1, chatstoretest::kNow, kMe, kPeer, {}, 0);
        ChatsManager::sharedManager().add({chat});
        settle();
        return chat;
    }
    // Runs the item's action without showing a menu. The index is the place in the menu, counted
    // from 0, and at() throws if it is out of range.
    static void choose(const plat::Menu& menu, size_t index) { blockActionWrapper(*menu.items().at(index), {}); }
};

TEST_F(SecretChatScreensTest, TheTimerMenuOffersSevenTimesAndEveryChoiceUnlocksItsCaller) {
    auto menu = MessagesViewController::destructMenu(nullptr, nullptr);
    ASSERT_EQ(menu->items().size(), 7u);
    // Localization key and lifetime in seconds, in menu order; one week is 7 * 86400 = 604800. The
    // order matters, since the tests below pick their items by index.
    const std::vector<std::pair<std::string, int32_t>> expected{
        {"Secret.SelfDestruct.Off", 0}, {"Secret.SelfDestruct.2s", 2},      {"Secret.SelfDestruct.5s", 5},
        {"Secret.SelfDestruct.1m", 60}, {"Secret.SelfDestruct.1h", 3600},   {"Secret.SelfDestruct.1d", 86400},
        {"Secret.SelfDestruct.1w", 604800}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(menu->items()[i]->title(), LocalizedStringTable::lookup(expected[i].first));
        EXPECT_EQ(MessagesViewController::destructTimes()[i].first, expected[i].first);
        EXPECT_EQ(MessagesViewController::destructTimes()[i].second, expected[i].second);
    }
    // A secret chat that cannot send: the caller is locked and unlocked all the same.
    screen->setCurrentConversation(TL_conversation::create(TL_peerSecret::create(kWaitingChat), 0, 0, chatstoretest::kNow,
                                                           nullptr, 0, 0, chatstoretest::kNow),
                                   0, &PhotoHistoryFilter::filterClass());
    settle();
    bool locked = false;
    int unlocked = 0;
    // The first callback unlocks, the second is the click that locks. Ending with locked false and
    // a count of 1 needs the click to run before the unlock; the other order would leave locked
    // true.
    auto timer = MessagesViewController::destructMenu([&] { locked = false, ++unlocked; }, [&] { locked = true; });
    choose(*timer, 1);
    EXPECT_FALSE(locked);
    EXPECT_EQ(unlocked, 1);
    // Without a pane screen only the click runs.
    MessagesViewController::setPaneScreen({});
    timer = MessagesViewController::destructMenu([&] { locked = false, ++unlocked; }, [&] { locked = true; });
    choose(*timer, 6);
    // The click has locked, and the count is still the 1 left by the first choice: this time the
    // unlock callback was not called.
    EXPECT_TRUE(locked);
    EXPECT_EQ(unlocked, 1);
}

TEST_F(SecretChatScreensTest, AChoiceWhileAMediaFilterIsOnBringsTheFullHistoryBack) {
    // An ordinary user conversation, so the return to the full history is checked apart from
    // anything a secret chat does.
    auto dialog = TL_conversation::create(TL_peerUser::create(42), 0, 0, chatstoretest::kNow, nullptr, 0, 0,
                                          chatstoretest::kNow);
    screen->setCurrentConversation(dialog, 0, &PhotoHistoryFilter::filterClass());
    settle();
    // Filter kinds are compared by the address of their class object. Checking the photo filter
    // first proves that the later change comes from the choice.
    ASSERT_EQ(&screen->historyController()->filter()->kind(), &PhotoHistoryFilter::filterClass());
    int unlocked = 0;
    auto timer = MessagesViewController::destructMenu([&] { ++unlocked; }, nullptr);
    choose(*timer, 3);
    settle();
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(&screen->historyController()->filter()->kind(), &HistoryFilter::filterClass());
    EXPECT_EQ(screen->state(), MessagesViewController::kStateNormal);
}

TEST_F(SecretChatScreensTest, TheKeyPictureIsTheIdenticonOfTheAgreedKeysDigest) {
    auto chat = secretWith(kKeyChat, "Ann");
    auto params = EncryptedParams::findAndCreate(kKeyChat);
    // A fixed key keeps the picture reproducible. The bytes run 3, 10, 17 and wrap at 256 (i = 37
    // gives 262, stored as 6).
    Bytes key(256);
    for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(i * 7 + 3);
    params->setEncryptKey(key);
    params->setState(EncryptedParams::kEstablished);
    auto keyScreen = OVViewController::make<EncryptedKeyViewController>(plat::Rect{0, 0, 700, 600});
    keyScreen->showForChat(chat);
    auto picture = keyScreen->imageView()->image();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), (plat::Size{200, 200}));
    // In container coordinates: 50 + 200 + 50 fills the width of 300, and 264 + 200 = 464 ends at
    // the container's height.
    EXPECT_EQ(keyScreen->imageView()->frame(), (plat::Rect{50, 264, 200, 200}));
    EXPECT_EQ(keyScreen->container()->frame(), (plat::Rect{200, 32, 300, 464}));
    // With the variable set, the golden file is rewritten before it is read, so that run compares
    // the picture with itself.
    if (std::getenv("LUMORO_UPDATE_GOLDEN")) ASSERT_TRUE(picture->writePNG(goldenFile()));
    auto golden = plat::Image::fromFile(goldenFile());
    ASSERT_TRUE(golden && golden->isValid()) << goldenFile();
    // Equal pixel sizes are asserted first, because the loop reads both images at the same
    // coordinates.
    ASSERT_EQ(golden->pixelWidth(), picture->pixelWidth());
    ASSERT_EQ(golden->pixelHeight(), picture->pixelHeight());
    int differing = 0;
    for (int y = 0; y < picture->pixelHeight(); ++y)
        for (int x = 0; x < picture->pixelWidth(); ++x)
            if (!(golden->pixelAt(x, y) == picture->pixelAt(x, y))) ++differing;
    EXPECT_EQ(differing, 0);
    // Another key draws another picture.
    key[0] ^= 0xFF;
    // The first byte has gone from 3 to 252 while the state stays established, so the key alone
    // differs. showForChat is called again to draw from it.
    params->setEncryptKey(key);
    keyScreen->showForChat(chat);
    ASSERT_TRUE(keyScreen->imageView()->image());
    EXPECT_NE(keyScreen->imageView()->image()->pngData(), golden->pngData());
}

TEST_F(SecretChatScreensTest, AChatWithoutAnAgreedKeyShowsNoPicture) {
    auto waiting = secretWith(kWaitingChat, "Ann");
    auto keyScreen = OVViewController::make<EncryptedKeyViewController>(plat::Rect{0, 0, 700, 600});
    keyScreen->showForChat(waiting);
    EXPECT_FALSE(keyScreen->imageView()->image()) << "an empty key would look the same for every such chat";
    // Cancelled with no key ever set: the parameters now exist, yet there is still nothing to
    // draw. A null chat is accepted as well and leaves the picture empty.
    EncryptedParams::findAndCreate(kWaitingChat)->setState(EncryptedParams::kCancelled);
    keyScreen->showForChat(waiting);
    EXPECT_FALSE(keyScreen->imageView()->image());
    keyScreen->showForChat(nullptr);
    EXPECT_FALSE(keyScreen->imageView()->image());
}

TEST_F(SecretChatScreensTest, ThePeersNameIsMediumAtBothOfItsPlacesAndTheSiteIsALink) {
    auto keyScreen = OVViewController::make<EncryptedKeyViewController>(plat::Rect{0, 0, 700, 600});
    keyScreen->view();
    const std::string layout = LocalizedStringTable::lookup("EncryptionKey.Description");
    // The text must hold both numbered placeholders, or the search for two places below would fail
    // for a reason that lies in the string table.
    ASSERT_NE(layout.find("%1$@"), std::string::npos);
    ASSERT_NE(layout.find("%2$@"), std::string::npos);
    // The second name ends in a letter of two UTF-8 bytes but one UTF-16 unit: 11 bytes, 10 units.
    // Mixing up the two measures passes with "Ann" and fails here.
    for (const std::string name : {"Ann", "Bartholomé"}) {
        const auto text = keyScreen->explanationFor(name);
        const std::u16string shown = text.text();
        const std::u16string wide(name.begin(), name.end());
        std::vector<int64_t> places;
        const std::string utf8 = text.utf8();
        // Searches in UTF-8 but records UTF-16 positions, which styleAt takes, by measuring the
        // text before each hit.
        for (size_t at = utf8.find(name); at != std::string::npos; at = utf8.find(name, at + 1))
            places.push_back(int64_t(plat::utf8::utf16Length(utf8.substr(0, at))));
        ASSERT_EQ(places.size(), 2u) << name;
        const int64_t length = int64_t(plat::utf8::utf16Length(name));
        for (int64_t place : places) {
            plat::TextRange effective;
            const auto style = text.styleAt(place, &effective);
            ASSERT_TRUE(style.font) << name;
            EXPECT_EQ(style.font->name(), "HelveticaNeue-Medium") << name;
            // The style run is exactly as long as the name, so the medium font does not spill onto
            // the words around it.
            EXPECT_EQ(effective.length, length) << name;
        }
        EXPECT_EQ(text.styleAt(0).font->name(), "HelveticaNeue");
        const size_t site = utf8.find("lumoro.com");
        ASSERT_NE(site, std::string::npos);
        // The name stands in the same text, so the site's byte offset also has to be turned into
        // UTF-16 units.
        const auto link = text.styleAt(int64_t(plat::utf8::utf16Length(utf8.substr(0, site))));
        EXPECT_EQ(link.link, std::optional<std::string>("lumoro.com"));
        EXPECT_EQ(link.foregroundColor, plat::Color::rgb255(29, 128, 204));
    }
    std::string opened;
    auto linked = OVViewController::make<EncryptedKeyViewController>(
        plat::Rect{0, 0, 700, 600}, EncryptedKeyLinks{nullptr, [&](const std::string& link) { opened = link; }});
    linked->view();
    // Calls the text field's delegate directly, with no mouse event; the link must arrive
    // unchanged at the callback given in EncryptedKeyLinks.
    linked->textField()->urlDelegate()->handleURLClick(*linked->textField(), "lumoro.com");
    EXPECT_EQ(opened, "lumoro.com");
}

}  // namespace
}  // namespace chatuitest
