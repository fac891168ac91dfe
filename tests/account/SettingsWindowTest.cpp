// The preferences window over a private settings archive and autostart
// folder: what a fresh archive shows, the radio groups, the size limit, the
// launch check box against the autostart entry, and which view each action
// opens.

#include <gtest/gtest.h>

#include "account/tab/SettingsWindowController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Window.h"
#include "store/SettingsArchiver.h"
#include "testsupport/TestEnvironment.h"
#include "uitest/UiTestEnvironment.h"

namespace {

using lumoro::SettingsArchiver;
using lumoro::SettingsWindowController;
namespace bit = lumoro::settings_bit;

class SettingsWindowTest : public ::testing::Test {
protected:
    SettingsWindowTest()
        : defaults(temp / "defaults.json"),
          loginItem(std::make_shared<lumoro::LaunchAtLogin>(temp / "autostart", "/usr/bin/lumoro-phone")),
          archive(defaults, loginItem),
          controller(SettingsWindowController::make(archive)) {}
    ~SettingsWindowTest() override {
        if (controller->window()) controller->window()->orderOut();
    }

    testsupport::TempDir temp;
    plat::UserDefaults defaults;
    std::shared_ptr<lumoro::LaunchAtLogin> loginItem;
    SettingsArchiver archive;
    std::shared_ptr<SettingsWindowController> controller;
};

TEST_F(SettingsWindowTest, FreshArchiveShowsItsMaskAndSizeLimit) {
    controller->showWindowWithAction(0);
    EXPECT_EQ(archive.mask(), 8856);
    EXPECT_EQ(archive.autoDownloadLimitSize(), 10485760);
    for (int32_t flag : {bit::kAutoVoiceGroup, bit::kAutoVoicePrivate, bit::kSoundEffects})
        EXPECT_TRUE(controller->toggleForFlag(flag).state()) << flag;
    for (int32_t flag : {bit::kAutoVideoGroup, bit::kAutoVideoPrivate, bit::kAutoDocumentsGroup,
                         bit::kAutoDocumentsPrivate, bit::kLinksInBackground})
        EXPECT_FALSE(controller->toggleForFlag(flag).state()) << flag;
    EXPECT_TRUE(controller->sendMessageAs(0).state());
    EXPECT_FALSE(controller->sendMessageAs(1).state());
    EXPECT_TRUE(controller->onlineSettings(0).state());
    EXPECT_EQ(controller->selectedLimitIndex(), 0);
    EXPECT_FALSE(controller->launchOnStartup().state());
    controller->window()->displayIfNeeded();
    if (const char* out = std::getenv("LUMORO_SCREENSHOTS"))
        controller->window()->snapshot()->writePNG(std::filesystem::path(out) / "settings-general.png");
}

TEST_F(SettingsWindowTest, RowsAndChecksChangeOnlyTheirBitsAndAreSaved) {
    controller->showWindowWithAction(0);
    controller->sendMessageAs(1).performClick();
    EXPECT_EQ(archive.mask(), 8856 - 128 + 256) << "only the send-as bits moved";
    EXPECT_TRUE(controller->sendMessageAs(1).state());
    EXPECT_FALSE(controller->sendMessageAs(0).state());
    controller->sendMessageAs(1).performClick();
    EXPECT_EQ(archive.contain(bit::kSendKeyGroup), 256) << "the chosen row stays set";
    controller->onlineSettings(1).performClick();
    EXPECT_EQ(archive.contain(bit::kOnlineGroup), 1024);
    controller->toggleForFlag(bit::kAutoVideoGroup).performClick();
    EXPECT_TRUE(archive.checkMaskedSetting(bit::kAutoVideoGroup));

    struct Case {
        int index;
        int32_t bytes;
    };
    for (const Case& c : {Case{1, 52428800}, Case{3, 1048576000}, Case{2, 104857600}, Case{0, 10485760}}) {
        controller->downloadLimitChanged(c.index);
        EXPECT_EQ(archive.autoDownloadLimitSize(), c.bytes);
        EXPECT_EQ(controller->selectedLimitIndex(), c.index);
    }
    EXPECT_EQ(SettingsWindowController::downloadSizeForIndex(7), 10485760);
    archive.setAutoDownloadLimitSize(12345);
    EXPECT_EQ(controller->indexForAutoDowloadSize(), 0);

    // What is on disk reads back in a new archive.
    archive.setAutoDownloadLimitSize(52428800);
    plat::UserDefaults reread(temp / "defaults.json");
    SettingsArchiver again(reread, loginItem);
    EXPECT_EQ(again.mask(), archive.mask());
    EXPECT_EQ(again.autoDownloadLimitSize(), 52428800);
}

TEST_F(SettingsWindowTest, LaunchCheckBoxMakesAndRemovesTheAutostartEntryAndFollowsOutsideChanges) {
    controller->showWindowWithAction(0);
    const auto entry = loginItem->entryFile();
    controller->launchOnStartup().performClick();
    EXPECT_TRUE(std::filesystem::exists(entry));
    EXPECT_TRUE(controller->launchOnStartup().state());
    controller->launchOnStartup().performClick();
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(controller->launchOnStartup().state());

    controller->launchOnStartup().performClick();
    ASSERT_TRUE(std::filesystem::exists(entry));
    std::filesystem::remove(entry);  // the desktop's own settings, say
    EXPECT_TRUE(uitest::pumpUntil([&] { return !controller->launchOnStartup().state(); }, 10));
    ASSERT_TRUE(loginItem->enable());
    EXPECT_TRUE(uitest::pumpUntil([&] { return controller->launchOnStartup().state(); }, 10));
}

TEST_F(SettingsWindowTest, ActionChoosesTheViewAndTheTopEdgeStays) {
    controller->showWindowWithAction(0);
    EXPECT_TRUE(controller->chatSettingsShown());
    const plat::Rect first = controller->window()->contentRect();
    EXPECT_EQ(first.size.height, SettingsWindowController::kChatViewHeight + 80);
    struct Case {
        int action;
        bool chat;
        int tab;
    };
    for (const Case& c : {Case{1, false, 0}, Case{2, false, 1}, Case{0, true, 0}, Case{1, false, 0}}) {
        controller->showWindowWithAction(c.action);
        EXPECT_EQ(controller->chatSettingsShown(), c.chat) << c.action;
        if (!c.chat) EXPECT_EQ(controller->selectedSecurityTab(), c.tab) << c.action;
        const plat::Rect now = controller->window()->contentRect();
        EXPECT_EQ(now.origin.y + now.size.height, first.origin.y + first.size.height) << c.action;
        EXPECT_EQ(now.size.height,
                  (c.chat ? SettingsWindowController::kChatViewHeight : SettingsWindowController::kSecurityViewHeight) + 80);
    }
}

TEST_F(SettingsWindowTest, LogOutAsksFirstAndClosesTheWindow) {
    int logouts = 0;
    std::function<void()> pendingYes;
    SettingsWindowController::Links links;
    links.confirm = [&](const std::string& title, const std::string& text, std::function<void()> yes) {
        EXPECT_EQ(title, "Confirm");
        EXPECT_EQ(text, "Confirm.ConfirmLogout");
        pendingYes = std::move(yes);
    };
    links.logOut = [&] { ++logouts; };
    auto window = SettingsWindowController::make(archive, links);
    window->showWindowWithAction(1);
    window->logOutButton().performClick();
    EXPECT_EQ(logouts, 0);
    ASSERT_TRUE(pendingYes);
    pendingYes();
    EXPECT_EQ(logouts, 1);
    EXPECT_FALSE(window->window()->isVisible());
}

}  // namespace
