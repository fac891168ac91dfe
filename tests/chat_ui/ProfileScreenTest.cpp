// The user profile screen: the right buttons by the user's kind and the
// state, Save of the own names (unchanged: no announcement; changed: once,
// then viewing), a contact's import answered once as failed and shown, and
// the phone row without a number.

#include <gtest/gtest.h>

#include "ChatStoreFixture.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/DialogsManager.h"
#include "chat/ui/conversation/OVSharedMediaButton.h"
#include "platform/core/Log.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/conversation/UserInfoEditContainerView.h"
#include "chat/ui/profile/UserInfoPhoneView.h"
#include "chat/ui/profile/UserInfoViewController.h"
#include "directory/model/NewContactsManager.h"
#include "directory/ui/UserInfoContainerView.h"
#include "directory/ui/UserInfoShortButtonView.h"
#include "directory/ui/UserInfoShortTextEditView.h"
#include "foundation/BundleStringTable.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "media/images/ChatAvatarImageView.h"
#include "uikit/screens/OVBackButton.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/text/OVTextField.h"

namespace {

using namespace lumoro;
using Keys = std::vector<std::string>;

class ProfileScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        BundleStringTable::installFromBundle();
        screen = OVViewController::make<UserInfoViewController>(plat::Rect{0, 0, 700, 600}, &users, &contacts);
        screen->view();
        Notification::addObserver(std::static_pointer_cast<const void>(token), USER_UPDATE_NAME,
                                  [this](const NotificationEvent&) { ++nameEvents; });
    }
    void TearDown() override {
        Notification::removeObserver(token.get());
        screen.reset();
        users.settle();
    }
    void click(const std::string& key) {
        auto button = screen->rightButton(key);
        ASSERT_TRUE(button) << key;
        ASSERT_TRUE(button->tapBlock()) << key;
        button->tapBlock()();
    }

    UsersManager users;
    NewContactsManager contacts{nullptr, &users};
    std::shared_ptr<UserInfoViewController> screen;
    std::shared_ptr<int> token = std::make_shared<int>(0);
    int nameEvents = 0;
};

TEST_F(ProfileScreenTest, TheRightButtonsFollowTheUsersKindAndTheState) {
    struct Case {
        std::shared_ptr<SVUser> user;
        Keys viewing, editing, adding;
    };
    const Case cases[] = {
        {TL_userSelf::create(1, "Al", "Able", "7881000001", nullptr, nullptr, false), {"Profile.Edit"},
         {"Profile.Save", "Profile.Cancel"}, {"Profile.Save", "Profile.Cancel"}},
        {TL_userContact::create(2, "Bo", "Bell", 0, "7881000002", nullptr, nullptr), {"Profile.Edit"},
         {"Profile.Save", "Profile.Cancel"}, {"Profile.Save", "Profile.Cancel"}},
        {TL_userRequest::create(3, "Cy", "Cole", 0, "7881000003", nullptr, nullptr), {"User.AddToContacts"},
         {"User.AddToContacts"}, {"Profile.Done", "Profile.Cancel"}},
        {TL_userEmpty::create(4), {}, {}, {}},
    };
    for (const Case& c : cases) {
        screen->setUser(c.user);
        EXPECT_EQ(screen->state(), 0);
        EXPECT_EQ(screen->rightButtonKeys(), c.viewing) << c.user->n_id;
        screen->setState(1);
        EXPECT_EQ(screen->rightButtonKeys(), c.editing) << c.user->n_id;
        screen->setState(2);
        EXPECT_EQ(screen->rightButtonKeys(), c.adding) << c.user->n_id;
        if (c.adding.size() == 2) {
            // The second button stands 10 points right of the first.
            const auto first = screen->rightButton(c.adding[0]), second = screen->rightButton(c.adding[1]);
            EXPECT_EQ(second->frame().origin.x, first->frame().width() + 10);
            EXPECT_EQ(screen->rightNavigationBarView()->frame().width(), second->frame().maxX());
        }
    }
}

