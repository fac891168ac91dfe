// The account tab: its rows for each permission and flag combination, the
// profile editor, the peer-to-peer menu's report, the personal upload and
// the secondary SIP account form and list, against the HTTPS test service.

#include <fstream>
#include <set>
#include <thread>

#include "AlertRecorder.h"
#include "LoginTestSupport.h"
#include "account/common/LocalizedText.h"
#include "account/login/StoredUserInformation.h"
#include "account/registration/PictureTaker.h"
#include "account/tab/AccountHeadImage.h"
#include "account/tab/AccountSettingsViewController.h"
#include "account/tab/AudioP2PChoice.h"
#include "account/tab/PersonalFileUpload.h"
#include "account/tab/doubleAccountListController.h"
#include "account/tab/doubleAccounts.h"
#include "chat/engine/UsersManager.h"
#include "foundation/FileUtilsHost.h"
#include "foundation/Notification.h"
#include "foundation/NotificationCenter.h"
#include "foundation/NotificationNames.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "telephony/TelephonyNames.h"

using namespace logintest;
using lumoro::AccountSettingsViewController;

namespace {

// Path prefix under which the API's requests reach the test service. The tests below spell the
// prefix out again in their stubbed paths, as in "/new/rest/app/token/...", so changing it here
// means changing those strings too.
constexpr const char* kNewRoot = "/new";

class AccountTabTest : public LoginTest {
protected:
    // Points the API at the local service with the signed-in account's token, which the
    // peer-to-peer test later expects back as "Bearer " plus the token. The call id stored here is
    // what the secondary account tests expect to be sent as "primary_lumoro_id".
    AccountTabTest() {
        api.setMNewWebRoot(service.url(kNewRoot));
        api.setMToken(account.accessToken);
        api.setMTokenType("Bearer");
        store->setMCallId(std::string("7881234567"));
    }
    // Tests write the store's flags, the stored names and the own user before calling this,
    // because the checks made straight afterwards already expect them in the rows and the name
    // line. The result of view() is dropped: the call is made for its effect, so that rows and
    // fields are there to be read.
    std::shared_ptr<AccountSettingsViewController> makeTab(lumoro::AccountTabLinks links = {}) {
        auto tab = lumoro::OVViewController::make<AccountSettingsViewController>(plat::Rect{0, 0, 300, 700}, context,
                                                                                 std::move(links));
        tab->view();
        return tab;
    }
};

// The expected heights follow from 42 points a row plus 8. The twelve fixed rows give 12 * 42 + 8
// = 512, one optional row gives 13 * 42 + 8 = 554, and both give 14 * 42 + 8 = 596. A new fixed
// row therefore shifts every height in the table.
TEST_F(AccountTabTest, RowsAndListHeightFollowPermissionAndFlags) {
    const std::vector<std::string> always{"Account.EditProfile", "Account.UpdateProfilePhoto", "Resolution",
                                          "Audio p2p", "Account.CallQueue", "Account.AutoCallPhone"};
    const std::vector<std::string> tail{"Account.DoubleAccounts", "Document", "upload file", "Account.Control",
                                        "Account.ChatSettings", "Account.SecuritySettings"};
    struct Case {
        int permission;
        bool callCenter, ringGroups;
        std::vector<std::string> middle;
        double height;
    };
    // The first case has both flags set and still expects no optional row, so with permission 2
    // the flags have no effect. The other four go through all flag combinations under permission
    // 1, where each flag adds its own row and the call centre row comes before the ring groups
    // row.
    const std::vector<Case> cases{
        {2, true, true, {}, 512},
        {1, false, false, {}, 512},
        {1, true, false, {"Account.CallCenterProject"}, 554},
        {1, false, true, {"Account.RingGroups"}, 554},
        {1, true, true, {"Account.CallCenterProject", "Account.RingGroups"}, 596},
    };
    for (const auto& c : cases) {
        store->setPermissionType(c.permission);
        store->setIsHaveCallCenter(c.callCenter);
        store->setIsRingGroup(c.ringGroups);
        auto tab = makeTab();
        // The optional rows belong between the two fixed groups, and the comparison below is by
        // order as well as by content.
        std::vector<std::string> expected = always;
        expected.insert(expected.end(), c.middle.begin(), c.middle.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        const std::string label = "permission " + std::to_string(c.permission) + " cc " +
                                  std::to_string(c.callCenter) + " rg " + std::to_string(c.ringGroups);
        EXPECT_EQ(tab->rowKeys(), expected) << label;
        for (size_t i = 0; i < tab->rows().size(); ++i) {
            const plat::Rect frame = tab->rows()[i]->frame();
            EXPECT_EQ(frame.origin.y, 42.0 * i) << label << " row " << i;
            EXPECT_EQ(frame.size.height, 42.0);
            EXPECT_EQ(frame.origin.x, 20.0);
        }
        EXPECT_EQ(tab->defaultView()->frame().size.height, c.height) << label;
        EXPECT_EQ(tab->defaultView()->frame().origin.y, 210.0);
        // The row below "Account.AutoCallPhone" (y 210 + 210 in the content).
        EXPECT_EQ(tab->rowKeys()[6], c.middle.empty() ? "Account.DoubleAccounts" : c.middle.front()) << label;
        EXPECT_EQ(tab->rows()[6]->frame().origin.y, 252.0);
    }
}

TEST_F(AccountTabTest, TabDrawsInAWindow) {
    store->setPermissionType(1);
    store->setIsRingGroup(true);
    lumoro::StoredUserInformation(context).write({{"firstname", "Alice"}, {"lastname", "Liddell"}});
    auto tab = makeTab();
    plat::Window window(plat::Rect{100, 100, 300, 700});
    window.setContentView(tab->view());
    window.makeKeyAndOrderFront();
    window.displayIfNeeded();
    auto shot = window.snapshot();
    ASSERT_TRUE(shot);
    // The picture is written only when the environment variable names a folder. Without it the
    // test still draws the tab and requires that a snapshot comes back, but leaves no file behind.
    if (const char* out = std::getenv("LUMORO_SCREENSHOTS")) shot->writePNG(std::filesystem::path(out) / "account-tab.png");
    window.orderOut();
}

// The edit-mode switch: the row's title and the names change at once; the
// row list slides and the editor and the name line fade, each over 0.2 s
// with ease-out; once they have ended the list stands at 264 (editing) or
// 210, the editor is shown or hidden, the name line see-through or opaque
// (never hidden), and entering puts the caret after the first name.
TEST_F(AccountTabTest, TheEditModeSwitchSlidesAndFadesAndEndsInItsState) {
    auto& users = lumoro::UsersManager::sharedManager();
    users.add({lumoro::TL_userSelf::create(8003, "Ann", "Lee", "", nullptr, nullptr, false)});
    // The users manager is shared by the whole process, so the own user added above would show up
    // in later tests. A destructor clears it even when a failing ASSERT leaves the test early, and
    // since it is declared before the tab and the window, it runs after both are gone.
    struct Dropped {
        ~Dropped() { lumoro::UsersManager::sharedManager().drop(); }
    } dropUsers;
    auto tab = makeTab();
    plat::Window shown(plat::Rect{100, 100, 300, 700});
    shown.setContentView(tab->view());
    shown.makeKeyAndOrderFront();
    std::vector<int> switched;
    // The observer reports a state once its switch has ended, not when the row is clicked. The
    // loop uses the growing list as its signal that the final positions may be read.
    tab->setModeSwitchObserver([&](int state) { switched.push_back(state); });
    struct Case {
        int state;
        const char* title;
        double listY;
        bool editorHidden;
        double nameOpacity;
    };
    // The order matters: both rounds click the same row, which toggles the mode. The tab starts in
    // state 0, so the first click has to lead to 1 and the second back to 0.
    const Case cases[] = {{1, "Profile.Done", 264, false, 0}, {0, "Account.EditProfile", 210, true, 1}};
    for (const Case& c : cases) {
        const size_t before = switched.size();
        tab->rows()[0]->performClick();
        EXPECT_EQ(tab->rows()[0]->title(), lumoro::localizedText(c.title)) << c.state;
        EXPECT_EQ(tab->firstNameField()->stringValue(), "Ann") << c.state;
        EXPECT_FALSE(tab->editView()->isHidden()) << "the editor shows while it fades, state " << c.state;
        // These are looked up right after the click, before the event loop is pumped, while the
        // animations are still attached to their layers. The same list is used after the switch to
        // check that each of them has been removed.
        const std::pair<plat::View*, const char*> animated[] = {
            {tab->defaultView().get(), "slide"}, {tab->editView().get(), "opacity"}, {tab->nameTextField().get(), "opacity"}};
        for (const auto& [view, key] : animated) {
            auto animation = view->layer() ? view->layer()->animationForKey(key) : nullptr;
            ASSERT_TRUE(animation) << key << ", state " << c.state;
            EXPECT_EQ(animation->duration(), AccountSettingsViewController::kSwitchSeconds);
            EXPECT_EQ(animation->timingFunction(), plat::TimingFunction::EaseOut);
        }
        // The limit of 5 seconds is only a ceiling for animations of 0.2 seconds. Asking for
        // exactly one more entry also catches a switch that reports itself more than once by that
        // time.
        ASSERT_TRUE(uitest::pumpUntil([&] { return switched.size() == before + 1; }, 5)) << c.state;
        EXPECT_EQ(switched.back(), c.state);
        EXPECT_EQ(tab->defaultView()->frame().origin.y, c.listY) << c.state;
        EXPECT_EQ(tab->editView()->isHidden(), c.editorHidden) << c.state;
        EXPECT_FALSE(tab->nameTextField()->isHidden()) << c.state;
        EXPECT_EQ(tab->nameTextField()->layer()->opacity(), c.nameOpacity) << c.state;
        for (const auto& [view, key] : animated) EXPECT_FALSE(view->layer()->animationForKey(key)) << key;
        // Only entering edit mode moves the keyboard focus. Location 3 with length 0 is a bare
        // caret behind the three letters of "Ann", not a selection of the name.
        if (c.state == 1) {
            auto* editor = tab->firstNameField()->currentEditor();
            ASSERT_TRUE(editor) << "the first name has the keyboard";
            EXPECT_EQ(editor->selectedRange().location, 3);
            EXPECT_EQ(editor->selectedRange().length, 0);
        }
    }
    shown.orderOut();
}

// A window shorter than the list: the scroller reaches every row, in both
// modes, and a wheel turn moves the rows up.
TEST_F(AccountTabTest, EveryRowIsReachedByScrollingInAShortTab) {
    // Permission 1 with both flags gives the longest list, 14 rows. Their 14 * 42 = 588 points
    // alone exceed the 560 points of the tab made below, so the last row can't be seen without
    // scrolling.
    store->setPermissionType(1);
    store->setIsHaveCallCenter(true);
    store->setIsRingGroup(true);
    // Made directly because makeTab() has a fixed height of 700.
    auto tab = lumoro::OVViewController::make<AccountSettingsViewController>(plat::Rect{0, 0, 300, 560}, context);
    tab->view();
    auto& scroll = *tab->scrollView();
    EXPECT_TRUE(scroll.hasVerticalScroller());
    // State 0 comes twice, so that the layout is checked as first shown, while editing, and again
    // after editing has moved the list down and back. The frames are read straight after setState,
    // with no pumping in between, so the new layout has to be in place when the call returns.
    for (int state : {0, 1, 0}) {
        tab->setState(state, false);
        const auto last = tab->rows().back();
        // The row's frame is relative to the list, while the scroller works in the document view's
        // coordinates. The bounds are converted first, otherwise the list's own offset of 210 or
        // 264 would be missing from the comparison.
        const plat::Rect inDocument = last->convertRectTo(last->bounds(), scroll.documentView());
        EXPECT_GE(scroll.documentView()->frame().size.height, inDocument.origin.y + inDocument.size.height)
            << "state " << state;
        // A target far below the content is cut back to the lowest position allowed, which scrolls
        // to the very end without having to know the content's height.
        scroll.contentView()->scrollToPoint(scroll.contentView()->constrainScrollPoint({0, 1e6}));
        const plat::Rect visible = scroll.documentVisibleRect();
        // Half a point of tolerance absorbs rounding in the scroll position. The check after it
        // makes sure that the view really scrolled, since a window tall enough for everything
        // would satisfy this one at y 0.
        EXPECT_LE(inDocument.origin.y + inDocument.size.height, visible.origin.y + visible.size.height + 0.5)
            << "state " << state << ": the last row shows at the bottom";
        EXPECT_GT(visible.origin.y, 0) << "state " << state;
        // Back to the top, so that the next state starts from the same position and its scroll to
        // the end is a fresh one.
        scroll.contentView()->scrollToPoint({0, 0});
    }
}

// The head image: downloaded from the download root and kept in the card
// folder; then read from there; a reply that is no picture keeps the
// placeholder and stores nothing; no picture name shows the placeholder.
TEST_F(AccountTabTest, HeadImageIsDownloadedOnceAndKeptAndANonPictureChangesNothing) {
    api.setMDownloadUrlRoot(service.url("/files/"));
    auto picture = plat::Image::filled({40, 30}, plat::Color::rgb(0.2, 0.5, 0.8));
    service.reply("GET", "/files/heads/alice.png", Reply::text(picture->pngData(), "image/png"));
    service.reply("GET", "/files/heads/broken.png", Reply::text("<html>not found</html>", "text/html"));
    const auto cardFolder = context.folders->folderPathForFileType(1);
    struct Case {
        std::string headimage;
        bool served;  // the service still answers
        plat::Size shown;
    };
    // The tab's own grey disc stays when a reply is no picture; with no
    // picture named the tab shows the contacts art (the disc where the
    // bundle has none).
    const plat::Size disc{AccountSettingsViewController::kAvatarSize, AccountSettingsViewController::kAvatarSize};
    // The expected size is worked out at run time, because the bundle of the test run may or may
    // not hold the art. When it can't be loaded, the disc's size is expected instead.
    const auto art = plat::Image::fromFile(plat::bundle::resourcePath("TabIconContacts", "png"));
    const plat::Size noPicture = art ? art->size() : disc;
    // The cases share one card folder and depend on their order. The first downloads alice.png and
    // leaves it in the folder; the last asks for the same name with the service stopped, so its
    // picture can only come from that file. It has to stay last, since nothing can be downloaded
    // after the stop.
    for (const Case& c : {Case{"heads/alice.png", true, {40, 30}}, Case{"heads/broken.png", true, disc},
                          Case{"", true, noPicture}, Case{"heads/alice.png", false, {40, 30}}}) {
        if (!c.served) service.stop();
        lumoro::StoredUserInformation(context).write({{"firstname", "Alice"}, {"headimage", c.headimage}});
        // Requests add up over the cases, so each one compares against the count taken before its
        // own tab is made.
        const size_t before = service.requestsTo("GET", "/files/" + c.headimage).size();
        auto tab = makeTab();
        // When a placeholder is expected, its size can't serve as a signal that loading is over.
        // The test waits for the request to arrive, if a picture is named at all, and then pumps a
        // little longer so that a wrong picture would have time to appear. A real picture can be
        // waited for directly by its size.
        if (c.shown == disc || c.shown == noPicture) {
            if (!c.headimage.empty())
                EXPECT_TRUE(uitest::pumpUntil(
                    [&] { return service.requestsTo("GET", "/files/" + c.headimage).size() > before; }, 10));
            uitest::pumpFor(0.3);
        } else {
            ASSERT_TRUE(uitest::pumpUntil([&] { return tab->avatarImageView()->image()->size() == c.shown; }, 10))
                << c.headimage;
        }
        EXPECT_EQ(tab->avatarImageView()->image()->size(), c.shown) << c.headimage;
        if (c.headimage.empty()) continue;
        const auto kept = lumoro::AccountHeadImage::cacheFile(cardFolder, c.headimage);
        // Only the 40 by 30 picture may leave a file. The HTML reply for broken.png must not, or a
        // later tab would read the bad file instead of asking again.
        EXPECT_EQ(std::filesystem::exists(kept), c.shown == plat::Size(40, 30)) << c.headimage;
        if (c.served) EXPECT_EQ(service.requestsTo("GET", "/files/" + c.headimage).size(), before + 1) << c.headimage;
    }
    // The extension is taken from the part before the question mark, so the ".png" in the query
    // doesn't count. A name without an extension gets ".jpg", and the file name itself is the MD5
    // of the whole picture name, which keeps slashes out of it.
    EXPECT_EQ(lumoro::AccountHeadImage::cacheFile(cardFolder, "a/b.gif?x.png").extension(), ".gif");
    EXPECT_EQ(lumoro::AccountHeadImage::cacheFile(cardFolder, "a/b").filename().string(),
              lumoro::lumRestfulAPI::stringMD5("a/b") + ".jpg");
}

// The photo row: the picture taker's picture goes to the photo update and
// into the avatar; one under 100 points on a side is refused with an alert.
TEST_F(AccountTabTest, PhotoRowRefusesASmallPictureAndHandsOnALargerOne) {
    // Stands in for the system's picture sheet and hands over the prepared picture before
    // beginPictureTakerSheet returns. That is why the loop below can check alerts and avatar right
    // after the click, without pumping.
    struct Taker : lumoro::PictureTaker {
        plat::ImagePtr next;
        void beginPictureTakerSheet(plat::Window*, const Options& options, Completion completion) override {
            EXPECT_EQ(options.outputImageMaxSize, (plat::Size{640, 640}));
            completion(kReturnOK, next);
        }
    };
    auto taker = std::make_shared<Taker>();
    auto host = std::make_shared<foundationtest::AlertRecorder>();
    lumoro::PictureTaker::install(taker);
    lumoro::FileUtilsHost::install(host);
    std::vector<plat::ImagePtr> sent;
    lumoro::AccountTabLinks links;
    links.updateChatPhoto = [&](plat::ImagePtr picture) { sent.push_back(picture); };
    auto tab = makeTab(links);
    // Kept as a pointer: the later comparisons ask whether the avatar still holds this very image
    // object, not merely one that looks the same.
    const auto placeholder = tab->avatarImageView()->image();
    struct Case {
        plat::Size size;
        bool accepted;
    };
    // The limit applies to each side on its own, so 99 by 300 and 300 by 99 both fail although one
    // side is ample. Exactly 100 by 100 passes, which makes the limit inclusive.
    for (const Case& c : {Case{{99, 300}, false}, Case{{300, 99}, false}, Case{{100, 100}, true}}) {
        taker->next = plat::Image::filled(c.size, plat::Color::rgb(0.9, 0.3, 0.1));
        host->alerts.clear();
        tab->rowForKey("Account.UpdateProfilePhoto")->performClick();
        EXPECT_EQ(host->alerts.size(), c.accepted ? 0u : 1u) << c.size.width;
        if (!c.accepted) {
            EXPECT_EQ(host->alerts.front(), std::make_pair(lumoro::localizedText("Profile.SmallPhoto"),
                                                           lumoro::localizedText("App.MinPhotoSize")));
            EXPECT_EQ(tab->avatarImageView()->image(), placeholder);
        }
    }
    // One entry after three clicks shows that neither of the refused pictures was handed on for
    // the photo update.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->size(), (plat::Size{100, 100}));
    EXPECT_NE(tab->avatarImageView()->image(), placeholder);
    EXPECT_EQ(tab->state(), 0) << "the photo row leaves the mode alone";
    lumoro::PictureTaker::install(nullptr);
    lumoro::FileUtilsHost::install(nullptr);
}

TEST_F(AccountTabTest, RowsOpenTheirScreensWithANewControllerEachClick) {
    std::vector<int> settingsActions;
    std::vector<std::shared_ptr<lumoro::OVViewController>> sheets;
    lumoro::AccountTabLinks links;
    links.showSettingsWindow = [&](int action) { settingsActions.push_back(action); };
    links.presentSheet = [&](std::shared_ptr<lumoro::OVViewController> sheet, const std::string&) {
        // Keeping the controllers alive is what makes the comparison at the end mean something. If
        // the first were destroyed before the second click, a new one could be given the same
        // address and look like the old one.
        sheets.push_back(sheet);
        return std::function<void()>();
    };
    auto tab = makeTab(links);
    tab->rowForKey("Account.ChatSettings")->performClick();
    tab->rowForKey("Account.SecuritySettings")->performClick();
    // The two rows share one link and differ only in the number they pass: 0 for the chat settings
    // and 1 for the security settings.
    EXPECT_EQ(settingsActions, (std::vector<int>{0, 1}));
    tab->rowForKey("Account.DoubleAccounts")->performClick();
    tab->rowForKey("Account.DoubleAccounts")->performClick();
    ASSERT_EQ(sheets.size(), 2u);
    EXPECT_NE(sheets[0], sheets[1]);
}

// The toolbar's profile form may rename the own user before the tab is
// first shown: the tab then names her as she is, not as she signed in.
TEST_F(AccountTabTest, ATabMadeAfterARenameNamesTheOwnUserAsSheIsNow) {
    // The stored last name and the own user's differ on purpose, "Able" against "Walker", so the
    // name line shows which of the two sources won.
    lumoro::StoredUserInformation(context).write({{"firstname", "Alice"}, {"lastname", "Able"}});
    lumoro::UsersManager::sharedManager().add(
        {lumoro::TL_userSelf::create(8001, "Alice", "Walker", "", nullptr, nullptr, false)});
    struct Dropped {
        ~Dropped() { lumoro::UsersManager::sharedManager().drop(); }
    } dropUsers;
    EXPECT_EQ(makeTab()->nameTextField()->stringValue(), "Alice Walker");
}

TEST_F(AccountTabTest, StoredUserNameShowsAndProfileEditingCutsAndKeepsNames) {
    lumoro::StoredUserInformation(context).write(
        {{"firstname", "Alice"}, {"lastname", "Liddell"}, {"displayname", "Al"}});
    auto& users = lumoro::UsersManager::sharedManager();
    // The own user has no names, so the name line falls back to the stored ones and shows "Alice
    // Liddell (Al)". The editor doesn't fall back in this case and opens empty, as checked further
    // down.
    users.add({lumoro::TL_userSelf::create(8001, "", "", "", nullptr, nullptr, false)});
    struct Dropped {
        ~Dropped() { lumoro::UsersManager::sharedManager().drop(); }
    } dropUsers;
    int renamed = 0;
    // The number is never read. The shared pointer is the identity under which the observer is
    // registered, and the same pointer removes it at the end, before the counter captured by
    // reference goes out of scope.
    auto listener = std::make_shared<int>(0);
    lumoro::Notification::addObserver(listener, lumoro::USER_UPDATE_NAME,
                                      [&](const lumoro::NotificationEvent&) { ++renamed; });
    auto tab = makeTab();
    std::vector<int> switched;
    tab->setModeSwitchObserver([&](int state) { switched.push_back(state); });
    EXPECT_EQ(tab->nameTextField()->stringValue(), "Alice Liddell (Al)");
    EXPECT_TRUE(tab->editView()->isHidden());

    tab->rowForKey("Account.EditProfile")->performClick();
    EXPECT_EQ(tab->state(), 1);
    EXPECT_FALSE(tab->editView()->isHidden());
    ASSERT_TRUE(uitest::pumpUntil([&] { return switched.size() == 1; }, 5)) << "the switch's animations end";
    EXPECT_EQ(tab->defaultView()->frame().origin.y, 264.0);
    EXPECT_EQ(tab->rows()[0]->title(), lumoro::localizedText("Profile.Done"));
    EXPECT_EQ(tab->firstNameField()->stringValue(), "") << "the own user has no names yet";

    // The opening tag is 17 characters long, so the cut at 30 keeps it whole, followed by 13 of
    // the 1000 letters, and loses the closing tag. The result has to appear literally in the
    // field, the name line and the user model.
    const std::string markup = "<b onclick=\"x()\">" + std::string(1000, 'n') + "</b>";
    tab->firstNameField()->setStringValue(markup);
    tab->lastNameField()->setStringValue("Ünïcødé-Läst");
    // Return in the last-name field saves and leaves edit mode.
    tab->lastNameField()->action()();
    EXPECT_EQ(tab->state(), 0);
    ASSERT_TRUE(uitest::pumpUntil([&] { return switched.size() == 2; }, 5));
    EXPECT_EQ(tab->defaultView()->frame().origin.y, 210.0);
    EXPECT_EQ(tab->firstNameField()->stringValue(), markup.substr(0, 30)) << "cut to 30 units, shown as text";
    EXPECT_EQ(tab->lastNameField()->stringValue(), "Ünïcødé-Läst");
    EXPECT_EQ(tab->rows()[0]->title(), lumoro::localizedText("Account.EditProfile"));
    EXPECT_EQ(tab->nameTextField()->stringValue(), markup.substr(0, 30) + " Ünïcødé-Läst (Al)")
        << "the name line follows the own user; the stored display name stays";
    auto self = lumoro::UsersManager::currentUser();
    ASSERT_TRUE(self);
    EXPECT_EQ(self->first_name, markup.substr(0, 30)) << "the chat model's own user took the names";
    EXPECT_EQ(self->last_name, "Ünïcødé-Läst");
    EXPECT_TRUE(uitest::pumpUntil([&] { return renamed >= 1; }, 5)) << "the name change is announced";
    // An own user made before the directory answered holds its number as
    // its first name: the editor offers the stored names instead.
    users.drop();
    users.add({lumoro::TL_userSelf::create(8002, "7881234567", "", "7881234567", nullptr, nullptr, false)});
    auto fresh = makeTab();
    fresh->rowForKey("Account.EditProfile")->performClick();
    EXPECT_EQ(fresh->firstNameField()->stringValue(), "Alice");
    EXPECT_EQ(fresh->lastNameField()->stringValue(), "Liddell");
    lumoro::Notification::removeObserver(listener);
    // 29 letters and one emoji make 31 units, since the emoji counts as two. Cutting at exactly 30
    // would leave half a character, so the result stays at 29.
    EXPECT_EQ(AccountSettingsViewController::cutName(std::string(29, 'a') + "\xF0\x9F\x98\x80"), std::string(29, 'a'))
        << "a character of two units that would pass 30 is left out whole";
}

TEST_F(AccountTabTest, PeerToPeerMenuSendsThePlatformAndTheChosenValueAndTicksTheChoice) {
    service.reply("POST", "/new/rest/app/token/client/setParams", Reply::json({{"status", "ok"}}));
    // A support value of 1 alone ticks nothing but "Off": the menu follows a choice the user has
    // made, and none has been made yet.
    store->setAudio_support_p2p(1);
    auto tab = makeTab();
    // The menu's titles, the ticked one marked.
    const auto titles = [&] {
        std::vector<std::string> shown;
        const plat::MenuPtr menu = tab->AudioP2PMenu();
        for (const auto& item : menu->items()) shown.push_back(item->title());
        return shown;
    };
    // Nothing chosen yet: peer-to-peer audio is off, as "Close" leaves it.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Default", "On", "\u2713 Off"}));
    struct Case {
        lumoro::AudioP2POption option;
        std::string body;
        int32_t value;
        std::vector<std::string> titles;
    };
    // "Close" stands between the two options that send 1, so the stored value has to change in
    // each round. "Default" following a 0 can't pass on a value left over from "Open".
    for (const Case& c : {Case{lumoro::AudioP2POption::Open, "platform=mac&audio_support_p2p=1", 1,
                               {"Default", "\u2713 On", "Off"}},
                          Case{lumoro::AudioP2POption::Close, "platform=mac&audio_support_p2p=0", 0,
                               {"Default", "On", "\u2713 Off"}},
                          // "Default" gives the same 1 as "Open": the choice, not the value, is ticked.
                          Case{lumoro::AudioP2POption::Default, "platform=mac&audio_support_p2p=1", 1,
                               {"\u2713 Default", "On", "Off"}}}) {
        // Without this, waitForRequest could be satisfied by the request of an earlier round.
        service.clearRequests();
        lumoro::chooseAudioP2P(c.option, *store, api);
        auto request = service.waitForRequest("POST", "/new/rest/app/token/client/setParams");
        ASSERT_TRUE(request);
        EXPECT_EQ(request->body, c.body);
        EXPECT_EQ(request->header("Authorization"), "Bearer " + account.accessToken);
        EXPECT_EQ(store->is_support_p2p(), c.value);
        EXPECT_EQ(titles(), c.titles);
    }
    // The session's end forgets the choice with the value.
    store->endSession();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Default", "On", "\u2713 Off"}));
}

struct UploadAlert {
    std::string message, info;
};

TEST_F(AccountTabTest, ThreeFilesMakeThreeUploadsAndEachReplyItsAlert) {
    const std::string path = "/new/rest/app/token/user/uploadFiles";
    // The replies are given out in order of arrival, and nothing here fixes which file arrives
    // first. The test therefore compares the contents as a set and counts the alerts. The empty
    // object has no status and counts as a failure, hence one success and two failures.
    service.replySequence("POST", path,
                          {Reply::json({{"status", "ok"}}), Reply::json({{"status", "fail"}}), Reply::json(plat::Value::object())});
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 3; ++i) {
        files.push_back(temp / ("doc" + std::to_string(i) + ".txt"));
        // The stream is a temporary that closes at the end of the statement, so each file is
        // completely written before the upload opens it.
        std::ofstream(files.back()) << "content " << i;
    }
    std::vector<UploadAlert> alerts;
    lumoro::PersonalFileUpload upload(api, [&](const std::string& m, const std::string& i) { alerts.push_back({m, i}); });
    upload.upload(files);
    ASSERT_TRUE(uitest::pumpUntil([&] { return alerts.size() == 3; }, 15));
    const auto posts = service.requestsTo("POST", path);
    ASSERT_EQ(posts.size(), 3u);
    std::set<std::string> contents;
    for (const auto& post : posts) {
        EXPECT_EQ(post.field("folder"), "user");
        EXPECT_EQ(post.field("desc"), "personal");
        contents.insert(post.files.at("file").content);
    }
    EXPECT_EQ(contents, (std::set<std::string>{"content 0", "content 1", "content 2"}));
    int ok = 0, failed = 0;
    for (const auto& alert : alerts) {
        if (alert.message == lumoro::localizedText("App.Name") && alert.info == lumoro::localizedText("Upload successful")) ++ok;
        if (alert.message == lumoro::localizedText("Alert") && alert.info == lumoro::localizedText("Upload fail")) ++failed;
    }
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(failed, 2);
}

TEST_F(AccountTabTest, UploadRefusesBadFilesAndATransportFailureShowsNothing) {
    std::vector<UploadAlert> alerts;
    lumoro::PersonalFileUpload upload(api, [&](const std::string& m, const std::string& i) { alerts.push_back({m, i}); });
    const auto empty = temp / "empty.bin";
    std::ofstream(empty).close();
    const auto folder = temp / "a-folder";
    std::filesystem::create_directories(folder);
    // A missing file, a file of zero bytes and a folder are all refused before anything is sent.
    // The alerts are already there when upload() returns, so nothing is pumped before counting
    // them.
    upload.upload({temp / "vanished.txt", empty, folder});
    EXPECT_EQ(alerts.size(), 3u) << "each bad file is named in an alert";
    for (const auto& alert : alerts) EXPECT_EQ(alert.message, lumoro::localizedText("Alert"));
    EXPECT_TRUE(service.requestsTo("POST", "/new/rest/app/token/user/uploadFiles").empty());

    // A reply that is no JSON reads as a failed upload.
    alerts.clear();
    service.reply("POST", "/new/rest/app/token/user/uploadFiles", Reply::text("<html>oops</html>"));
    const auto file = temp / "one.txt";
    std::ofstream(file) << "x";
    upload.upload({file});
    ASSERT_TRUE(uitest::pumpUntil([&] { return alerts.size() == 1; }, 10));
    EXPECT_EQ(alerts[0].info, lumoro::localizedText("Upload fail"));

    // The service gone: logged only.
    alerts.clear();
    service.stop();
    plat::log::Capture log;
    upload.upload({file});
    // A failed connection shows no alert, so there is nothing visible to wait for. The test waits
    // until no HTTP request is running and then pumps a moment longer, so that an alert raised
    // late would still be caught.
    ASSERT_TRUE(uitest::pumpUntil([] { return lumoro::HttpClient::shared().inFlight() == 0; }, 15));
    uitest::pumpFor(0.2);
    EXPECT_TRUE(alerts.empty());
}

class SecondaryAccountsTest : public AccountTabTest {
protected:
    static constexpr const char* kList = "/new/rest/app/token/user/getUserSecondaryList";
    static constexpr const char* kAdd = "/new/rest/app/token/user/addUserSecondary";
    static constexpr const char* kUpdate = "/new/rest/app/token/user/updateUserSecondary";
    static constexpr const char* kDelete = "/new/rest/app/token/user/deleteUserSecondary";

