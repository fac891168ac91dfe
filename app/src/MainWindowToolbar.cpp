/*
 * Builds the main window's toolbar and serves as its delegate: setUp attaches it to the window,
 * and toolbarItemForItemIdentifier makes the item for an identifier. Plain picture buttons come
 * from imageItem, while the account number, the status and the search box are views wrapped in
 * items. Clicks and typed text are passed on to the objects in links_. The user button may start
 * with a stock icon; showOwnAvatar then draws the signed-in user's uploaded photo, directory
 * picture or initials into it and follows later changes through notifications. Work queued for the
 * main queue holds busToken_ weakly, so it does nothing once this object is gone.
 */
#include "app/MainWindowToolbar.h"

#include <cstdlib>

#include "app/AgentStatusButton.h"
#include "app/AgentStatusMenu.h"
#include "app/PhoneOfflineMark.h"
#include "app/ToolbarActions.h"
#include "app/ToolbarItemIdentifiers.h"
#include "chat/engine/UserCategory.h"
#include "directory/model/DirectoryHolder.h"
#include "schema/Schema.h"
#include "account/tab/UnencryptedSipMark.h"
#include "app/neighbours/ShellDirectory.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "foundation/images/BundleImage.h"
#include "media/images/OVAvatarImageView.h"
#include "media/images/OwnPicture.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"
#include "store/sqlBase.h"
#include "uikit/images/BTRImageView.h"
#include "uikit/images/OVImageUtils.h"
#include "uikit/text/OVSearchTextField.h"
#include "uikit/text/OVTextField.h"
#include "uikit/views/OVView.h"