TEST_F(ProfileScreenTest, SavingTheOwnNamesAnnouncesOnlyAChangeAndReturnsToViewing) {
    auto self = TL_userSelf::create(1, "Al", "Able", "7881000001", nullptr, nullptr, false);
    users.add({self});
    users.settle();
    ASSERT_TRUE(users.userSelf());
    screen->setUser(users.userSelf());
    click("Profile.Edit");
    EXPECT_EQ(screen->state(), 1);
    click("Profile.Save");
    testsupport::pumpFor(0.0);
    EXPECT_EQ(screen->state(), 0);
    EXPECT_EQ(nameEvents, 0);

    click("Profile.Edit");
    screen->editContainer()->firstName()->textView()->setStringValue(std::string("Alan"));
    click("Profile.Save");
    EXPECT_TRUE(testsupport::pumpUntil([&] { return nameEvents == 1; }));
    EXPECT_EQ(screen->state(), 0);
    EXPECT_EQ(users.userSelf()->first_name, "Alan");
    testsupport::pumpFor(0.0);
    EXPECT_EQ(nameEvents, 1);
}

TEST_F(ProfileScreenTest, AddingAContactIsAnsweredOnceAsFailedAndSaysSo) {
    screen->setUser(TL_userRequest::create(3, "Cy", "Cole", 0, "7881000003", nullptr, nullptr));
    click("User.AddToContacts");
    EXPECT_EQ(screen->state(), 2);
    click("Profile.Done");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return screen->state() == 0; }));
    EXPECT_FALSE(screen->notice()->isHidden());
    EXPECT_EQ(screen->notice()->stringValue(), LocalizedStringTable::lookup("User.ImportUnavailable"));
    EXPECT_EQ(screen->rightButtonKeys(), (Keys{"User.AddToContacts"}));
}

TEST_F(ProfileScreenTest, NoPhoneReadsHidden) {
    screen->setUser(TL_userContact::create(2, "Bo", "Bell", 0, "", nullptr, nullptr));
    EXPECT_EQ(screen->phoneView()->textView()->stringValue(), LocalizedStringTable::lookup("User.Hidden"));
    auto row = OVView::make<UserInfoPhoneView>(plat::Rect{0, 0, 400, 66});
    row->setPhoneNumber(std::nullopt);
    EXPECT_EQ(row->textView()->stringValue(), LocalizedStringTable::lookup("User.Hidden"));
    row->setPhoneNumber(std::string("+7881000002"));
    EXPECT_EQ(row->textView()->stringValue(), "+7881000002");
    EXPECT_EQ(row->textView()->frame().origin, (plat::Point{148, 20}));
    EXPECT_EQ(row->textView()->frame().width(), 240);
}

// The back button names the information screen the page came from, else
// plain Back; the page's picture stands 30 points from the left and top
// and shows its user's own picture, changeable only on the own page.
TEST_F(ProfileScreenTest, TheBackTitleFollowsWhereThePageCameFromAndThePictureItsUser) {
    struct Case {
        bool fromInfo;
        std::shared_ptr<SVUser> user;
        const char* backKey;
        bool own;
    } cases[] = {
        {false, TL_userContact::create(2, "Bo", "Bell", 0, "7881000002", nullptr, nullptr), "Conversation.Back", false},
        {true, TL_userContact::create(2, "Bo", "Bell", 0, "7881000002", nullptr, nullptr), "Conversation.BackToInfo", false},
        {false, TL_userSelf::create(1, "Al", "Able", "7881000001", nullptr, nullptr, false), "Conversation.Back", true},
    };
    for (const Case& c : cases) {
        screen->setOpenedFromInfo(c.fromInfo);
        screen->setUser(c.user);
        ASSERT_TRUE(screen->backButton()->text());
        const std::string title = *screen->backButton()->text();
        EXPECT_EQ(title.substr(title.find_first_not_of(' ')), LocalizedStringTable::lookup(c.backKey));
        EXPECT_EQ(screen->leftNavigationBarView()->subviews().size(), 1u);
        const auto& avatar = screen->avatarImageView();
        EXPECT_EQ(avatar->frame().size, (plat::Size{130, 130}));
        EXPECT_EQ(avatar->frame().origin, (plat::Point{30, screen->view()->bounds().height() - 160}));
        ASSERT_TRUE(avatar->record());
        EXPECT_EQ(avatar->record()->n_id, c.user->n_id);
        EXPECT_EQ(avatar->showsOwnUser(), c.own);
        EXPECT_EQ(avatar->contextMenuEntries().empty(), !c.own) << "only the own picture may change here";
    }
}

