// The shell's screen source makes the right pane's key screen a real one:
// given a secret chat's id it shows the identicon of the chat's agreed key,
// and no picture for a chat whose key is not agreed (or that is unknown).

#include <gtest/gtest.h>

#include "app/EncryptedKeyPaneScreen.h"
#include "app/ShellPaneScreens.h"
#include "chat/engine/ChatsManager.h"
#include "chat/engine/EncryptedParams.h"
#include "chat/engine/UsersManager.h"
#include "foundation/BundleStringTable.h"
#include "platform/ui/View.h"
#include "schema/Schema.h"
#include "testsupport/TestEnvironment.h"

namespace apptest {
namespace {

TEST(KeyScreenSourceTest, TheEncryptedKeyScreenShowsTheChatsKeyPictureOnlyOnceAgreed) {
    using namespace lumoro;
    BundleStringTable::installFromBundle();
    EncryptedParams::dropCache();
    ChatsManager::sharedManager().add({TL_encryptedChat::create(601, 1, 0, 1, 55, {}, 0),
                                       TL_encryptedChat::create(602, 1, 0, 1, 55, {}, 0)});
    auto agreed = EncryptedParams::findAndCreate(601);
    agreed->setEncryptKey(Bytes(256, 7));
    agreed->setState(EncryptedParams::kEstablished);
    ASSERT_TRUE(testsupport::pumpUntil([] { return ChatsManager::sharedManager().findEncryptedChat(602) != nullptr; }, 15));

    ShellPaneScreens source(ConversationLinks::unlinked(), nullptr, nullptr);
    auto made = source.makeScreen(RightScreen::EncryptedKey, plat::Rect{0, 0, 700, 600});
    auto keyScreen = std::dynamic_pointer_cast<EncryptedKeyPaneScreen>(made);
    ASSERT_TRUE(keyScreen) << "the key screen is no placeholder";
    keyScreen->setSubject({601, nullptr});
    ASSERT_TRUE(keyScreen->keyScreen()->imageView()->image());
    EXPECT_EQ(keyScreen->keyScreen()->imageView()->image()->size(), (plat::Size{200, 200}));
    keyScreen->setSubject({602, nullptr});
    EXPECT_FALSE(keyScreen->keyScreen()->imageView()->image());
    keyScreen->setSubject({603, nullptr});
    EXPECT_FALSE(keyScreen->keyScreen()->imageView()->image());
    EncryptedParams::dropCache();
}

}  // namespace
}  // namespace apptest