    // The phone is "60" followed by the given id, so entry("602") has the phone "60602" while its
    // "sip_authid" stays "602". The tests rely on this to tell the two fields apart in forms and
    // requests.
    plat::Value entry(const std::string& authId) const {
        return {{"account_id", 7},         {"phone", "60" + authId}, {"sip_authid", authId},
                {"sip_passwd", "pw-" + authId}, {"sip_realm", "pbx.test"},  {"transport", "TCP"},
                {"port", 5070},            {"primary_lumoro_id", "7881234567"}};
    }
    // The callback takes the place of showing a form: it keeps the form in the fixture, builds its
    // view and counts dismissals. Capturing the fixture is sound because the list is local to the
    // test body and ends before the fixture does.
    std::shared_ptr<lumoro::doubleAccountListController> makeList() {
        auto list = lumoro::OVViewController::make<lumoro::doubleAccountListController>(
            *store, api, [this](const std::shared_ptr<lumoro::doubleAccounts>& form) {
                forms.push_back(form);
                form->view();
                form->setDismissHandler([this] { ++dismissals; });
            });
        list->view();
        return list;
    }
    std::vector<std::shared_ptr<lumoro::doubleAccounts>> forms;
    int dismissals = 0;
};

// Each row says what came of its account's registration: none yet (it
// registers at the next sign-in), registering, registered, or failed with
// the code; the engine's account number is the entry's "account_id" plus 1.
TEST_F(SecondaryAccountsTest, EachRowSaysWhatCameOfItsRegistration) {
    auto list = makeList();
    const plat::Value first = entry("603");  // account_id 7: engine account 8
    plat::Value second = entry("604");
    second["account_id"] = 1;
    plat::Value third = entry("605");
    third["account_id"] = 2;
    EXPECT_EQ(list->registrationText(first), lumoro::localizedText("Account.SecondaryRegistersNext"));
    std::vector<int> asked;
    // Answers with a SIP status, with the marker for a registration in progress, or with nothing
    // when the account is unknown. The numbers asked for are recorded to check the offset: an
    // "account_id" of 7 has to arrive here as 8.
    list->setRegistrationOf([&](int number) -> std::optional<int32_t> {
        asked.push_back(number);
        if (number == 2) return 200;
        if (number == 3) return 408;
        if (number == 4) return lumoro::doubleAccountListController::kRegistering;
        return std::nullopt;
    });
    EXPECT_EQ(list->registrationText(first), lumoro::localizedText("Account.SecondaryRegistersNext"));
    EXPECT_EQ(list->registrationText(second), lumoro::localizedText("Account.SecondaryRegistered"));
    EXPECT_EQ(list->registrationText(third), lumoro::localizedText("Account.SecondaryRegistrationFailed") + " (408)");
    plat::Value fourth = entry("607");
    fourth["account_id"] = 3;
    EXPECT_EQ(list->registrationText(fourth), lumoro::localizedText("Account.SecondaryRegistering"));
    // The 8 appears once although the first entry's text was read twice, because the first reading
    // came before this lookup was set.
    EXPECT_EQ(asked, (std::vector<int>{8, 2, 3, 4}));
    plat::Value unnumbered = entry("606");
    // An entry without an "account_id" must still give a text, and it reads like an account that
    // hasn't registered yet.
    unnumbered.erase("account_id");
    EXPECT_EQ(list->registrationText(unnumbered), lumoro::localizedText("Account.SecondaryRegistersNext"));
}

// A registration answer, posted from the SIP stack's thread, redraws the
// open list's rows on the main thread, so a failure shows while it is open.
TEST_F(SecondaryAccountsTest, ARegistrationAnswerRedrawsTheOpenList) {
    service.reply("POST", kList, Reply::json({{"status", "ok"}, {"results", plat::Value::array({entry("601")})}}));
    auto list = makeList();
    ASSERT_TRUE(uitest::pumpUntil([&] { return list->rowViews().size() == 1; }, 10));
    const int before = list->reloads();
    // The join only ensures that the post has been made. The redraw needs the main thread's loop,
    // which runs in the pumpUntil below.
    std::thread([] {
        lumoro::NotificationCenter::defaultCenter().post(lumoro::SECONDARYREGISTRATION);
    }).join();
    EXPECT_TRUE(uitest::pumpUntil([&] { return list->reloads() > before; }, 10));
    EXPECT_EQ(list->rowViews().size(), 1u);
}

TEST_F(SecondaryAccountsTest, AddedAccountReachesTheServiceWholeAndTheListReloads) {
    // The first reply serves the list's own loading and is empty; the second serves the reload
    // after the account was added. Seeing one row at the end therefore proves that the list asked
    // again and didn't insert the row by itself.
    service.replySequence("POST", kList,
                          {Reply::json({{"status", "ok"}, {"results", plat::Value::array()}}),
                           Reply::json({{"status", "ok"}, {"results", plat::Value::array({entry("601")})}})});
    service.reply("POST", kAdd, Reply::json({{"status", "ok"}, {"message", "added"}}));
    auto list = makeList();
    ASSERT_TRUE(uitest::pumpUntil([&] { return list->reloads() == 1; }, 10));
    EXPECT_EQ(list->numberOfRowsInTableView(), 0u);
    EXPECT_EQ(service.requestsTo("POST", kList).front().field("primary_lumoro_id"), "7881234567");

    list->addUserSecondaryBtn();
    ASSERT_EQ(forms.size(), 1u);
    auto& form = *forms[0];
    EXPECT_EQ(form.title(), "双账号添加");
    EXPECT_EQ(form.doOkBtn()->title(), "添加");
    EXPECT_TRUE(form.passwdText()->concealsText());
    form.phoneText()->setStringValue("601");
    form.authidText()->setStringValue("auth 601");
    // The characters "&", "=" and "+" have a meaning of their own in a form body. The password
    // comes back unchanged only if it was escaped before sending; otherwise it would split into
    // several pairs or turn the plus into a space.
    form.passwdText()->setStringValue("a&b=c+d");
    form.realmText()->setStringValue("pbx.test");
    form.hostText()->setStringValue("sip.pbx.test");
    form.transportText()->setStringValue("UDP");
    // The port keeps its leading digits, so this is sent as "5060". Text that doesn't begin with a
    // digit is sent as "0", as the refusal test shows with "x99".
    form.postText()->setStringValue("5060abc");
    // Capturing starts before the click so that it covers the whole sending of the form.
    plat::log::Capture log;
    form.doOkBtn()->performClick();
    auto request = service.waitForRequest("POST", kAdd);
    ASSERT_TRUE(request);
    const auto pairs = request->formPairs();
    const std::vector<std::pair<std::string, std::string>> expected{
        {"phone", "601"}, {"sip_authid", "auth 601"}, {"sip_passwd", "a&b=c+d"}, {"sip_realm", "pbx.test"},
        {"host", "sip.pbx.test"}, {"transport", "UDP"}, {"port", "5060"}};
    // Comparing the whole list fixes the order and rules out extra fields. Unlike an update,
    // adding an account sends no "primary_lumoro_id".
    EXPECT_EQ(pairs, expected);
    ASSERT_TRUE(uitest::pumpUntil([&] { return list->reloads() == 2; }, 10));
    EXPECT_EQ(dismissals, 1);
    ASSERT_EQ(list->numberOfRowsInTableView(), 1u);
    EXPECT_EQ(list->heightOfRow(0), 44.0);
    EXPECT_EQ(list->rowViews()[0]->frame().size.height, 60.0);
    EXPECT_FALSE(log.contains("a&b=c+d")) << "the password never reaches the log";
}

TEST_F(SecondaryAccountsTest, RefusalAndTransportErrorKeepTheFormOpenWithTheMessage) {
    service.reply("POST", kList, Reply::json({{"status", "ok"}, {"results", plat::Value::array({entry("602")})}}));
    service.reply("POST", kUpdate, Reply::json({{"status", "fail"}, {"message", "phone already used"}}));
    auto list = makeList();
    ASSERT_TRUE(uitest::pumpUntil([&] { return list->reloads() == 1; }, 10));
    // Opening the form from a row fills it with that entry and makes its button update the account
    // instead of adding one, so the request below goes to the update path.
    list->updateClickButton(0);
    list->updateClickButton(5);  // beyond the list: nothing
    ASSERT_EQ(forms.size(), 1u);
    auto& form = *forms[0];
    EXPECT_EQ(form.title(), "双账号修改");
    EXPECT_EQ(form.doOkBtn()->title(), "修改");
    EXPECT_EQ(form.phoneText()->stringValue(), "60602");
    EXPECT_EQ(form.passwdText()->stringValue(), "pw-602");
    EXPECT_EQ(form.postText()->stringValue(), "5070");
    form.postText()->setStringValue("x99");
    form.addUserSecondary();
    auto request = service.waitForRequest("POST", kUpdate);
    ASSERT_TRUE(request);
    const std::pair<std::string, std::string> primary{"primary_lumoro_id", "7881234567"};
    EXPECT_EQ(request->formPairs().front(), primary);
    EXPECT_EQ(request->field("port"), "0");
    // A refused form is never dismissed, so the end of sending is the only signal that the reply
    // has been handled.
    ASSERT_TRUE(uitest::pumpUntil([&] { return !form.isSending(); }, 10));
    EXPECT_EQ(dismissals, 0);
    EXPECT_FALSE(form.messageLabel()->isHidden());
    EXPECT_EQ(form.messageLabel()->stringValue(), "phone already used");
    EXPECT_EQ(list->reloads(), 1) << "a refusal tells the list nothing";

    // A reply that is no JSON is a refusal without a message.
    service.reply("POST", kUpdate, Reply::text("<html>busy</html>"));
    // The same form sends again after a refusal, without being reopened. The general text must
    // replace the service's earlier message, which would otherwise still be showing.
    form.addUserSecondary();
    ASSERT_TRUE(uitest::pumpUntil([&] { return !form.isSending(); }, 10));
    EXPECT_EQ(dismissals, 0);
    EXPECT_EQ(form.messageLabel()->stringValue(), lumoro::localizedText("DoubleAccount.Refused"));

    service.stop();
    // With the service stopped there is no reply at all, and the form says so with a text of its
    // own, different from the one for a refusal.
    form.addUserSecondary();
    ASSERT_TRUE(uitest::pumpUntil([&] { return !form.isSending(); }, 15));
    EXPECT_EQ(dismissals, 0);
    EXPECT_EQ(form.messageLabel()->stringValue(), lumoro::localizedText("DoubleAccount.NoConnection"));
    EXPECT_EQ(form.phoneText()->stringValue(), "60602") << "what was typed stays";
}

TEST_F(SecondaryAccountsTest, DeleteSendsAtOnceAndReloadsWhateverTheReply) {
    service.reply("POST", kList,
                  Reply::json({{"status", "ok"}, {"results", plat::Value::array({entry("603"), entry("604")})}}));
    service.replySequence("POST", kDelete, {Reply::json({{"status", "ok"}, {"message", "deleted"}}),
                                            Reply::json({{"status", "fail"}})});
    auto list = makeList();
    ASSERT_TRUE(uitest::pumpUntil([&] { return list->reloads() == 1; }, 10));
    ASSERT_EQ(list->numberOfRowsInTableView(), 2u);
    // The second deletion is answered with a failure and must reload the list just the same. The
    // list's stub returns both entries each time, so row 1 is "60604" in both rounds.
    for (int round = 1; round <= 2; ++round) {
        list->deleteClickButton(1);
        auto request = service.waitForRequest("POST", kDelete);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->field("primary_lumoro_id"), "7881234567");
        EXPECT_EQ(request->field("phone"), "60604");
        // The first loading counts as one, so the rounds end at 2 and 3 reloads. The count is also
        // what tells the test that the reply was handled.
        ASSERT_TRUE(uitest::pumpUntil([&] { return list->reloads() == 1 + round; }, 10)) << round;
        service.clearRequests();
    }
    // A failing list request keeps the rows.
    service.reply("POST", kList, Reply::text("not json"));
    list->getAllData();
    // A failed request still counts as a reload, the fourth after the first loading and the two
    // deletions. The wait ends there, and the rows checked next are those of the last good reply.
    ASSERT_TRUE(uitest::pumpUntil([&] { return list->reloads() == 4; }, 10));
    EXPECT_EQ(list->numberOfRowsInTableView(), 2u);
}

}  // namespace