// The status line follows USER_STATUS for the user shown, without setting
// the user again; another user's status changes nothing; the own page reads online.
TEST_F(ProfileScreenTest, TheStatusLineFollowsTheUsersStatus) {
    const int32_t now = ChatEngine::now();
    auto bob = TL_userContact::create(2, "Bo", "Bell", 0, "7881000002", nullptr, TL_userStatusOnline::create(now + 600));
    screen->setUser(bob);
    const std::string online = screen->statusLine()->stringValue();
    EXPECT_FALSE(online.empty());
    auto post = [](int32_t id) {
        Notification::performData(USER_STATUS, std::make_shared<UserInfo>(UserInfo{{KEY_USER_ID, id}}));
        testsupport::pumpFor(0.0);
    };
    bob->status = TL_userStatusOffline::create(now - 3600);
    post(3);
    EXPECT_EQ(screen->statusLine()->stringValue(), online) << "another user's status";
    post(2);
    EXPECT_NE(screen->statusLine()->stringValue(), online);
    EXPECT_FALSE(screen->statusLine()->stringValue().empty());
    // The signed-in user is always online.
    auto self = TL_userSelf::create(1, "Al", "Able", "7881000001", nullptr, TL_userStatusOffline::create(now - 60), false);
    UsersManager::sharedManager().add({self});
    screen->setUser(self);
    EXPECT_EQ(screen->statusLine()->stringValue(), online);
}

}  // namespace

// The panel under the picture: the rows follow the user's kind, send message
// reaches the screen's link, and a secret chat without an operation leaves
// its row unlocked.
TEST(ProfileScreenPanelTest, TheRowsFollowTheUserAndReachTheLinks) {
    UsersManager users;
    NewContactsManager contacts{nullptr, &users};
    auto screen = OVViewController::make<UserInfoViewController>(plat::Rect{0, 0, 700, 600}, &users, &contacts);
    std::vector<int32_t> messaged;
    UserInfoLinks links;
    links.sendMessage = [&](const std::shared_ptr<SVUser>& user) { messaged.push_back(user->n_id); };
    screen->setLinks(links);
    screen->view();
    auto self = TL_userSelf::create(1, "Al", "Able", "7881000001", nullptr, nullptr, false);
    auto bo = TL_userContact::create(2, "Bo", "Bell", 0, "7881000002", nullptr, nullptr);
    users.add({self, bo});
    users.settle();
    screen->setUser(users.find(1));
    ASSERT_TRUE(screen->panel());
    EXPECT_FALSE(screen->panel()->setProfilePhotoButton()->isHidden());
    EXPECT_TRUE(screen->panel()->startSecretChatButton()->isHidden());
    EXPECT_EQ(screen->panel()->nameTextView()->stringValue(), "Al Able");
    screen->setUser(users.find(2));
    EXPECT_TRUE(screen->panel()->setProfilePhotoButton()->isHidden());
    EXPECT_FALSE(screen->panel()->startSecretChatButton()->isHidden());
    screen->panel()->sendMessageButton()->performClick();
    EXPECT_EQ(messaged, std::vector<int32_t>{2});
    screen->panel()->startSecretChatButton()->performClick();
    EXPECT_FALSE(screen->panel()->startSecretChatButton()->locked());
    users.settle();
}

