/*
 * Runs the page of one user, with a viewing container and an editing container of which one is
 * shown at a time. setUser loads a user and resets the page to Viewing; setState moves between
 * viewing, editing and adding. Both rebuild the right header buttons, whose taps lead back into
 * setState or into a save step. The panel acts through PanelScreen, which reads the page's user,
 * conversation and links at the time of each call. The avatar, header and import callbacks hold
 * weak pointers, so the page has to be owned by a shared_ptr before loadView runs.
 */
#include "chat/ui/profile/UserInfoViewController.h"

#include "chat/engine/DialogExtensions.h"
#include "chat/engine/EncryptedParams.h"
#include "chat/engine/SelfDestructionController.h"
#include "chat/ui/conversation/OVSharedMediaButton.h"
#include "chat/engine/UserCategory.h"
#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "chat/ui/conversation/MessagesViewController.h"
#include "chat/ui/conversation/UserInfoEditContainerView.h"
#include "platform/ui/Menu.h"
#include "uikit/menus/MenuAdditions.h"
#include "chat/ui/profile/UserInfoPhoneView.h"
#include "chat/engine/ConversationRules.h"
#include "chat/engine/DialogsManager.h"
#include "directory/model/NewContactsManager.h"
#include "directory/ui/UserInfoContainerView.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/Notification.h"
#include "platform/core/Log.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/text/OVTextField.h"
#include "foundation/UnsetLinks.h"
#include "media/images/AvatarRecordOf.h"
#include "media/images/ChatAvatarImageView.h"
#include "media/viewer/OVMediaUserPictureController.h"
#include "media/viewer/OVPreviewChatPicture.h"
#include "uikit/controls/OVButton.h"
#include "uikit/screens/OVBackButton.h"
#include "uikit/screens/OVKitShell.h"