namespace lumoro {

// The delegate is set before the window gets the toolbar, so that the identifiers and items can be
// asked of this object by then. The actions object receives the toolbar last, when the item at
// index 2 is already out.
std::shared_ptr<plat::Toolbar> MainWindowToolbar::setUp(plat::Window& window) {
    toolbar_ = plat::Toolbar::make(kMainWindowToolbarIdentifier);
    toolbar_->setAllowsUserCustomization(false);
    toolbar_->setDisplayMode(plat::ToolbarDisplayMode::IconOnly);
    toolbar_->setDelegate(this);
    toolbar_->setVisible(true);
    plat::Toolbar::setWindowToolbar(window, toolbar_);
    // The index counts into the default list: Save is 0, the separator 1 and the user info item 2.
    // A change to the start of that list changes which item is dropped here.
    toolbar_->removeItemAtIndex(2);
    if (links_.actions) links_.actions->setToolbar(toolbar_);
    return toolbar_;
}

// Contains every identifier of the default list; one added there belongs here as well.
std::vector<std::string> MainWindowToolbar::toolbarAllowedItemIdentifiers(plat::Toolbar&) {
    return {SaveToolbarItemIdentifier,
            UserInfoToolBarItemIdentifier,
            plat::kToolbarSpaceItemIdentifier,
            plat::kToolbarSeparatorItemIdentifier,
            UserStatusBarItemIdentifier,
            SwitchLocalCameraItemIdentifier,
            showLocalCameraItemIdentifier,
            DailpadToolbarItemIdentifier,
            MeetingKeyToolBarItemIdentifier,
            plat::kToolbarSpaceItemIdentifier,
            plat::kToolbarFlexibleSpaceItemIdentifier,
            plat::kToolbarSeparatorItemIdentifier,
            SearchToolbarItemIdentifier};
}

// The order is the left-to-right order of the items, and setUp depends on it for the index it
// removes.
std::vector<std::string> MainWindowToolbar::toolbarDefaultItemIdentifiers(plat::Toolbar&) {
    return {SaveToolbarItemIdentifier,       plat::kToolbarSeparatorItemIdentifier, UserInfoToolBarItemIdentifier,
            plat::kToolbarSpaceItemIdentifier, UserStatusBarItemIdentifier,         SwitchLocalCameraItemIdentifier,
            showLocalCameraItemIdentifier,   DailpadToolbarItemIdentifier,          MeetingKeyToolBarItemIdentifier,
            SearchToolbarItemIdentifier};
}

// Makes a new item on each call, and the members set here point to the latest one. An identifier
// without a branch, such as a space or a separator, gives nullptr.
plat::ToolbarItemPtr MainWindowToolbar::toolbarItemForItemIdentifier(plat::Toolbar&, const std::string& identifier,
                                                                      bool) {
    if (identifier == SaveToolbarItemIdentifier) {
        // The member is assigned before showOwnAvatar runs, because that method takes its target
        // item from it. Without a userHeadImage_ the contacts icon stands in until an avatar is
        // drawn, and it stays while nobody is signed in.
        userHeadToolbarItem_ = imageItem(identifier, "User", "Show User Info",
                                         userHeadImage_ ? userHeadImage_ : imageNamed("TabIconContacts"),
                                         &ToolbarActions::showUserinfo);
        if (!userHeadImage_) showOwnAvatar();
        return userHeadToolbarItem_;
    }
    if (identifier == UserInfoToolBarItemIdentifier) return userInfoItem(identifier);
    if (identifier == UserStatusBarItemIdentifier) return userStatusItem(identifier);
    if (identifier == SwitchLocalCameraItemIdentifier) {
        switchCameraToolbarItem_ = imageItem(identifier, "Camera", "Show Local Camera",
                                             imageNamed("SwitchCamera_pressed"), &ToolbarActions::switchLocalCamera);
        return switchCameraToolbarItem_;
    }
    if (identifier == showLocalCameraItemIdentifier) {
        localCameraToolbarItem_ = imageItem(identifier, "Camera", "Show Local Camera",
                                            imageNamed("localCamera_pressed"), &ToolbarActions::showLocalCamera);
        return localCameraToolbarItem_;
    }
    if (identifier == DailpadToolbarItemIdentifier) {
        dailpadToolbarItem_ = imageItem(identifier, "Dailpad", "Show Dailpad", imageNamed("dailpad_pressed"),
                                        &ToolbarActions::showDailpad);
        return dailpadToolbarItem_;
    }
    if (identifier == MeetingKeyToolBarItemIdentifier)
        return imageItem(identifier, "MeetingKey", "Show Meeting Key", imageNamed("meetingKey_pressed"),
                         &ToolbarActions::showMeetingKey);
    if (identifier == SearchToolbarItemIdentifier) return searchItem(identifier);
    return nullptr;
}

// The observers capture this as a bare pointer, so they have to be gone before the members are.
// They were registered under this same token address.
MainWindowToolbar::~MainWindowToolbar() { Notification::removeObserver(busToken_.get()); }

namespace {

// The own record as the directory names her; no names while it has none for
// her (a made-up record that carries her number as its name gives none either).
AvatarRecordPtr ownRecord(ShellDirectory* directory, const std::string& callId) {
    auto record = std::make_shared<AvatarRecord>();
    // An id that doesn't start with digits gives 0 here, as strtol reports no error by itself.
    record->n_id = static_cast<int32_t>(std::strtol(callId.c_str(), nullptr, 10));
    const auto user = directory ? directory->getUserInfo(callId) : nullptr;
    const std::string name = user ? user->getName() : std::string();
    const size_t blank = name.find(' ');
    const std::string first = name.substr(0, blank);
    // A name that begins with a blank gives an empty first word and so counts as no name, like one
    // whose first word is the call id itself.
    if (first.empty() || first == callId) return record;
    record->first_name = first;
    // Takes the second word only: "Anna Maria Lee" has blanks at 4 and 10, so 10 - 4 - 1 = 5
    // characters from 5 give "Maria". With "Anna Lee" the second find returns npos, the length
    // becomes huge, and substr cuts it at the end of the string, giving "Lee".
    if (blank != std::string::npos) record->last_name = name.substr(blank + 1, name.find(' ', blank + 1) - blank - 1);
    return record;
}

}  // namespace

// Runs when the user button is made without a fixed image and again after each followed
// notification, so every step must bear repeating. The order of preference is the uploaded photo,
// then the directory's picture, then the initials. Without a call id it returns before anything is
// created, and a later call can still do the setup.
void MainWindowToolbar::showOwnAvatar() {
    const std::string callId = links_.store ? links_.store->mCallId().value_or("") : std::string();
    if (callId.empty()) return;
    const AvatarRecordPtr record = ownRecord(links_.directory, callId);
    // One avatar view serves all later toolbars, and this guard also keeps the observers from
    // being registered twice.
    if (!ownAvatar_) {
        ownAvatar_ = OVAvatarImageView::standartTableAvatar();
        // The source reads the store each time it is asked, so it follows a later sign-in instead
        // of keeping the id of this moment.
        OVAvatarImageView::setCallIdSource([store = links_.store] {
            return store ? store->mCallId().value_or("") : std::string();
        });
        followOwnAvatarChanges();
    }
    // The handler is set again on each call because the toolbar may have made a new user item
    // since. The weak pointer lets a discarded item go, and a late image for it is ignored.
    std::weak_ptr<plat::ToolbarItem> item = userHeadToolbarItem_;
    ownAvatar_->setImageChangedHandler([item](const plat::ImagePtr& image) {
        if (auto shown = item.lock()) shown->setImage(image);
    });
    // The same id set again keeps what is drawn; new names are drawn as a change of the record.
    ownAvatar_->setUser(record);
    // For a record without names the text passed here is a single blank, not an empty string.
    ownAvatar_->recordChanged(OVAvatarImageView::User, record, record->first_name + " " + record->last_name);
    if (const plat::ImagePtr uploaded = OwnPicture::of(callId)) {
        ownAvatar_->setOwnPicture(OVImageUtils::roundedImageNew(uploaded, ownAvatar_->frame().size));
        logOwnAvatar("the uploaded photo");
    } else {
        logOwnAvatar(ownAvatar_->ownPicture() ? "the directory's picture"
                                              : "the initials " + OVAvatarImageView::userInitials(*record));
        showDirectoryPicture(callId);
    }
    // The same user again (a later sign-in) changes no picture, so none is
    // handed over: the new toolbar's button takes the one already drawn.
    if (ownAvatar_->image() && userHeadToolbarItem_) userHeadToolbarItem_->setImage(ownAvatar_->image());
}

// Remembers the last text logged, so repeated refreshes that end in the same picture write one
// line.
void MainWindowToolbar::logOwnAvatar(const std::string& shown) {
    if (shown != ownAvatarShows_) LUM_LOG_INFO("the user button shows %s", shown.c_str());
    ownAvatarShows_ = shown;
}

// Her picture in the directory once it is fetched (at once when kept); a
// photo uploaded meanwhile wins.
void MainWindowToolbar::showDirectoryPicture(const std::string& callId) {
    const auto user = links_.directory ? links_.directory->getUserInfo(callId) : nullptr;
    const std::optional<std::string> path = user ? user->headimage() : std::nullopt;
    DirectoryHolder* holder = DirectoryHolder::installed();
    // Without a path or an installed holder nothing is fetched, and the avatar stays as
    // showOwnAvatar left it.
    if (!path || path->empty() || !holder) return;
    const std::weak_ptr<int> alive = busToken_;
    holder->getDirectoryImageFromFileOrDownload(*path, [this, alive, callId](plat::ImagePtr picture) {
        // The result is handled on the main queue, where the avatar is drawn. The conditions are
        // tested there and not when the fetch starts, since the toolbar may have gone or a photo
        // may have been uploaded in the meantime.
        plat::dispatchMain([this, alive, callId, picture] {
            if (alive.expired() || !picture || !ownAvatar_ || OwnPicture::of(callId)) return;
            ownAvatar_->setOwnPicture(OVImageUtils::roundedImageNew(picture, ownAvatar_->frame().size));
            logOwnAvatar("the directory's picture");
        });
    });
}

// After the event's other handlers: the avatar's own handler of a name change
// may have drawn the chat model's names of the account, her number at first.
void MainWindowToolbar::followOwnAvatarChanges() {
    // The weak token is tested before this is touched: removing the observers doesn't recall a
    // block already waiting on the main queue.
    const std::weak_ptr<int> alive = busToken_;
    auto again = [this, alive](const NotificationEvent&) {
        plat::dispatchMain([this, alive] {
            // A fixed userHeadImage_ takes precedence, so notifications leave the button alone
            // while it is set.
            if (!alive.expired() && !userHeadImage_) showOwnAvatar();
        });
    };
    // The cast keeps the address of busToken_, which is what the destructor passes to remove these
    // observers.
    const auto token = std::static_pointer_cast<const void>(busToken_);
    for (const char* name : {COMPANY_DIRECTORY_CHANGED, OWN_PICTURE_CHANGED}) Notification::addObserver(token, name, again);
    // Of the chat model's name changes only the account's own.
    Notification::addObserver(token, USER_UPDATE_NAME, [again](const NotificationEvent& event) {
        // The event may come without user info, without a user or with an empty pointer; each of
        // these is passed over.
        const auto* user = event.userInfo ? event.userInfo->get<std::shared_ptr<SVUser>>(KEY_USER) : nullptr;
        if (user && *user && type(*user) == user_type::kSelf) again(event);
    });
}

// Label and palette label are the same text. The action is a member function of ToolbarActions, so
// a new button needs just a method there and a branch in toolbarItemForItemIdentifier.
plat::ToolbarItemPtr MainWindowToolbar::imageItem(const std::string& identifier, const std::string& label,
                                                  const std::string& tip, plat::ImagePtr image,
                                                  void (ToolbarActions::*action)()) {
    auto item = std::make_shared<plat::ToolbarItem>(identifier);
    item->setLabel(label);
    item->setPaletteLabel(label);
    item->setToolTip(tip);
    item->setImage(std::move(image));
    // The pointer is copied into the handler, so the actions object must outlive the item. When it
    // is null the button is still shown but a click does nothing.
    ToolbarActions* actions = links_.actions;
    item->setAction([actions, action](plat::ToolbarItem&) {
        if (actions) (actions->*action)();
    });
    return item;
}

// The number is read once, while the item is built; a later sign-in shows up when the item is made
// again. Without a directory, a store or a user record the text is just the "ID:" prefix and the
// trailing blanks.
plat::ToolbarItemPtr MainWindowToolbar::userInfoItem(const std::string& identifier) {
    std::string userId;
    if (links_.directory && links_.store)
        if (auto record = links_.directory->getUserInfo(links_.store->mCallId().value_or("")))
            userId = record->lumUserId();
    auto field = OVTextField::defaultTextField();
    field->setBezeled(false);
    field->setFrame({0, 0, 150, 25});
    field->setBackgroundColor(plat::Color{0, 0, 0, 0});
    plat::TextStyle style;
    style.foregroundColor = plat::Color::rgb255(160, 160, 160);
    style.font = plat::Font::named("HelveticaNeue", 14);
    style.alignment = static_cast<int>(plat::TextAlignment::Center);
    field->setAttributedStringValue(plat::AttributedString("ID:" + userId + "  ", style));
    // Keeps the text field, not the toolbar item that wraps it.
    userinfoToolbarItem_ = field;

    auto item = std::make_shared<plat::ToolbarItem>(identifier);
    item->setLabel("账号：");
    item->setPaletteLabel("账号：");
    item->setToolTip("ID");
    item->setView(field);
    // Equal minimum and maximum sizes pin the item to the field's 150 by 25 points.
    item->setMinSize(field->frame().size);
    item->setMaxSize(field->frame().size);
    return item;
}

namespace {

// The agent-status item: the dot and the title in 100 points, then a column
// as wide as an image item (40 and its spacing) for the offline mark, and
// right of them, while it shows, the "Not encrypted" mark; the item is only
// as wide as what shows, so the items after it keep their places otherwise.
constexpr double kStatusWidth = 100, kMarkColumn = 48, kHeight = 25, kMarkWidth = 82, kMarkGap = 2;

// Gives 100 + 48 = 148 points without the mark and 148 + 2 + 82 = 232 with it.
double statusItemWidth(bool markShown) {
    return kStatusWidth + kMarkColumn + (markShown ? kMarkGap + kMarkWidth : 0);
}

}  // namespace

// Puts the dot, the status button and the two marks side by side in one container, since a toolbar
// item takes a single view. The container starts at the narrow width and is widened by fit when
// the unencrypted mark shows.
plat::ToolbarItemPtr MainWindowToolbar::userStatusItem(const std::string& identifier) {
    auto container = OVView::make<OVView>(plat::Rect(0, 0, statusItemWidth(false), kHeight));
    auto dot = BTRImageView::make(plat::Rect(0, 5, 12, 12));
    dot->setImage(imageNamed(""));
    // Beside the dot, not under it: a longer title ("Logged Out") centred
    // over the dot's place would be drawn across it.
    auto button = std::make_shared<AgentStatusButton>(plat::Rect(14, 0, 86, 25));
    button->setTitleForState("NA", AgentStatusButton::Normal);
    button->setTitleColorForState(plat::Color::black(), AgentStatusButton::Normal);
    // Copied for the click handler, so the menu object must outlive the button; a null one leaves
    // the title at "NA" and clicks without effect.
    AgentStatusMenu* status = links_.status;
    button->addTarget(OVControlEvent::LeftMouseUpInside, [status](OVLayerControl&) {
        if (status) status->showUserStatus();
    });
    imageStatus_ = dot;
    // This member is the button inside the item; the item itself goes to
    // userstatusbuttonToolbarItem_ below.
    userstatusToolbarItem_ = button;
    if (status) {
        // The controls are handed over before the status is requested, so that the answer has
        // something to be drawn on.
        status->setStatusControl(button, dot);
        status->requestCurrentStatus();
    }
    // Half of the column's spare width goes to each side, which centres the mark between the title
    // and whatever follows.
    offlineMark_ = OVView::make<PhoneOfflineMark>(
        plat::Rect(kStatusWidth + (kMarkColumn - PhoneOfflineMark::kWidth) / 2, (kHeight - PhoneOfflineMark::kHeight) / 2,
                   PhoneOfflineMark::kWidth, PhoneOfflineMark::kHeight),
        links_.online);
    container->addSubview(dot);
    container->addSubview(button);
    container->addSubview(offlineMark_);
    // Starts at 100 + 48 + 2 = 150 and ends at 232, exactly the widened item's edge.
    unencryptedMark_ = UnencryptedSipMark::make(plat::Rect(kStatusWidth + kMarkColumn + kMarkGap, 4, kMarkWidth, 17),
                                                "toolbar", links_.sipUnencrypted);
    container->addSubview(unencryptedMark_->view());

    auto item = std::make_shared<plat::ToolbarItem>(identifier);
    item->setLabel("登录状态");
    item->setPaletteLabel("登录状态");
    item->setToolTip("状态");
    item->setView(container);
    // Container and item have to change size together, or the toolbar would reserve a width other
    // than the one drawn. The item is held weakly, so this stored callback doesn't keep a replaced
    // item alive.
    const auto fit = [container, weakItem = std::weak_ptr<plat::ToolbarItem>(item)](bool markShown) {
        const plat::Size size{statusItemWidth(markShown), kHeight};
        container->setFrameSize(size);
        if (auto shown = weakItem.lock()) {
            shown->setMinSize(size);
            shown->setMaxSize(size);
        }
    };
    // The callback below reports changes, so the state the mark has already is applied by hand
    // first.
    fit(unencryptedMark_->shown());
    unencryptedMark_->setShownChanged([this, fit](bool markShown) {
        fit(markShown);
        // New item sizes alone don't move the neighbours; the bar is laid out again at its present
        // width.
        if (toolbar_) toolbar_->layout(toolbar_->barView()->frame().width());
    });
    userstatusbuttonToolbarItem_ = item;
    return item;
}

// The box's texts go to the search of the conversation list, which shows
// the directory's users and the messages found in the left column.
class ToolbarSearchRelay : public OVSearchTextFieldDelegate {
public:
    // An empty function is allowed: typed text is then dropped.
    explicit ToolbarSearchRelay(std::function<void(const std::string&)> search) : search_(std::move(search)) {}
    void searchFieldTextChange(const std::string& text) override {
        if (search_) search_(text);
    }

private:
    std::function<void(const std::string&)> search_;
};

plat::ToolbarItemPtr MainWindowToolbar::searchItem(const std::string& identifier) {
    auto box = OVView::make<OVSearchTextField>(plat::Rect(0, 0, 200, 25));
    toolbarSearchView_ = box;
    // The box is given a bare pointer to its delegate, so this member keeps the relay alive. The
    // relay is made once and reused for later boxes, together with the search function it copied
    // the first time.
    if (!searchRelay_) searchRelay_ = std::make_shared<ToolbarSearchRelay>(links_.searchGlobally);
    box->setDelegate(searchRelay_.get());
    auto item = std::make_shared<plat::ToolbarItem>(identifier);
    item->setLabel("Search");
    item->setPaletteLabel("Search");
    item->setToolTip("Search Global");
    item->setView(box);
    item->setMinSize(box->frame().size);
    item->setMaxSize(box->frame().size);
    return item;
}

}  // namespace lumoro
