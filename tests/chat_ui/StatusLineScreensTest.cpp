// One colleague on every screen that shows a status line, and one change of
// the colleague's presence as the directory reports it: by the next turn of
// the main loop the screens bound to the user (the profile page and the
// group member row) read the new status, while the lines that show ready
// texts (the search result's id and extension, the conversation title's
// plain strings, the user picker's id line) stay as they were. A status
// event for a user no screen shows is logged and changes nothing.

#include <gtest/gtest.h>

#include "chat/engine/ChatEngine.h"
#include "chat/engine/SharedManager.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/compose/ChatParticipantItem.h"
#include "chat/ui/compose/ChatParticipantRowView.h"
#include "chat/ui/conversation/MessageTableNavigationTitleView.h"
#include "chat/ui/profile/UserInfoViewController.h"
#include "chat/ui/search/SearchItem.h"
#include "chat/ui/search/SearchTableCell.h"
#include "directory/model/ChatUserPresence.h"
#include "directory/model/lumDirectoryUser.h"
#include "directory/picker/SelectUserItem.h"
#include "foundation/BundleStringTable.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "testsupport/TestEnvironment.h"

namespace chatuitest {
namespace {
namespace screenstest {

using namespace lumoro;

constexpr int32_t kMe = 1, kBob = 2, kUnshown = 3;
const std::string kBobNumber = "7881000002";

class StatusLineScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        BundleStringTable::installFromBundle();
        const int32_t longAgo = ChatEngine::now() - 3 * 86400;
        UsersManager::sharedManager().add(
            {TL_userSelf::create(kMe, "Me", "Self", "7881000001", nullptr, nullptr, false),
             TL_userContact::create(kBob, "Bob", "Bell", 0, kBobNumber, nullptr, TL_userStatusOffline::create(longAgo)),
             TL_userContact::create(kUnshown, "Cy", "Cole", 0, "7881000003", nullptr,
                                    TL_userStatusOffline::create(longAgo))});
        bob = UsersManager::sharedManager().find(kBob);
        ASSERT_TRUE(bob);
        // The merge's own status events are behind us.
        ASSERT_NO_FATAL_FAILURE(oneMainLoopTurn());
    }
    void TearDown() override {
        DroppableManager::dropAll();
        UsersManager::sharedManager().settle();
    }
    // What the stage queue posted has reached the main queue; one turn of
    // the main loop then delivers it.
    static void oneMainLoopTurn() {
        UsersManager::sharedManager().settle();
        bool turned = false;
        plat::dispatchMain([&] { turned = true; });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return turned; }));
    }

    std::shared_ptr<SVUser> bob;
};

TEST_F(StatusLineScreensTest, APresenceChangeReachesEveryScreenBoundToTheUserWithinOneTurn) {
    auto profile = OVViewController::make<UserInfoViewController>(plat::Rect{0, 0, 700, 600});
    profile->view();
    profile->setUser(bob);

    auto memberRow = OVView::make<ChatParticipantRowView>(plat::Rect{0, 0, 700, 56});
    memberRow->setRow(2);
    memberRow->setItem(std::make_shared<ChatParticipantItem>(bob), false);

    auto colleague = std::make_shared<lumDirectoryUser>();
    colleague->lumUserId_ = kBobNumber;
    colleague->firstname = "Bob";
    colleague->lastname = "Bell";
    colleague->ext = "12";
    auto result = std::make_shared<SearchItem>();
    result->lumUser = colleague;
    auto searchRow = OVView::make<SearchTableCell>(plat::Rect{0, 0, 300, SearchTableCell::kHeight});
    searchRow->setItem(result, false);

    auto title = OVView::make<MessageTableNavigationTitleView>(plat::Rect{0, 0, 300, 40});
    title->setDialog(TL_conversation::create(TL_peerUser::create(kBob), 0, 0, 0, nullptr, 0, 0, 0));

    auto pickerRow = std::make_shared<picker::SelectUserItem>(colleague);

    struct Screen {
        const char* name;
        std::function<std::string()> text;
        bool followsTheUser;
        std::string before;
    };
    std::vector<Screen> screens = {
        {"profile page", [&] { return profile->statusLine()->stringValue(); }, true, {}},
        {"group member row", [&] { return memberRow->statusText(); }, true, {}},
        {"search result row", [&] { return searchRow->statusTextField()->stringValue(); }, false, {}},
        {"conversation title", [&] { return title->nameText() + " / " + title->statusText(); }, false, {}},
        {"user picker row", [&] { return pickerRow->lastSeen; }, false, {}},
    };
    const std::string online = LocalizedStringTable::lookup("Account.Online");
    for (auto& screen : screens) {
        screen.before = screen.text();
        EXPECT_NE(screen.before, online) << screen.name;
    }
    EXPECT_EQ(screens[2].before, kBobNumber + " Ext:12");
    EXPECT_EQ(screens[3].before, titleName(bob) + " / seen last week");

    plat::log::Capture log;
    applyToChatUsers({{kBobNumber, true}});
    ASSERT_NO_FATAL_FAILURE(oneMainLoopTurn());
    for (const auto& screen : screens)
        EXPECT_EQ(screen.text(), screen.followsTheUser ? online : screen.before) << screen.name;
    EXPECT_EQ(memberRow->statusColor(), plat::Color::rgb255(29, 128, 204));
    EXPECT_FALSE(log.contains("no status line shows user"));

    // A user no screen shows: a log line, and every line stays.
    std::vector<std::string> shown;
    for (const auto& screen : screens) shown.push_back(screen.text());
    Notification::performData(USER_STATUS, std::make_shared<UserInfo>(UserInfo{{KEY_USER_ID, kUnshown}}));
    EXPECT_TRUE(log.contains("no status line shows user " + std::to_string(kUnshown))) << log.joined();
    for (size_t at = 0; at < screens.size(); ++at) EXPECT_EQ(screens[at].text(), shown[at]) << screens[at].name;
}

}  // namespace screenstest
}  // namespace
}  // namespace chatuitest