namespace lumoro {

namespace {
// Kinds of a chat user.
constexpr int32_t kContact = 0, kSelf = 4, kNotContact = 5;
// Compared with type() of a conversation, not of a user, so it is on a different scale from the
// kinds above.
constexpr int32_t kSecretChat = 2;
constexpr double kAvatarInset = 30;

std::shared_ptr<const PreviewUser> previewUserOf(const SVUser& user) {
    return std::make_shared<const PreviewUser>(PreviewUser{user.n_id, {}});
}
}  // namespace

// The panel's view of this screen: the user, the conversation and the links.
class UserInfoViewController::PanelScreen : public UserInfoPanelController {
public:
    explicit PanelScreen(UserInfoViewController& screen) : screen_(screen) {}
    bool isSecretProfile() const override { return screen_.isSecretProfile(); }
    // An unset link is logged and the tap has no other effect, so the page can run with only some
    // links wired. The other link methods follow the same pattern.
    void sendMessage() override {
        if (screen_.links_.sendMessage) screen_.links_.sendMessage(screen_.user_);
        else logUnsetLink("UserInfoLinks.sendMessage", "the conversation with the user");
    }
    void shareContact() override {
        if (screen_.links_.shareContact) screen_.links_.shareContact(screen_.user_);
        else logUnsetLink("UserInfoLinks.shareContact", "sharing the contact");
    }
    // The conversation's photos; a page opened without a conversation shows
    // those of the user's one-to-one dialog.
    void showSharedMedia() override {
        auto conversation = mediaConversation();
        if (!conversation) {
            LUM_LOG_INFO("user %d has no conversation yet: there is no shared media to show",
                         screen_.user_ ? screen_.user_->n_id : 0);
            return;
        }
        if (screen_.links_.showSharedMedia) screen_.links_.showSharedMedia(conversation);
        else logUnsetLink("UserInfoLinks.showSharedMedia", "the shared media");
    }
    std::shared_ptr<UserInfoShortButtonView> makeSharedMediaRow(const std::string& title,
                                                                std::function<void()> tap) override {
        return OVSharedMediaButton::buttonWithText(title, std::move(tap));
    }
    void countSharedMedia(UserInfoShortButtonView& row) override {
        // The row comes in as the base type; one that is not an OVSharedMediaButton is left
        // without a count.
        if (auto* media = dynamic_cast<OVSharedMediaButton*>(&row)) media->setConversation(mediaConversation());
    }
    // There is a value only once the parameters of the secret chat have reached kEstablished. The
    // string is built from iterators, so a zero byte inside the key does not cut it short.
    std::optional<std::string> secretChatKey() const override {
        const auto secret = secretChat();
        const auto params = secret ? EncryptedParams::findAndCreate(secret->n_id) : nullptr;
        if (!params || params->state() != EncryptedParams::kEstablished) return std::nullopt;
        const auto key = params->encrypt_key();
        return std::string(key.begin(), key.end());
    }
    // Outside a secret chat the answer is -1, without asking the self-destruction controller.
    int32_t selfDestructTime() const override {
        const auto secret = secretChat();
        return secret ? SelfDestructionController::instance().lastTTL(secret->n_id) : -1;
    }
    void updateProfilePhoto() override {
        if (screen_.links_.updateProfilePhoto) screen_.links_.updateProfilePhoto();
        else logUnsetLink("UserInfoLinks.updateProfilePhoto", "the photo update");
    }
    void importContacts(std::function<void()> synced) override { screen_.contacts().syncContacts(std::move(synced)); }
    // With no link set, done(false) is still called, so the caller gets its answer; otherwise
    // calling done is left to the link.
    void startSecretChat(std::function<void(bool)> done) override {
        if (!screen_.links_.startSecretChat) {
            logUnsetLink("UserInfoLinks.startSecretChat", "the secret chat");
            return done(false);
        }
        screen_.links_.startSecretChat(screen_.user_, std::move(done));
    }
    // done is called here too when the link is unset. It carries no result, so it tells the caller
    // that the request is over, not that the chat is gone.
    void deleteSecretChat(std::function<void()> done) override {
        if (!screen_.links_.deleteSecretChat) {
            logUnsetLink("UserInfoLinks.deleteSecretChat", "deleting the secret chat");
            return done();
        }
        screen_.links_.deleteSecretChat(screen_.conversation_, std::move(done));
    }
    void showEncryptionKey() override {
        if (screen_.links_.showEncryptionKey) screen_.links_.showEncryptionKey(screen_.conversation_);
        else logUnsetLink("UserInfoLinks.showEncryptionKey", "the key screen");
    }
    void chooseSelfDestructTimer(plat::View& button, std::function<void()> click, std::function<void()> done) override {
        // The menu is held in a member so that it outlives this call, and the next one opened
        // replaces it. destructMenu takes done before click, the reverse of the order in this
        // method.
        timerMenu_ = MessagesViewController::destructMenu(std::move(done), std::move(click));
        popUpForView(*timerMenu_, button);
        LUM_LOG_INFO("the self-destruct timer menu is open");
    }
    // Asks about the user's one-to-one dialog, even when the page was opened from a secret chat.
    // No value means that there is no such dialog, which is different from an unmuted one.
    std::optional<bool> isMuted() const override {
        auto dialog = userDialog();
        if (!dialog) return std::nullopt;
        return isMute(*dialog);
    }
    void toggleMute(std::function<void(bool)> done) override {
        if (auto dialog = userDialog()) muteOrUnmute(dialog, std::move(done));
    }

private:
    // Serves both opening the media and counting it, so the row's count and the screen behind it
    // refer to the same conversation.
    std::shared_ptr<TL_conversation> mediaConversation() const {
        return screen_.conversation_ ? screen_.conversation_ : userDialog();
    }
    std::shared_ptr<SVEncryptedChat> secretChat() const {
        // isSecretProfile is true only with a conversation set, so the dereference needs no check
        // of its own.
        return screen_.isSecretProfile() ? encryptedChat(*screen_.conversation_) : nullptr;
    }
    std::shared_ptr<TL_conversation> userDialog() const {
        return screen_.user_ ? DialogsManager::sharedManager().findByUserId(screen_.user_->n_id) : nullptr;
    }
    // A plain reference is enough, because the screen owns this object through panelScreen_; a
    // shared pointer back would form a cycle.
    UserInfoViewController& screen_;
    std::shared_ptr<plat::Menu> timerMenu_;
};

// Either manager may be null: users() and contacts() then fall back to the shared one at each
// call. PanelScreen only stores the reference to the page here, while the page is still being
// constructed.
UserInfoViewController::UserInfoViewController(plat::Rect frame, UsersManager* users, NewContactsManager* contacts)
    : OVViewController(frame), users_(users), contacts_(contacts), panelScreen_(std::make_unique<PanelScreen>(*this)) {}

UserInfoViewController::~UserInfoViewController() {
    Notification::removeObserver(busToken_.get());
    // The line exists only once loadView has run. Its delegate is this page, so it is cleared in
    // case something else still holds the line after the page is gone.
    if (statusLine_) statusLine_->setStatusDelegate(nullptr);
}

UsersManager& UserInfoViewController::users() const { return users_ ? *users_ : UsersManager::sharedManager(); }
NewContactsManager& UserInfoViewController::contacts() const {
    return contacts_ ? *contacts_ : NewContactsManager::sharedManager();
}

void UserInfoViewController::loadView() {
    using namespace plat::Autoresizing;
    OVViewController::loadView();
    const auto& base = view();
    base->setBackgroundColor(plat::Color::white(1));
    const plat::Rect box = base->bounds();
    normalContainer_ = OVView::make(box);
    normalContainer_->setAutoresizingMask(WidthSizable | HeightSizable);
    nameLabel_ = OVTextButton::standartUserProfileButtonWithTitle("");
    nameLabel_->setFrame({180, box.height() - 80, box.width() - 200, 28});
    nameLabel_->setTextColor(plat::Color::rgb255(0x22, 0x22, 0x22));
    nameLabel_->setAutoresizingMask(WidthSizable | MinYMargin);
    normalContainer_->addSubview(nameLabel_);
    notice_ = std::make_shared<OVTextField>(plat::Rect{180, box.height() - 110, box.width() - 200, 20});
    notice_->setEditable(false);
    notice_->setBordered(false);
    notice_->setBezeled(false);
    notice_->setDrawsBackground(false);
    notice_->setTextColor(plat::Color::rgb255(0xD0, 0x3B, 0x3B));
    notice_->setAutoresizingMask(WidthSizable | MinYMargin);
    notice_->setHidden(true);
    normalContainer_->addSubview(notice_);
    phoneView_ = OVView::make<UserInfoPhoneView>(plat::Rect{30, box.height() - 230, box.width() - 60, 66});
    phoneView_->setAutoresizingMask(WidthSizable | MinYMargin);
    normalContainer_->addSubview(phoneView_);
    // The panel shows the name, the rows and the phone: the plain name and
    // phone rows above stay for the editing flows only.
    nameLabel_->setHidden(true);
    phoneView_->setHidden(true);
    panel_ = OVView::make<UserInfoContainerView>(box);
    panel_->setAutoresizingMask(WidthSizable | HeightSizable);
    // The panel gets a bare pointer; panelScreen_ keeps the ownership and has existed since the
    // constructor.
    panel_->setController(panelScreen_.get());
    normalContainer_->addSubview(panel_);
    // The status line follows the user's status from the event bus, page open or not.
    statusLine_ = OVStatusTextField::make(plat::Rect{175, box.height() - 96, box.width() - 205, 18});
    statusLine_->setSelector(OVStatusTextField::Selector::statusForUserInfoView);
    statusLine_->setStatusDelegate(this);
    statusLine_->setAutoresizingMask(WidthSizable | MinYMargin);
    normalContainer_->addSubview(statusLine_);
    editContainer_ = OVView::make<UserInfoEditContainerView>(box);
    editContainer_->setAutoresizingMask(WidthSizable | HeightSizable);
    editContainer_->setHidden(true);
    // contacts_ is passed as it came, null included, and not through contacts() with its fallback.
    editContainer_->setManagers(nullptr, contacts_);
    editContainer_->setController(this);
    editContainer_->setClearHistory([this](const std::shared_ptr<TL_conversation>& dialog) {
        // The link is read when the handler runs, so one set after loadView still takes effect.
        if (links_.clearHistory) links_.clearHistory(dialog);
    });
    base->addSubview(normalContainer_);
    base->addSubview(editContainer_);
    // The page owns the views that hold these handlers, so a strong pointer in them would form a
    // cycle and the page would not be freed. shared_from_this also needs an owner, which rules out
    // running this from the constructor.
    std::weak_ptr<UserInfoViewController> weak = std::static_pointer_cast<UserInfoViewController>(shared_from_this());
    avatarImageView_ = ChatAvatarImageView::standartUserInfoAvatar();
    const double side = avatarImageView_->frame().width();
    // The same inset is kept at the left and at the top: in a box 600 high, an avatar with a side
    // of 150 gets the origin (30, 420), and 420 + 150 leaves 30.
    avatarImageView_->setFrameOrigin({kAvatarInset, box.height() - side - kAvatarInset});
    avatarImageView_->setAutoresizingMask(MinYMargin);
    avatarImageView_->setSourceType(ChatAvatarImageView::OwnProfile);
    avatarImageView_->setClickHandler([weak] {
        if (auto self = weak.lock()) self->showPicture();
    });
    // Added to the base view and not to either container, so it stays in sight when setState swaps
    // them, and after both, so it lies on top.
    base->addSubview(avatarImageView_);
    backButton_ = OVView::make<OVBackButton>(plat::Rect{}, LocalizedStringTable::lookup("Conversation.Back"));
    showBackButton();
    auto title = std::make_shared<OVButton>(plat::Rect{0, 0, 400, 200});
    // A click on the centre of the bar goes back. busToken_ is the target here and the observer
    // key below; the page itself is reached through the weak pointer.
    title->setTarget(busToken_, [weak] {
        if (auto self = weak.lock()) self->navigationGoBack();
    });
    title->setAcceptCursor(false);
    setCenterNavigationBarView(title);
    Notification::addObserver(std::static_pointer_cast<const void>(busToken_), USER_UPDATE_NAME,
                              [weak](const NotificationEvent& event) {
                                  auto self = weak.lock();
                                  // An event without data, or without a user under KEY_USER, is
                                  // ignored; userNameChanged then drops those about other users.
                                  if (!self || !event.userInfo) return;
                                  if (const auto* user = event.userInfo->get<std::shared_ptr<SVUser>>(KEY_USER))
                                      self->userNameChanged(*user);
                              });
}

// Depends on the conversation alone, so the same user can have a secret profile and an ordinary
// one.
bool UserInfoViewController::isSecretProfile() const {
    return conversation_ && type(*conversation_) == kSecretChat;
}

void UserInfoViewController::setUser(std::shared_ptr<SVUser> user, std::shared_ptr<TL_conversation> conversation) {
    // Called for its side effect: the view has to be loaded first, since the fields used below are
    // created in loadView.
    view();
    // Set directly and not through setState, which would refresh the page for the previous user at
    // this point; the containers are therefore switched by hand below.
    state_ = Viewing;
    user_ = std::move(user);
    conversation_ = std::move(conversation);
    editContainer_->setHidden(true);
    normalContainer_->setHidden(false);
    notice_->setHidden(true);
    nameLabel_->setStringValue(user_ ? fullName(user_) : std::string());
    LUM_LOG_INFO("the user page names \"%s\"", nameLabel_->stringValue().c_str());
    // phoneWithFormat is asked only for a number that is not empty; otherwise nullopt goes in and
    // the phone view shows its own text for a hidden number.
    phoneView_->setPhoneNumber(user_ && !user_->phone.empty() ? std::optional<std::string>(phoneWithFormat(*user_))
                                                              : std::nullopt);
    // Only stores the user. The edit fields are filled by buildPage when setState starts editing,
    // which also replaces any text typed for the previous user.
    editContainer_->setUser(user_);
    showInPanel();
    statusLine_->setUser(user_);
    if (user_) {
        avatarImageView_->setShowsOwnUser(type(user_) == kSelf);
        avatarImageView_->setUser(avatarRecordOfUser(*user_));
        avatarImageView_->rebuild();
        // Prepares the viewer ahead of a click; showPicture prepares it again for the same user,
        // then with a callback that opens the picture.
        OVMediaUserPictureController::controller().prepare(previewUserOf(*user_), nullptr);
    }
    showBackButton();
    // A newly loaded user gets the buttons without animation; changes of state or name on the open
    // page animate them.
    showRightButtons(false);
}

void UserInfoViewController::OVStatusTextFieldDidChanged(OVStatusTextField& field) {
    const double width = field.frame().width();
    field.sizeToFit();
    field.setFrameSize({width, field.frame().height()});
    if (const auto& user = field.user())
        LUM_LOG_INFO("the status line of user %d reads \"%s\"", user->n_id, field.stringValue().c_str());
}

void UserInfoViewController::showBackButton() {
    backButton_->setStringValue(
        LocalizedStringTable::lookup(openedFromInfo_ ? "Conversation.BackToInfo" : "Conversation.Back"));
    // The two titles differ in length, so the button is fitted again after each change and put in
    // a new holder of exactly that size.
    backButton_->sizeToFit();
    auto left = OVView::make(backButton_->bounds());
    left->addSubview(backButton_);
    setLeftNavigationBarView(left);
}

void UserInfoViewController::navigationGoBack() {
    // Outside a shell there is nothing to go back to, and the call does nothing.
    if (OVKitShell* shell = kitShell()) shell->navigationGoBack();
}

// The viewer shows the picture once it holds the user's pictures.
void UserInfoViewController::showPicture() {
    if (!user_) return;
    // A user without a photo gives a null location here, and the object is still built with the
    // user's id.
    PreviewObject object = PreviewObject::initWithMsdId(0, user_->photo ? user_->photo->photo_big : nullptr, user_->n_id);
    auto shown = previewUserOf(*user_);
    object.user = shown;
    object.reservedObject = avatarImageView_;
    auto item = OVPreviewUserPicture::initWithItem(object);
    if (!item) return;
    LUM_LOG_INFO("the picture of user %d is asked for", user_->n_id);
    OVMediaUserPictureController& viewer = OVMediaUserPictureController::controller();
    // The callback captures the item and not the page, so it does not depend on the page still
    // being open when the pictures arrive.
    viewer.prepare(shown, [item] { OVMediaUserPictureController::controller().show(item); });
}

// Hands the panel a fresh value each time. An empty name or phone is left unset and not passed as
// an empty string, and without a user the panel gets the default value.
void UserInfoViewController::showInPanel() {
    UserInfoPanelUser shown;
    if (user_) {
        shown.n_id = user_->n_id;
        shown.type = type(user_);
        const std::string name = fullName(user_);
        if (!name.empty()) shown.fullName = name;
        if (!user_->phone.empty()) shown.phone = phoneWithFormat(*user_);
    }
    panel_->setUser(shown);
}

void UserInfoViewController::setState(int32_t state) {
    state_ = state;
    notice_->setHidden(true);
    // User and type go in before buildPage, which copies the names from the stored user, and
    // before any save, where newContact decides by the type.
    editContainer_->setUser(user_);
    editContainer_->setType(state);
    if (state != Viewing) editContainer_->buildPage();
    normalContainer_->setHidden(state != Viewing);
    editContainer_->setHidden(state == Viewing);
    if (state == Viewing) {
        nameLabel_->setStringValue(user_ ? fullName(user_) : std::string());
        // Puts the stored names back into the hidden fields, so that text dropped with Cancel does
        // not linger there.
        editContainer_->buildPage();
        showInPanel();
    }
    showRightButtons(true);
}

// Chooses the buttons from the user's kind and the page's state, then lines them up in a new
// holder. A contact (0) being edited gets Save and Cancel, while a user of kind 5 in Viewing gets
// the single button for adding.
std::shared_ptr<OVView> UserInfoViewController::generateRightHeaderButtons() {
    struct Entry {
        const char* key;
        std::function<void()> action;
    };
    std::weak_ptr<UserInfoViewController> weak = std::static_pointer_cast<UserInfoViewController>(shared_from_this());
    // Makes a tap handler for a given state; run does the same for a save step. Both look the page
    // up at the time of the tap, so a button that outlives it does nothing.
    auto to = [weak](int32_t state) {
        return [weak, state] {
            if (auto self = weak.lock()) self->setState(state);
        };
    };
    auto run = [weak](void (UserInfoViewController::*step)()) {
        return [weak, step] {
            if (auto self = weak.lock()) ((*self).*step)();
        };
    };
    std::vector<Entry> entries;
    // Without a user the kind is 1, which matches no branch below, so the header stays empty.
    const int32_t kind = user_ ? type(user_) : 1;
    // The Viewing case has to come first: the Save branches for kSelf and kContact do not test the
    // state and rely on it being ruled out here.
    if ((kind == kSelf || kind == kContact) && state_ == Viewing) entries = {{"Profile.Edit", to(Editing)}};
    else if (kind == kSelf) entries = {{"Profile.Save", run(&UserInfoViewController::saveOwnName)}, {"Profile.Cancel", to(Viewing)}};
    else if (kind == kContact) entries = {{"Profile.Save", run(&UserInfoViewController::saveContact)}, {"Profile.Cancel", to(Viewing)}};
    else if (kind == kNotContact && state_ == Adding)
        entries = {{"Profile.Done", run(&UserInfoViewController::saveContact)}, {"Profile.Cancel", to(Viewing)}};
    else if (kind == kNotContact) entries = {{"User.AddToContacts", to(Adding)}};

    auto holder = OVView::make(plat::Rect{});
    // The two lists run in parallel, key and button at the same index, which rightButton relies
    // on; they have to be cleared and filled together.
    rightKeys_.clear();
    rightButtons_.clear();
    double x = 0, height = 0;
    for (const Entry& entry : entries) {
        auto button = OVTextButton::standartUserProfileNavigationButtonWithTitle(LocalizedStringTable::lookup(entry.key));
        if (std::string(entry.key) == "Profile.Done") button->setTextColor(plat::Color::rgb255(0x29, 0x79, 0xC5));
        button->sizeToFit();
        button->setTapBlock(entry.action);
        // The gap goes before each button but the first: widths of 40 and 60 give origins 0 and 50
        // and a holder 110 wide.
        if (x > 0) x += 10;
        button->setFrameOrigin({x, button->frame().origin.y});
        x += button->frame().width();
        height = button->frame().height();
        holder->addSubview(button);
        rightKeys_.push_back(entry.key);
        rightButtons_.push_back(button);
    }
    // With no entries this is a holder of 0 by 0, which still takes the place of the previous
    // buttons.
    holder->setFrameSize({x, height});
    return holder;
}

// Gives null for a key that is not in the current header. The buttons are made anew on each
// rebuild, so a result kept from earlier may no longer be the one on screen.
std::shared_ptr<OVTextButton> UserInfoViewController::rightButton(const std::string& key) const {
    for (size_t i = 0; i < rightKeys_.size(); ++i)
        if (rightKeys_[i] == key) return rightButtons_[i];
    return nullptr;
}

// The users manager applies the names at once and announces them; there
// is no answer to wait for.
void UserInfoViewController::saveOwnName() {
    auto contact = editContainer_->newContact();
    // newContact compares the names only in type 1, so they are compared here as well. A contact
    // that is not null implies a user, as newContact gives null without one.
    if (!contact || (contact->first_name == user_->first_name && contact->last_name == user_->last_name)) {
        setState(Viewing);
        return;
    }
    users().updateAccount(contact->first_name, contact->last_name);
    setState(Viewing);
}

// Serves both saving an existing contact and adding a new one. When newContact gives null, the
// page returns to viewing without sending a request.
void UserInfoViewController::saveContact() {
    auto contact = editContainer_->newContact();
    if (!contact) {
        setState(Viewing);
        return;
    }
    std::weak_ptr<UserInfoViewController> weak = std::static_pointer_cast<UserInfoViewController>(shared_from_this());
    // The page keeps its editing state until the answer comes. If it has been closed by then, the
    // weak pointer is empty and the answer is dropped.
    contacts().importContact(contact, [weak](bool success, std::shared_ptr<SVContact>, std::shared_ptr<SVUser>) {
        auto self = weak.lock();
        if (!self) return;
        // Has to come before importFailed, because setState hides the notice that importFailed
        // shows.
        self->setState(Viewing);
        if (!success) self->importFailed();
    });
}

// Back to viewing, with the reason under the name.
void UserInfoViewController::importFailed() {
    LUM_LOG_INFO("the contact was not added: the service has no request for it");
    notice_->setStringValue(LocalizedStringTable::lookup("User.ImportUnavailable"));
    // The notice lies in the normal container, so it can be seen only in Viewing; it stays until
    // the next setState or setUser hides it.
    notice_->setHidden(false);
}

void UserInfoViewController::showRightButtons(bool animated) {
    setRightNavigationBarView(generateRightHeaderButtons(), animated);
    // Each rebuild makes a new header view, so the observer is given the current one every time.
    if (rightViewObserver_) rightViewObserver_(rightNavigationBarView());
}

// Leaves user_ as it is; setState reads its kind again when it rebuilds the header buttons.
void UserInfoViewController::successDeleteContact() { setState(Viewing); }

void UserInfoViewController::userNameChanged(const std::shared_ptr<SVUser>& user) {
    // Compared by id and not by pointer, since the event may bring another object for the same
    // user.
    if (!user || !user_ || user->n_id != user_->n_id) return;
    // Only a page in Viewing takes over the new object. During editing or adding user_ stays the
    // object that filled the fields, which newContact and saveOwnName compare against.
    if (state_ == Viewing) {
        user_ = user;
        nameLabel_->setStringValue(fullName(user_));
        LUM_LOG_INFO("the user page names \"%s\"", nameLabel_->stringValue().c_str());
        showInPanel();
    }
    showRightButtons(true);
}

}  // namespace lumoro
