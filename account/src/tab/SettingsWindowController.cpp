/*
 * Builds the preferences window with its chat page and its account page, and keeps the controls in
 * step with the settings archive. The window is created on first use by window(), which builds
 * both pages before updateUI fills them. Controls write to the archive, and where a change touches
 * other controls updateUI reads everything back. Actions beyond the settings, such as logging out
 * or picking users, go through links_, and a link that is not set is logged, replaced by a default
 * or skipped. The launch timer, the user picker and the folder panel hold the controller weakly.
 */
#include "account/tab/SettingsWindowController.h"

#include <algorithm>
#include <cmath>

#include "account/common/LocalizedText.h"
#include "account/tab/BlockedTableController.h"
#include "account/tab/TabLabel.h"
#include "chat/engine/BlockedUsersManager.h"
#include "chat/engine/UsersManager.h"
#include "foundation/FileUtils.h"
#include "foundation/FileUtilsHost.h"
#include "platform/core/Log.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/DesktopNotifications.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Timer.h"
#include "store/SettingsArchiver.h"
#include "uikit/screens/BlockAlert.h"
#include "foundation/UnsetLinks.h"

namespace lumoro {

namespace {

using Kind = SettingsToggle::Kind;
namespace bit = settings_bit;

constexpr double kRowStep = 28;
constexpr double kToggleWidth = 260;

std::shared_ptr<plat::TextField> caption(plat::View& into, double x, double y, const std::string& key) {
    auto label = makeTabLabel(plat::Rect{x, y, 420, 20}, localizedText(key));
    label->setFont(plat::Font::boldSystemFont(13));
    into.addSubview(label);
    return label;
}

std::shared_ptr<plat::PushButton> button(plat::View& into, plat::Rect frame, const std::string& key,
                                         std::function<void()> action) {
    auto b = std::make_shared<plat::PushButton>(frame);
    b->setTitle(localizedText(key));
    b->setAction(std::move(action));
    into.addSubview(b);
    return b;
}

}  // namespace

std::shared_ptr<SettingsWindowController> SettingsWindowController::make(SettingsArchiver& archive) {
    return make(archive, Links{});
}

std::shared_ptr<SettingsWindowController> SettingsWindowController::make(SettingsArchiver& archive, Links links) {
    // Shared ownership is required: weak_from_this gives an empty pointer otherwise, and the timer
    // and the pickers' answers would do nothing.
    return std::make_shared<SettingsWindowController>(archive, std::move(links));
}

SettingsWindowController::SettingsWindowController(SettingsArchiver& archive, Links links)
    : archive_(archive), links_(std::move(links)) {}

SettingsWindowController::~SettingsWindowController() {
    // The repeating timer holds only a weak pointer, so it does not keep the controller alive and
    // is stopped here.
    if (launchWatch_) launchWatch_->invalidate();
}

plat::Window* SettingsWindowController::window() {
    if (!window_) loadWindow();
    return window_.get();
}

// y is advanced for the caller, so toggles added in turn stack downwards. Toggles right of x = 100
// are cut to 145 wide so that two fit on a row: one at 160 ends at 305, before the next at 315.
std::shared_ptr<SettingsToggle> SettingsWindowController::addToggle(plat::View& into, Kind kind, double x, double& y,
                                                                    const std::string& key, long tag) {
    auto toggle = std::make_shared<SettingsToggle>(kind, plat::Rect{x, y, kToggleWidth, 24}, tag);
    toggle->setText(localizedText(key));
    if (x > 100) toggle->setFrameSize({145, 24});
    into.addSubview(toggle);
    y += kRowStep;
    return toggle;
}

void SettingsWindowController::buildChatView() {
    chatView_ = std::make_shared<FlippedView>(plat::Rect{0, 0, kWindowWidth, kChatViewHeight});
    auto& v = *chatView_;
    double y = 12;
    caption(v, 20, y, "Settings.auto_download_desc");
    y += kRowStep;
    const std::array<std::pair<const char*, std::array<int32_t, 2>>, 3> kinds{{
        {"Settings.video_desc", {bit::kAutoVideoGroup, bit::kAutoVideoPrivate}},
        {"Settings.voice_messages_desc", {bit::kAutoVoiceGroup, bit::kAutoVoicePrivate}},
        {"Settings.documents_desc", {bit::kAutoDocumentsGroup, bit::kAutoDocumentsPrivate}},
    }};
    for (const auto& [key, flags] : kinds) {
        caption(v, 30, y + 2, key)->setFont(plat::Font::systemFont(13));
        // addToggle moves the y it is given, so each toggle of a row gets a fresh copy. The first
        // row's toggles both sit at 40 and the next row's at 68.
        double rowY = y;
        flagToggles_.emplace_back(flags[0], addToggle(v, Kind::CheckBox, 160, rowY, "Settings.Groups", flags[0]));
        rowY = y;
        flagToggles_.emplace_back(flags[1], addToggle(v, Kind::CheckBox, 315, rowY, "Settings.PrivateChats", flags[1]));
        y += kRowStep;
    }
    caption(v, 20, y, "Settings.file_size_limit_desc");
    y += kRowStep;
    const std::array<const char*, 4> limitKeys{"Settings.Limit10", "Settings.Limit50", "Settings.Limit100",
                                               "Settings.Limit1000"};
    for (int i = 0; i < 4; ++i) {
        // The four radios share one row at x = 30, 135, 240 and 345. The index i is what
        // downloadLimitChanged turns into a size.
        limits_[i] = std::make_shared<SettingsToggle>(Kind::Radio, plat::Rect{30.0 + i * 105, y, 100, 24}, i);
        limits_[i]->setText(localizedText(limitKeys[i]));
        limits_[i]->setToggleAction([this, i](SettingsToggle&) { downloadLimitChanged(i); });
        v.addSubview(limits_[i]);
    }
    y += kRowStep + 4;
    caption(v, 20, y, "Settings.send_message_desc");
    y += kRowStep;
    sendAs_[0] = addToggle(v, Kind::Radio, 30, y, "Settings.SendAsEnter", bit::kEnterSends);
    sendAs_[1] = addToggle(v, Kind::Radio, 30, y, "Settings.SendAsCmdEnter", bit::kCommandEnterSends);
    for (auto& cell : sendAs_)
        cell->setToggleAction([this](SettingsToggle& t) {
            // The second argument names the group the bit belongs to. A clicked radio turns only
            // itself on, so updateUI is needed to switch the other one off.
            archive_.addOrRemoveSetting(static_cast<int32_t>(t.tag()), bit::kSendKeyGroup);
            updateUI();
        });
    caption(v, 20, y, "Settings.online_when_desc");
    y += kRowStep;
    online_[0] = addToggle(v, Kind::Radio, 30, y, "Settings.OnlineFocused", bit::kOnlineWhileActive);
    online_[1] = addToggle(v, Kind::Radio, 30, y, "Settings.OnlineLaunch", bit::kStayOnline);
    for (auto& cell : online_)
        cell->setToggleAction([this](SettingsToggle& t) {
            archive_.addOrRemoveSetting(static_cast<int32_t>(t.tag()), bit::kOnlineGroup);
            updateUI();
        });
    caption(v, 20, y, "Settings.other_desc");
    y += kRowStep;
    flagToggles_.emplace_back(bit::kLinksInBackground,
                              addToggle(v, Kind::CheckBox, 30, y, "Settings.OpenLinksBackground", 0));
    flagToggles_.emplace_back(bit::kSoundEffects, addToggle(v, Kind::CheckBox, 30, y, "Settings.SoundEffects", 0));
    // Kept out of flagToggles_, since its state comes from isLaunchAtStartup and not from a
    // settings bit.
    launch_ = addToggle(v, Kind::CheckBox, 30, y, "Settings.LaunchOnStartup", 0);
    launch_->setToggleAction([this](SettingsToggle&) {
        archive_.toggleLaunchAtStartup();
        updateUI();
    });
    y += 6;
    caption(v, 20, y + 3, "Settings.save_documents_to_desc");
    documentsFolder_ = std::make_shared<SettingsPopUp>(plat::Rect{220, y, 240, 26});
    documentsFolder_->setChooseAction([this](SettingsPopUp&, const plat::MenuItemPtr& item) { editDocumentsFolder(item); });
    v.addSubview(documentsFolder_);
    y += kRowStep + 6;
    soundTitle_ = caption(v, 20, y + 3, "Settings.sound_notifications_desc");
    sounds_ = std::make_shared<SettingsPopUp>(plat::Rect{220, y, 240, 26});
    sounds_->setChooseAction([this](SettingsPopUp&, const plat::MenuItemPtr&) { didChangedSoundNotification(); });
    v.addSubview(sounds_);
    // Runs after the last flag toggle is added, or later ones would have no action. No updateUI is
    // needed, as a check box flips its own mark and affects no other control.
    for (auto& [flag, toggle] : flagToggles_) {
        const int32_t bits = flag;
        toggle->setToggleAction([this, bits](SettingsToggle&) { archive_.addOrRemoveSetting(bits); });
    }
}

void SettingsWindowController::buildSecurityView() {
    securityView_ = std::make_shared<FlippedView>(plat::Rect{0, 0, kWindowWidth, kSecurityViewHeight});
    auto& v = *securityView_;
    settingsTab_ = button(v, {20, 12, 120, 26}, "Settings.Settings", [this] { selectSecurityTab(0); });
    blackListTab_ = button(v, {145, 12, 120, 26}, "Settings.BlackList", [this] { selectSecurityTab(1); });
    const plat::Rect tabFrame{0, 44, kWindowWidth, kSecurityViewHeight - 44};
    settingsTabView_ = std::make_shared<FlippedView>(tabFrame);
    blackListTabView_ = std::make_shared<FlippedView>(tabFrame);
    buildSettingsTab(*settingsTabView_);
    buildBlackListTab(*blackListTabView_);
    v.addSubview(settingsTabView_);
    v.addSubview(blackListTabView_);
    selectSecurityTab(0);
}

void SettingsWindowController::buildSettingsTab(plat::View& v) {
    double y = 12;
    caption(v, 20, y, "Settings.cache_desc");
    caption(v, 20, y + 20, "Settings.cache_sub_desc")->setFont(plat::Font::systemFont(11));
    clearCache_ = button(v, {260, y - 3, 200, 26}, "Settings.clear_all_the_cache_button", [this] {
        // Without the link nothing is cleared, so the action leaves before the alert that reports
        // success.
        if (!links_.clearCache) return logUnsetLink("SettingsWindowController.Links.clearCache", "clearing the cache");
        links_.clearCache();
        // The clearing shows nothing of itself: the user is told it is done.
        showAlert("Settings.CacheCleared", "Settings.CacheCleared.Info");
    });
    y += 2 * kRowStep;
    caption(v, 20, y, "Settings.sessions_desc");
    caption(v, 20, y + 20, "Settings.sessions_sub_desc")->setFont(plat::Font::systemFont(11));
    endSessions_ = button(v, {260, y - 3, 200, 26}, "Settings.terminate_all_other_sessions_button", [this] {
        // The service has no operation for it: the login notice, which every
        // other session of the account answers by signing out, goes again.
        std::function<void()> yes = [this] {
            // An unset link counts as not sent and gives the error alert.
            const bool sent = links_.endOtherSessions && links_.endOtherSessions();
            if (!sent) LUM_LOG_WARN("the other sessions could not be told to sign out");
            showAlert(sent ? "Settings.OtherSessionsEnded" : "Alert.Error",
                      sent ? "Settings.OtherSessionsEnded.Info" : "Settings.OtherSessionsNotEnded");
        };
        // With no confirm link the action runs at once, without asking; logging out below works
        // the same way.
        if (links_.confirm)
            links_.confirm("Confirm", "Confirm.TerminateSessions", yes);
        else
            yes();
    });
    y += 2 * kRowStep;
    caption(v, 20, y, "Settings.account_desc");
    logOut_ = button(v, {260, y - 3, 200, 26}, "Settings.log_out_button", [this] {
        std::function<void()> yes = [this] {
            if (window_) window_->orderOut();
            if (links_.logOut) links_.logOut();
        };
        if (links_.confirm)
            links_.confirm("Confirm", "Confirm.ConfirmLogout", yes);
        else
            yes();
    });
}

void SettingsWindowController::buildBlackListTab(plat::View& v) {
    // The 56 taken off leaves 8 above the list, a gap of 8 below it, 26 for the buttons and 14 at
    // the bottom.
    const double listHeight = v.frame().size.height - 56;
    auto scroller = std::make_shared<plat::ScrollView>(plat::Rect{20, 8, kWindowWidth - 40, listHeight});
    blockedTable_ = BlockedTableController::make(plat::Rect{0, 0, kWindowWidth - 42, listHeight},
                                                 links_.blockedUsers ? *links_.blockedUsers : BlockedUsersManager::sharedManager(),
                                                 links_.users ? *links_.users : UsersManager::sharedManager());
    scroller->setDocumentView(blockedTable_);
    v.addSubview(scroller);
    const double buttonsY = listHeight + 16;
    addToBlocks_ = button(v, {20, buttonsY, 36, 26}, "+", [this] { addBlockedUser(); });
    removeFromBlock_ = button(v, {60, buttonsY, 36, 26}, "-", [this] { blockedTable_->unblockSelected(); });
    blockedTable_->setAddButton(addToBlocks_);
    blockedTable_->setRemoveButton(removeFromBlock_);
}

void SettingsWindowController::selectSecurityTab(int tab) {
    // Values other than 0 select the black list. buildSecurityView calls this once at its end so
    // that just one of the two overlapping tabs starts visible.
    securityTab_ = tab == 0 ? 0 : 1;
    if (settingsTabView_) settingsTabView_->setHidden(securityTab_ != 0);
    if (blackListTabView_) blackListTabView_->setHidden(securityTab_ != 1);
}

void SettingsWindowController::addBlockedUser() {
    std::vector<int32_t> excluded;
    for (const auto& entry : blockedTable_->blockedList()) excluded.push_back(entry->user_id);
    if (!links_.pickUsers) {
        logUnsetLink("SettingsWindowController.Links.pickUsers", "the user picker");
        return;
    }
    // The picker may answer after the controller is gone; the weak pointer then drops the ids.
    std::weak_ptr<SettingsWindowController> weak = weak_from_this();
    links_.pickUsers(*addToBlocks_, excluded, localizedText("Settings.BlockUsers"), [weak](std::vector<int32_t> ids) {
        if (auto self = weak.lock()) self->blockedTable_->addBlockedUsers(ids);
    });
}

void SettingsWindowController::loadWindow() {
    // Centred on the main screen: a fixed origin would put the top of this
    // tall window above a small screen's edge.
    const plat::Rect screen = plat::BorderlessWindow::mainScreenFrame();
    // The extra 80 is 44 above the page, where the two page buttons sit, and 36 below it.
    const double height = kChatViewHeight + 80;
    // max() keeps a window wider than the screen at the screen's edge: a screen 300 narrower gives
    // an offset of 0 instead of -150.
    const double x = std::round(screen.origin.x + std::max(0.0, (screen.size.width - kWindowWidth) / 2));
    const double y = std::round(screen.origin.y + std::max(0.0, (screen.size.height - height) / 2));
    window_ = std::make_unique<plat::Window>(plat::Rect{x, y, kWindowWidth, height},
                                             plat::WindowStyle::Titled | plat::WindowStyle::Closable);
    content_ = std::make_shared<FlippedView>(plat::Rect{0, 0, kWindowWidth, kChatViewHeight + 80});
    window_->setContentView(content_);
    button(*content_, {20, 8, 100, 26}, "Settings.General", [this] { chatSettingAction(true); });
    button(*content_, {125, 8, 100, 26}, "Settings.Account", [this] { securityAction(true); });
    buildChatView();
    buildSecurityView();
    chatView_->setFrameOrigin({0, 44});
    securityView_->setFrameOrigin({0, 44});
    content_->addSubview(chatView_);
    content_->addSubview(securityView_);
    // The order matters: updateUI writes to controls made by both builders, and updateAction hides
    // one page and sizes the window for the other.
    updateUI();
    updateAction();
    window_->setTitle(localizedText("Preferences"));
    watchLaunchEntry();
}

void SettingsWindowController::watchLaunchEntry() {
    // The desktop tells nobody when its autostart entry changes; the open
    // window looks again every second.
    std::weak_ptr<SettingsWindowController> weak = weak_from_this();
    launchWatch_ = plat::Timer::scheduled(kLaunchPollSeconds, true, [weak](plat::Timer&) {
        auto self = weak.lock();
        // A hidden window is left alone; showWindow calls updateUI, which reads the launch state
        // afresh.
        if (!self || !self->window_ || !self->window_->isVisible()) return;
        const bool enabled = self->archive_.isLaunchAtStartup();
        // setState does not run the toggle action, so showing an outside change does not write it
        // back.
        if (enabled != self->launch_->state()) self->launch_->setState(enabled);
    });
}

// The action is stored first because window() may have to build the window, and loadWindow already
// reads it through updateAction.
void SettingsWindowController::showWindowWithAction(int32_t action) {
    action_ = action;
    window();
    updateAction();
    showWindow();
    updateAction();
}

void SettingsWindowController::showWindow() {
    window()->makeKeyAndOrderFront();
    updateUI();
    LUM_LOG_INFO("the preferences are shown");
}

// 0 opens the chat page, 1 the Settings tab of the account page, and other values its black list.
// Before the window exists this does nothing, and loadWindow applies action_ when it builds it.
void SettingsWindowController::updateAction() {
    if (!window_) return;
    if (action_ == 0) {
        chatSettingAction(false);
        return;
    }
    securityAction(false);
    selectSecurityTab(action_ == 1 ? 0 : 1);
}

// The other page is hidden before the resize and this one shown after it, so that a page does not
// appear at the other's height. securityAction mirrors this.
void SettingsWindowController::chatSettingAction(bool animate) {
    securityView_->setHidden(true);
    updateWindowWithHeight(static_cast<float>(kChatViewHeight + 80), animate);
    chatView_->setHidden(false);
}

void SettingsWindowController::securityAction(bool animate) {
    chatView_->setHidden(true);
    updateWindowWithHeight(static_cast<float>(kSecurityViewHeight + 80), animate);
    securityView_->setHidden(false);
}

bool SettingsWindowController::chatSettingsShown() const { return chatView_ && !chatView_->isHidden(); }

void SettingsWindowController::updateWindowWithHeight(float height, bool) {
    plat::Rect frame = window_->contentRect();
    // Screen y grows upwards, so a shorter window needs a higher origin. Going from 600 to 400
    // gives a delta of 200: the origin rises by 200, the height falls by 200 and the top edge is
    // unchanged. trunc ignores differences below one point.
    const double delta = std::trunc(frame.size.height - height);
    frame.origin.y += delta;  // the top edge stays where it was
    frame.size.height -= delta;
    window_->setContentRect(frame);
    content_->setFrameSize(frame.size);
}

void SettingsWindowController::updateUI() {
    // The controls exist only after loadWindow, and the code below uses them unchecked.
    if (!window_) return;
    // The sound row is shown only where notifications are offered; the link, if set, decides
    // instead of the platform.
    const bool notices = links_.offersNotifications ? links_.offersNotifications()
                                                    : plat::DesktopNotifications::standard()->usesNotificationService();
    soundTitle_->setHidden(!notices);
    sounds_->setHidden(!notices);
    for (auto& [flag, toggle] : flagToggles_) toggle->setState(archive_.checkMaskedSetting(flag));
    // contain() gives the value held for the group, and the radio whose tag equals it is on.
    for (auto& cell : sendAs_) cell->setState(archive_.contain(bit::kSendKeyGroup) == cell->tag());
    for (auto& cell : online_) cell->setState(archive_.contain(bit::kOnlineGroup) == cell->tag());
    launch_->setState(archive_.isLaunchAtStartup());
    limitIndex_ = indexForAutoDowloadSize();
    for (int i = 0; i < 4; ++i) limits_[i]->setState(i == limitIndex_);
    updateFolderItem();
    updateSoundItems();
}

void SettingsWindowController::updateFolderItem() {
    // The three entries are made once: the folder at 0, a separator at 1 and the chooser at 2.
    // Later calls only rename entry 0.
    if (documentsFolder_->numberOfItems() == 0) {
        documentsFolder_->addItemWithTitle({});
        documentsFolder_->addSeparator();
        documentsFolder_->addItemWithTitle(localizedText("Settings.chooseFolder"), kChooseFolderTag);
    }
    const std::filesystem::path folder(archive_.documentsFolder());
    // For /data/files/ the filename is empty and the parent is /data/files, which gives "files".
    // For / both are empty and the whole path is shown.
    std::string title = folder.filename().string();
    if (title.empty()) title = folder.parent_path().filename().string();  // a path that ends in "/"
    documentsFolder_->itemAtIndex(0)->setTitle(title.empty() ? folder.string() : title);
    // Renaming an item does not redraw the button; selecting it again does, through updateTitle.
    documentsFolder_->selectItemAtIndex(0);
}

// The chosen sound first, a separator, then the others.
void SettingsWindowController::updateSoundItems() {
    sounds_->removeAllItems();
    const std::vector<std::string> names = archive_.soundsList();
    for (const auto& name : names) sounds_->addItemWithTitle(localizedText(name));
    if (!names.empty()) sounds_->insertSeparatorAtIndex(1);
    sounds_->selectItemAtIndex(0);
}

void SettingsWindowController::didChangedSoundNotification() {
    int index = sounds_->indexOfSelectedItem();
    // For sounds A, B and C the menu is A, separator, B, C. Choosing C gives index 3, reduced to
    // 2, its place in names.
    if (index > 1) --index;  // past the separator
    // The list is read again, so the count check below stops when its length has changed since the
    // menu was built: n names need n + 1 entries, the separator included.
    const std::vector<std::string> names = archive_.soundsList();
    if (index < 0 || static_cast<size_t>(index) >= names.size() ||
        static_cast<size_t>(sounds_->numberOfItems()) != names.size() + 1)
        return;
    if (!archive_.setSoundNotification(names[index])) return;
    if (links_.playSound)
        links_.playSound(names[index]);
    else
        FileUtilsHost::current()->playSound(names[index], "aiff");
    updateUI();
}

void SettingsWindowController::editDocumentsFolder(const plat::MenuItemPtr& chosen) {
    // Choosing the folder entry itself changes nothing; only the tagged chooser opens the panel.
    if (!chosen || chosen->tag() != kChooseFolderTag) return;
    std::weak_ptr<SettingsWindowController> weak = weak_from_this();
    auto ended = [weak](std::optional<std::string> path) {
        auto self = weak.lock();
        if (!self) return;
        // Done before the path is checked, so that a cancelled panel also puts the button back on
        // the folder entry instead of the chooser.
        self->documentsFolder_->selectItemAtIndex(0);
        if (!path) return;
        LUM_LOG_INFO("%s", path->c_str());
        if (self->archive_.setDocumentsFolder(*path))
            self->updateUI();
        else
            self->showAlert("Settings.CantUpdateFolder", "Settings.ChooseAnotherFolder");
    };
    if (links_.chooseFolder)
        links_.chooseFolder(*window(), ended);
    else
        FileUtils::showChooseFolderPanel(ended);
}

void SettingsWindowController::showAlert(const std::string& messageKey, const std::string& infoKey) {
    if (links_.alert) return links_.alert(messageKey, infoKey);
    auto alert = BlockAlert::alertWithMessageText(localizedText(messageKey), localizedText(infoKey), [](long) {});
    alert->addButtonWithTitle(localizedText("Conference.OK"));
    if (window_ && window_->isVisible())
        alert->beginSheetModalForWindow(*window_, [alert](long) {});
    else
        alert->show();
}

// A stored size that matches no entry is shown as the first limit, without being written back.
int SettingsWindowController::indexForAutoDowloadSize() const {
    const int32_t size = archive_.autoDownloadLimitSize();
    for (int i = 0; i < 4; ++i)
        if (kLimitSizes[i] == size) return i;
    return 0;
}

// Index 0 and indexes out of range both give the first limit, so the table is not read past its
// ends.
int32_t SettingsWindowController::downloadSizeForIndex(int index) {
    return index >= 1 && index <= 3 ? kLimitSizes[index] : kLimitSizes[0];
}

void SettingsWindowController::downloadLimitChanged(int index) {
    archive_.setAutoDownloadLimitSize(downloadSizeForIndex(index));
    updateUI();
}

// Flags without a check box in flagToggles_, such as the send key bits, give the launch toggle.
// The window must have been loaded, as launch_ is null before that.
SettingsToggle& SettingsWindowController::toggleForFlag(int32_t flag) {
    for (auto& [bits, toggle] : flagToggles_)
        if (bits == flag) return *toggle;
    return *launch_;
}

UnsetLinks SettingsWindowController::Links::missing() const {
    UnsetLinks unset;
    // Links that have a fallback in this class, such as playSound, chooseFolder and alert, are not
    // reported here.
    noteUnset(unset, "SettingsWindowController.Links.confirm", confirm);
    noteUnset(unset, "SettingsWindowController.Links.logOut", logOut);
    noteUnset(unset, "SettingsWindowController.Links.clearCache", clearCache);
    noteUnset(unset, "SettingsWindowController.Links.pickUsers", pickUsers);
    return unset;
}

}  // namespace lumoro