// The Shared Media row counts the photos of the page's conversation, or of
// the user's one-to-one dialog on a page opened without one, and opens that
// conversation through the link; a user without any conversation has
// nothing to open: logged, and the link is not called.
class ProfileSharedMediaTest : public chatstoretest::ChatStoreTest {
protected:
    void SetUp() override {
        ChatStoreTest::SetUp();
        BundleStringTable::installFromBundle();
        OVSharedMediaButton::setStore(store.get());
        Notification::performObject(LOGOUT_EVENT);
        links.showSharedMedia = [this](const std::shared_ptr<TL_conversation>& conversation) { opened.push_back(conversation); };
        screen = OVViewController::make<UserInfoViewController>(plat::Rect{0, 0, 700, 600}, &users, &contacts);
        screen->setLinks(links);
        screen->view();
    }
    void TearDown() override {
        DialogsManager::sharedManager().remove(dialogs);
        screen.reset();
        users.settle();
        OVSharedMediaButton::setStore(nullptr);
        Notification::performObject(LOGOUT_EVENT);
        ChatStoreTest::TearDown();
    }
    void storePhotos(int32_t peer, int32_t count) {
        for (int32_t id = 1; id <= count; ++id) {
            auto message = chatstoretest::textMessage(peer * 100 + id, chatstoretest::kNow - 10 + id, TL_peerUser::create(peer));
            message->media = chatstoretest::photoMedia();
            store->insertMedia(message);
        }
        waitForQueue();
    }
    std::shared_ptr<TL_conversation> dialogWith(int32_t peer) {
        auto dialog = TL_conversation::create(TL_peerUser::create(peer), 0, 0, chatstoretest::kNow, nullptr, 0, 0, 0);
        dialogs.push_back(dialog);
        return dialog;
    }
    OVSharedMediaButton& row() const {
        auto* media = dynamic_cast<OVSharedMediaButton*>(screen->panel()->sharedMediaButton().get());
        EXPECT_TRUE(media) << "the page's row counts the media";
        return *media;
    }

    UsersManager users;
    NewContactsManager contacts{nullptr, &users};
    UserInfoLinks links;
    std::vector<std::shared_ptr<TL_conversation>> opened;
    std::vector<std::shared_ptr<TL_conversation>> dialogs;
    std::shared_ptr<UserInfoViewController> screen;
};

TEST_F(ProfileSharedMediaTest, TheRowCountsAndOpensThePagesConversationOrTheUsersDialog) {
    storePhotos(2, 3);
    storePhotos(3, 2);
    auto withBo = dialogWith(2);
    auto withCy = dialogWith(3);
    DialogsManager::sharedManager().add({withCy});
    ASSERT_TRUE(DialogsManager::sharedManager().findByUserId(3));
    struct Case {
        const char* name;
        int32_t user;
        std::shared_ptr<TL_conversation> pageConversation, expected;
        int32_t count;
    } cases[] = {{"opened from the conversation", 2, withBo, withBo, 3},
                 {"opened without one: the user's dialog", 3, nullptr, withCy, 2}};
    for (const Case& c : cases) {
        opened.clear();
        screen->setUser(TL_userContact::create(c.user, "Bo", "Bell", 0, "788100000" + std::to_string(c.user), nullptr, nullptr),
                        c.pageConversation);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !row().locked(); }, 15)) << c.name;
        EXPECT_EQ(row().count(), c.count) << c.name;
        EXPECT_EQ(row().conversation(), c.expected) << c.name;
        row().performClick();
        EXPECT_EQ(opened, std::vector<std::shared_ptr<TL_conversation>>{c.expected}) << c.name;
    }

    opened.clear();
    plat::log::Capture log;
    screen->setUser(TL_userContact::create(4, "Di", "Dale", 0, "7881000004", nullptr, nullptr));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !row().locked(); }, 15));
    EXPECT_EQ(row().count(), 0);
    row().performClick();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.contains("user 4 has no conversation yet")) << log.joined();
}
