// The preferences window over a private settings archive and autostart
// folder: what a fresh archive shows, the radio groups, the size limit, the
// launch check box against the autostart entry, which view each action
// opens, the documents folder and sound pop-ups, and the blocked-users list
// over the chat model's own lists.

#include <gtest/gtest.h>

#include <fstream>

#include "account/common/LocalizedText.h"
#include "account/tab/BlockedTableController.h"
#include "account/tab/SettingsWindowController.h"
#include "chat/engine/BlockedUsersManager.h"
#include "chat/engine/ChatEngine.h"
#include "chat/engine/ChatManagersLink.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "platform/core/Log.h"
#include "platform/core/StandardFolders.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "store/SettingsArchiver.h"
#include "testsupport/TestEnvironment.h"
#include "uitest/UiTestEnvironment.h"

namespace {

using lumoro::SettingsArchiver;
using lumoro::SettingsWindowController;
namespace bit = lumoro::settings_bit;

// Holds one preferences window over files in a temporary folder. The members are built in
// declaration order, and the order matters: the archive needs the defaults and the login item, and
// the controller needs the archive. They go away in reverse, so the temporary folder is still
// there while the others are torn down.
class SettingsWindowTest : public ::testing::Test {
protected:
    SettingsWindowTest()
        : defaults(temp / "defaults.json"),
          loginItem(std::make_shared<lumoro::LaunchAtLogin>(temp / "autostart", "/usr/bin/lumoro-phone")),
          archive(defaults, loginItem),
          controller(SettingsWindowController::make(archive)) {}
    // The body of a destructor runs before the members are destroyed, so the window leaves the
    // screen while its controller and archive are still alive. The null check allows for a
    // controller that has no window; several tests show only a controller they make themselves.
    ~SettingsWindowTest() override {
        if (controller->window()) controller->window()->orderOut();
    }

    testsupport::TempDir temp;
    plat::UserDefaults defaults;
    // Shared with the archive, so a test can switch the autostart entry behind the window's back
    // and still act on the same object.
    std::shared_ptr<lumoro::LaunchAtLogin> loginItem;
    SettingsArchiver archive;
    std::shared_ptr<SettingsWindowController> controller;
};

TEST_F(SettingsWindowTest, FreshArchiveShowsItsMaskAndSizeLimit) {
    controller->showWindowWithAction(0);
    // 8856 is 8192 + 512 + 128 + 16 + 8, so five bits are set in a fresh archive. A change to the
    // defaults has to change this number and the lists of toggles below together.
    EXPECT_EQ(archive.mask(), 8856);
    // 10485760 is 10 * 1024 * 1024 bytes, the size that belongs to index 0 of the limit list.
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
    // This state comes from the autostart folder rather than from the mask, and nothing has made
    // an entry there yet.
    EXPECT_FALSE(controller->launchOnStartup().state());
    // Drawn even when no picture is wanted, so the drawing code runs in an ordinary test run too.
    // getenv gives null when the variable is not set, and then no file is written.
    controller->window()->displayIfNeeded();
    if (const char* out = std::getenv("LUMORO_SCREENSHOTS"))
        controller->window()->snapshot()->writePNG(std::filesystem::path(out) / "settings-general.png");
}

TEST_F(SettingsWindowTest, RowsAndChecksChangeOnlyTheirBitsAndAreSaved) {
    controller->showWindowWithAction(0);
    controller->sendMessageAs(1).performClick();
    // The sum spells out the move from the first row's bit to the second's: 8856 - 128 + 256 =
    // 8984. Comparing the whole mask, not just the group, also catches a click that disturbs an
    // unrelated bit.
    EXPECT_EQ(archive.mask(), 8856 - 128 + 256) << "only the send-as bits moved";
    EXPECT_TRUE(controller->sendMessageAs(1).state());
    EXPECT_FALSE(controller->sendMessageAs(0).state());
    // A second click on the chosen row would switch a plain check box off. A radio group has to
    // keep one row set, so the bit stays at 256.
    controller->sendMessageAs(1).performClick();
    EXPECT_EQ(archive.contain(bit::kSendKeyGroup), 256) << "the chosen row stays set";
    controller->onlineSettings(1).performClick();
    // contain() gives the bits of the group that are set, not a yes or no, so 1024 alone also
    // shows that the first row's bit was cleared.
    EXPECT_EQ(archive.contain(bit::kOnlineGroup), 1024);
    controller->toggleForFlag(bit::kAutoVideoGroup).performClick();
    EXPECT_TRUE(archive.checkMaskedSetting(bit::kAutoVideoGroup));

    struct Case {
        int index;
        int32_t bytes;
    };
    // The sizes are 50, 1000, 100 and 10 times 1048576 bytes; the largest, 1048576000, still fits
    // in int32_t. Index 0 comes last because a fresh archive already stands there, and choosing it
    // first would prove nothing.
    for (const Case& c : {Case{1, 52428800}, Case{3, 1048576000}, Case{2, 104857600}, Case{0, 10485760}}) {
        controller->downloadLimitChanged(c.index);
        EXPECT_EQ(archive.autoDownloadLimitSize(), c.bytes);
        EXPECT_EQ(controller->selectedLimitIndex(), c.index);
    }
    // An index outside the list, which ends at 3, falls back to the size of index 0 instead of
    // reading past the end.
    EXPECT_EQ(SettingsWindowController::downloadSizeForIndex(7), 10485760);
    // A stored size that matches no entry is shown as index 0. This goes straight to the archive,
    // since the window itself could only store a size from the list.
    archive.setAutoDownloadLimitSize(12345);
    EXPECT_EQ(controller->indexForAutoDowloadSize(), 0);

    // What is on disk reads back in a new archive.
    archive.setAutoDownloadLimitSize(52428800);
    // A second defaults object on the same path has to read the file, so equality here proves that
    // the changes were written. The limit was set to 52428800 just before because a fresh archive
    // would report 10485760 even if nothing had been saved.
    plat::UserDefaults reread(temp / "defaults.json");
    SettingsArchiver again(reread, loginItem);
    EXPECT_EQ(again.mask(), archive.mask());
    EXPECT_EQ(again.autoDownloadLimitSize(), 52428800);
}

TEST_F(SettingsWindowTest, LaunchCheckBoxMakesAndRemovesTheAutostartEntryAndFollowsOutsideChanges) {
    controller->showWindowWithAction(0);
    // Only the path is taken here; the file does not exist until the first click.
    const auto entry = loginItem->entryFile();
    controller->launchOnStartup().performClick();
    EXPECT_TRUE(std::filesystem::exists(entry));
    EXPECT_TRUE(controller->launchOnStartup().state());
    controller->launchOnStartup().performClick();
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(controller->launchOnStartup().state());

    // The entry is made once more so that there is something to delete from outside.
    controller->launchOnStartup().performClick();
    ASSERT_TRUE(std::filesystem::exists(entry));
    std::filesystem::remove(entry);  // the desktop's own settings, say
    // The file changes without a call to the controller, so the check box can only catch up while
    // the main loop runs. The wait ends as soon as the state flips and gives up after 10 seconds.
    EXPECT_TRUE(uitest::pumpUntil([&] { return !controller->launchOnStartup().state(); }, 10));
    // Enabled on the login item directly, not by a click, to show that the box follows a new entry
    // as well as a removed one.
    ASSERT_TRUE(loginItem->enable());
    EXPECT_TRUE(uitest::pumpUntil([&] { return controller->launchOnStartup().state(); }, 10));
}

TEST_F(SettingsWindowTest, ActionChoosesTheViewAndTheTopEdgeStays) {
    controller->showWindowWithAction(0);
    EXPECT_TRUE(controller->chatSettingsShown());
    const plat::Rect first = controller->window()->contentRect();
    // The content is 80 higher than the view inside it; the same 80 is added for the security view
    // below, so a change to one has to be made to both.
    EXPECT_EQ(first.size.height, SettingsWindowController::kChatViewHeight + 80);
    struct Case {
        int action;
        bool chat;
        int tab;
    };
    // The order covers the ways to switch: from chat to security, from one security tab to the
    // other, back to chat, and to security again. The last case also shows that tab 0 returns
    // after tab 1 was used earlier.
    for (const Case& c : {Case{1, false, 0}, Case{2, false, 1}, Case{0, true, 0}, Case{1, false, 0}}) {
        controller->showWindowWithAction(c.action);
        EXPECT_EQ(controller->chatSettingsShown(), c.chat) << c.action;
        // The tab has a meaning only while the security view is in front, so it is not compared
        // for action 0.
        if (!c.chat) EXPECT_EQ(controller->selectedSecurityTab(), c.tab) << c.action;
        const plat::Rect now = controller->window()->contentRect();
        // The y axis points up, so origin.y + height is the top edge. When the height changes, the
        // origin must move by the same amount the other way, or the title bar would jump as the
        // view is switched.
        EXPECT_EQ(now.origin.y + now.size.height, first.origin.y + first.size.height) << c.action;
        EXPECT_EQ(now.size.height,
                  (c.chat ? SettingsWindowController::kChatViewHeight : SettingsWindowController::kSecurityViewHeight) + 80);
    }
}

TEST_F(SettingsWindowTest, LogOutAsksFirstAndClosesTheWindow) {
    int logouts = 0;
    // The answer is kept instead of being given at once, which lets the test look at the state
    // between the question and the yes. These locals are declared before the window because the
    // links refer to them.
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
    // An assertion that stops the test, because calling an empty std::function throws.
    ASSERT_TRUE(pendingYes);
    pendingYes();
    EXPECT_EQ(logouts, 1);
    // Checked only after the yes: the window closes together with the log out, not when the button
    // is clicked.
    EXPECT_FALSE(window->window()->isVisible());
}

// Ending the other sessions asks first, then says on screen what came of it.
TEST_F(SettingsWindowTest, EndingOtherSessionsAsksAndSaysWhatCameOfIt) {
    // linked says whether the endOtherSessions link is set at all, sent what it returns. With no
    // link the user gets the same error as for a request that could not be sent, so the button
    // does not stay silent.
    struct Case {
        bool linked, sent;
        std::pair<std::string, std::string> alert;
    } cases[] = {
        {true, true, {"Settings.OtherSessionsEnded", "Settings.OtherSessionsEnded.Info"}},
        {true, false, {"Alert.Error", "Settings.OtherSessionsNotEnded"}},
        {false, false, {"Alert.Error", "Settings.OtherSessionsNotEnded"}},
    };
    for (const Case& c : cases) {
        std::function<void()> pendingYes;
        std::vector<std::pair<std::string, std::string>> alerts;
        int sends = 0;
        SettingsWindowController::Links links;
        links.confirm = [&](const std::string& title, const std::string& text, std::function<void()> yes) {
            EXPECT_EQ(title, "Confirm");
            EXPECT_EQ(text, "Confirm.TerminateSessions");
            pendingYes = std::move(yes);
        };
        links.alert = [&](const std::string& message, const std::string& info) { alerts.emplace_back(message, info); };
        // The comma operator counts the call first and then returns c.sent. Without a link the
        // std::function stays empty, and the controller has to test for that before calling it.
        if (c.linked) links.endOtherSessions = [&] { return ++sends, c.sent; };
        auto window = SettingsWindowController::make(archive, links);
        window->showWindowWithAction(1);
        window->endSessionsButton().performClick();
        EXPECT_EQ(sends, 0) << "nothing before the answer";
        ASSERT_TRUE(pendingYes);
        pendingYes();
        EXPECT_EQ(sends, c.linked ? 1 : 0);
        // Compares the whole list, so a second alert or one shown before the answer would fail as
        // well.
        EXPECT_EQ(alerts, (std::vector<std::pair<std::string, std::string>>{c.alert}));
        // Each case makes a controller of its own; its window is taken off the screen before the
        // next one is shown.
        window->window()->orderOut();
    }
}

// The documents folder pop-up: the chooser opens from its tag-1000 item only;
// a chosen folder is made with its parents and stored; one that cannot be
// made leaves the stored folder and says so; a cancel changes nothing.
TEST_F(SettingsWindowTest, DocumentsFolderChooserStoresMakesOrRefusesTheFolder) {
    std::optional<std::string> answer;
    int choosers = 0;
    std::vector<std::pair<std::string, std::string>> alerts;
    SettingsWindowController::Links links;
    links.chooseFolder = [&](plat::Window&, std::function<void(std::optional<std::string>)> ended) {
        ++choosers;
        // Answers inside the call, so the result can be checked right after the menu choice
        // without running the main loop.
        ended(answer);
    };
    links.alert = [&](const std::string& message, const std::string& info) { alerts.emplace_back(message, info); };
    auto window = SettingsWindowController::make(archive, links);
    window->showWindowWithAction(0);
    auto& popUp = window->documentsFolderButton();
    ASSERT_EQ(popUp.itemAtIndex(2)->tag(), SettingsWindowController::kChooseFolderTag);
    // With no folder stored, the first item carries the last path component of the downloads
    // folder, not the full path.
    EXPECT_EQ(popUp.itemAtIndex(0)->title(), plat::folders::downloads().filename().string());

    // From the shown menu, as a click would.
    popUp.performClick();
    auto shown = plat::ShownMenu::last();
    // Makes sure the menu on screen is this pop-up's own before an item is chosen from it by
    // index.
    ASSERT_TRUE(shown && shown->raw == &popUp.menu());
    // Neither docs nor deep exists yet, so the folder can only be made if its parents are made
    // too.
    answer = (temp / "docs" / "deep" / "Inbox").string();
    ASSERT_TRUE(plat::ShownMenu::choose(2));
    EXPECT_EQ(choosers, 1);
    EXPECT_EQ(archive.documentsFolder(), *answer);
    EXPECT_TRUE(std::filesystem::is_directory(*answer));
    // The pop-up returns to its first item after the choice. If it stayed on the chooser's item,
    // the button would show that item instead of the folder in use.
    EXPECT_EQ(popUp.indexOfSelectedItem(), 0);
    EXPECT_EQ(popUp.itemAtIndex(0)->title(), "Inbox");

    popUp.chooseItemAtIndex(0);
    EXPECT_EQ(choosers, 1) << "only the chooser's item opens the chooser";

    // A directory cannot be made below a regular file, whatever the rights of the user running the
    // test, so this path fails reliably. The temporary stream closes the file at the end of the
    // statement.
    std::ofstream(temp / "plain-file") << "x";
    struct Case {
        std::optional<std::string> chosen;
        bool alerted;
    };
    // Both cases leave the stored folder and the first item as they were; they differ only in the
    // alert. A cancel is the user's own choice and needs no message.
    for (const Case& c : {Case{std::nullopt, false}, Case{(temp / "plain-file" / "sub").string(), true}}) {
        alerts.clear();
        answer = c.chosen;
        popUp.chooseItemAtIndex(2);
        EXPECT_EQ(archive.documentsFolder(), (temp / "docs" / "deep" / "Inbox").string());
        EXPECT_EQ(popUp.indexOfSelectedItem(), 0);
        EXPECT_EQ(popUp.itemAtIndex(0)->title(), "Inbox");
        EXPECT_EQ(alerts.size(), c.alerted ? 1u : 0u);
        if (c.alerted)
            EXPECT_EQ(alerts.front(), std::make_pair(std::string("Settings.CantUpdateFolder"),
                                                     std::string("Settings.ChooseAnotherFolder")));
    }
    plat::UserDefaults reread(temp / "defaults.json");
    EXPECT_EQ(SettingsArchiver(reread, loginItem).documentsFolder(), (temp / "docs" / "deep" / "Inbox").string());
}

// The sound pop-up: the chosen sound, a separator, the others; an index past
// the separator names the sound one before it; the choice plays and moves first.
TEST_F(SettingsWindowTest, SoundPopUpStoresThePickedSoundAndPutsItFirst) {
    const auto sounds = plat::folders::home() / "Library/Sounds";
    std::filesystem::create_directories(sounds);
    // Written out of order and with one file of another type: the list below shows Alpha before
    // Beta, without their extensions, and leaves notes.txt out.
    for (const char* name : {"Beta.aiff", "Alpha.aiff", "notes.txt"}) std::ofstream(sounds / name) << "x";
    std::vector<std::string> played;
    // Read through the link by reference, so the end of the test can switch notifications off for
    // a window that already exists.
    bool notices = true;
    SettingsWindowController::Links links;
    links.playSound = [&](const std::string& name) { played.push_back(name); };
    links.offersNotifications = [&] { return notices; };
    auto window = SettingsWindowController::make(archive, links);
    window->showWindowWithAction(0);
    auto& popUp = window->soundNotificationsButton();
    // Reads the pop-up afresh at each call, because a choice rearranges its items. A separator is
    // written as "-" so that its position is compared too.
    auto titles = [&] {
        std::vector<std::string> all;
        for (int i = 0; i < popUp.numberOfItems(); ++i)
            all.push_back(popUp.itemAtIndex(i)->isSeparator() ? "-" : popUp.itemAtIndex(i)->title());
        return all;
    };
    const std::string standard = lumoro::localizedText("DefaultSoundName"), none = lumoro::localizedText("None");
    EXPECT_EQ(titles(), (std::vector<std::string>{standard, "-", none, "Alpha", "Beta"}));
    EXPECT_FALSE(window->soundNotificationsButton().isHidden());

    struct Case {
        int index;
        std::string stored;
        std::vector<std::string> after;
    };
    // Behind the pop-up is a list with the chosen sound first and no separator, so index i past
    // the separator means entry i - 1. In the second case the list is none, standard, Alpha, Beta,
    // and index 4 gives entry 3, Beta. Index 0 picks the chosen sound again: it is played once
    // more and nothing moves.
    const std::vector<Case> cases{
        {2, "None", {none, "-", standard, "Alpha", "Beta"}},
        {4, "Beta", {"Beta", "-", standard, none, "Alpha"}},
        {0, "Beta", {"Beta", "-", standard, none, "Alpha"}},
    };
    for (const Case& c : cases) {
        popUp.chooseItemAtIndex(c.index);
        // The archive holds the fixed name "None" while the menu shows the localized text, so the
        // stored choice does not depend on the language.
        EXPECT_EQ(archive.soundNotification(), c.stored) << c.index;
        EXPECT_EQ(played.back(), c.stored) << c.index;
        EXPECT_EQ(titles(), c.after) << c.index;
        EXPECT_EQ(popUp.indexOfSelectedItem(), 0);
    }
    // One sound for each choice, including the one that picked the current sound again.
    EXPECT_EQ(played.size(), cases.size());
    window->window()->displayIfNeeded();
    if (const char* out = std::getenv("LUMORO_SCREENSHOTS"))
        window->window()->snapshot()->writePNG(std::filesystem::path(out) / "settings-sounds.png");

    // A pop-up that no longer matches the sound list changes nothing.
    std::ofstream(sounds / "Gamma.aiff") << "x";
    // The folder now holds one sound more than the pop-up was built from. Index 3 exists in the
    // menu, yet the choice is dropped, since an index into an outdated menu could name another
    // sound.
    popUp.chooseItemAtIndex(3);
    EXPECT_EQ(archive.soundNotification(), "Beta");
    EXPECT_EQ(played.size(), cases.size());

    notices = false;
    // The link is asked again only through an update here; changing the flag alone does not touch
    // the views. The title is hidden along with the button so that no label is left on its own.
    window->updateUI();
    EXPECT_TRUE(window->soundNotificationsButton().isHidden());
    EXPECT_TRUE(window->soundNotificationTitle().isHidden());
}

// Adds a chat model that knows users 5 and 6, a blocked list that starts with user 5, and a picker
// that answers at once. Ids 404 and 405 are used by the tests as users the model does not know.
class BlockedUsersTabTest : public SettingsWindowTest {
protected:
    BlockedUsersTabTest() {
        lumoro::ChatEngine::start();
        lumoro::ChatEngine::install(nullptr, std::make_shared<lumoro::ChatManagersLink>());
        lumoro::UsersManager::sharedManager().add(
            {lumoro::TL_userContact::create(5, "Ann", "Lee", 0, "4930111", nullptr, nullptr),
             lumoro::TL_userContact::create(6, "Bo", "Ek", 0, "4930222", nullptr, nullptr)});
        blocked.add({lumoro::TL_contactBlocked::create(5, 1700000000)});
        // A plain pointer to a member of the fixture. The windows are locals of the test bodies,
        // so the tests' own references to them end before the manager does.
        links.blockedUsers = &blocked;
        // Notes what the controller passed and answers inside the call with whatever picked holds,
        // so a test sets picked before it clicks the button.
        links.pickUsers = [this](plat::View&, const std::vector<int32_t>& excluded, const std::string& title,
                                 std::function<void(std::vector<int32_t>)> done) {
            pickerExcluded = excluded;
            pickerTitle = title;
            done(picked);
        };
    }
    // The users manager and the installed managers link are shared by the whole process, so what
    // the constructor put there is taken back in reverse order before the next test. The base
    // class then puts its own window away.
    ~BlockedUsersTabTest() override {
        lumoro::UsersManager::sharedManager().drop();
        lumoro::ChatEngine::install(nullptr, nullptr);
    }
    lumoro::BlockedUsersManager blocked;
    SettingsWindowController::Links links;
    std::vector<int32_t> picked, pickerExcluded;
    std::string pickerTitle;
};

TEST_F(BlockedUsersTabTest, ListFollowsTheManagersEventsAndTheRemoveButtonTheSelection) {
    auto window = SettingsWindowController::make(archive, links);
    window->showWindowWithAction(2);
    EXPECT_EQ(window->selectedSecurityTab(), 1);
    auto& table = window->blockedTableView();
    ASSERT_EQ(table.blockedList().size(), 1u);
    EXPECT_EQ(table.cellTexts(0).first, "Ann Lee");
    EXPECT_EQ(table.cellTexts(0).second, lumoro::phoneWithFormat(*lumoro::UsersManager::sharedManager().find(5)));
    EXPECT_FALSE(window->removeFromBlockButton().isEnabled()) << "no row selected";
    table.selectRow(0);
    EXPECT_TRUE(window->removeFromBlockButton().isEnabled());

    // Changed on the manager itself, not through the window, so the row can only appear by way of
    // the manager's event. That is why the test runs the main loop before it looks.
    blocked.updateBlocked(6, true);
    blocked.updateBlocked(404, true);  // a user the chat model does not know
    // Stops the test on failure, since the lines below read the entries at index 1 and 2.
    ASSERT_TRUE(uitest::pumpUntil([&] { return table.blockedList().size() == 3; }, 5));
    EXPECT_EQ(table.numberOfRows(), 3u);
    EXPECT_EQ(table.blockedList()[1]->user_id, 6) << "a new entry is appended";
    // An unknown user still takes up a row, with both texts empty. Leaving the row out would make
    // row numbers and list entries drift apart.
    EXPECT_EQ(table.cellTexts(2), (std::pair<std::string, std::string>{}));
    blocked.updateBlocked(5, false);
    ASSERT_TRUE(uitest::pumpUntil([&] { return table.blockedList().size() == 2; }, 5));
    // Entry 5 is removed from the front, so user 6 moves from index 1 to index 0.
    EXPECT_EQ(table.blockedList()[0]->user_id, 6);
    EXPECT_EQ(table.numberOfRows(), 2u);

    window->window()->displayIfNeeded();
    if (const char* out = std::getenv("LUMORO_SCREENSHOTS"))
        window->window()->snapshot()->writePNG(std::filesystem::path(out) / "settings-blocked.png");
}

// The picker leaves out the users already blocked; a run goes one user at a
// time, drops a second run while it lasts and gives up when no answer comes.
TEST_F(BlockedUsersTabTest, BlockingRunsOneAtATimeAndGivesUpWithoutAnAnswer) {
    auto window = SettingsWindowController::make(archive, links);
    window->showWindowWithAction(2);
    auto& table = window->blockedTableView();
    // Shortens the wait for an answer to 0.3 seconds, well inside the 5 seconds the test later
    // allows for the run to give up.
    table.setRunAnswerSeconds(0.3);

    picked = {404, 405};  // unknown users: the manager refuses each at once
    window->addToBlocksButton().performClick();
    // Only user 5 is blocked at this point, so that is the whole list the picker is told to leave
    // out.
    EXPECT_EQ(pickerExcluded, (std::vector<int32_t>{5}));
    EXPECT_EQ(pickerTitle, lumoro::localizedText("Settings.BlockUsers"));
    // No main loop runs between the click and this check, so both refusals must have been handled
    // inside the click. A run has to cope with answers that arrive before the request call
    // returns.
    EXPECT_FALSE(table.isLocked()) << "every answer came";

    plat::log::Capture capture;
    picked = {6};  // a known user, with nothing to carry the request: refused at once
    window->addToBlocksButton().performClick();
    EXPECT_FALSE(table.isLocked()) << "the refusal came at once";

    // A service that never answers.
    blocked.setCarrier([](bool, std::shared_ptr<lumoro::TLApiObject>, lumoro::BlockedUsersManager::Completion) {});
    // Takes the request and drops its completion without calling it, so only the table's own time
    // limit can end the run.
    picked = {6, 404};
    // The run stops at user 6 and waits; user 404 is not yet asked about, as the table goes one at
    // a time.
    window->addToBlocksButton().performClick();
    EXPECT_TRUE(table.isLocked());
    picked = {405};
    window->addToBlocksButton().performClick();
    EXPECT_TRUE(table.isLocked()) << "the second run is dropped";
    // Without the time limit the table would stay locked for good and no further user could be
    // blocked or unblocked from it.
    ASSERT_TRUE(uitest::pumpUntil([&] { return !table.isLocked(); }, 5));
    EXPECT_TRUE(capture.contains("no answer to the block of user 6"));

    table.unblockSelected();  // nothing selected: locks, finds nothing, unlocks
    EXPECT_FALSE(table.isLocked());
}

}  // namespace
