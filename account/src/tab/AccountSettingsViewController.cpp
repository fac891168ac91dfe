/*
 * Builds and runs the account tab: the own avatar, a name line, a scrolling list of action rows
 * and a name editor that opens above the list. loadView creates the views once and fills them from
 * the stored user record; the rows then call links given by the application, with a fallback or a
 * log line where a link is unset. The first row toggles state_ between 0, the list, and 1, the
 * editor. enterClick saves the names, setState refills the fields, and both the animated and the
 * immediate way end in finishSwitch, which sets the final layout.
 */
#include "account/tab/AccountSettingsViewController.h"

#include "account/common/AnimationTransaction.h"
#include "account/common/LocalizedText.h"
#include "account/common/SignUpTextField.h"
#include "account/login/AccountContext.h"
#include "account/login/StoredUserInformation.h"
#include "account/registration/PictureTaker.h"
#include "account/tab/AccountHeadImage.h"
#include "account/tab/AudioP2PChoice.h"
#include "account/tab/PersonalFileUpload.h"
#include "account/tab/TabLabel.h"
#include "account/tab/UnencryptedSipMark.h"
#include "account/tab/VideoResolutionChoice.h"
#include "account/tab/doubleAccountListController.h"
#include <algorithm>
#include <cmath>

#include "chat/engine/UsersManager.h"
#include "foundation/FileUtilsHost.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "foundation/UnsetLinks.h"
#include "platform/core/Bundle.h"
#include "platform/core/MainQueue.h"
#include "service/LocalFolderSet.h"
#include "service/lumRestfulAPI.h"
#include "sipengine/engine/Accounts.h"
#include "uikit/images/BTRImageView.h"
#include "uikit/images/OVImageUtils.h"

#include "platform/core/Log.h"
#include "store/sqlBase.h"
#include "telephony/phoneCallCenter.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "uikit/animation/OVAnimations.h"
#include "uikit/menus/MenuAdditions.h"
#include "uikit/menus/OVMenuPopover.h"

namespace lumoro {

namespace {

namespace mask = plat::Autoresizing;

// A missing key and a value that is not a string both give an empty string, so callers treat them
// alike.
std::string textOf(const plat::Value& user, const char* key) {
    auto it = user.find(key);
    return it != user.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void logMissing(const char* link, const char* what) { logUnsetLink(link, what); }

}  // namespace

AccountSettingsViewController::AccountSettingsViewController(plat::Rect frame, AccountContext& context,
                                                             AccountTabLinks links)
    : OVViewController(frame), context_(context), links_(std::move(links)) {}

// busToken_ is the identity under which loadView subscribes to name changes, so the same pointer
// has to be used to unsubscribe.
AccountSettingsViewController::~AccountSettingsViewController() { Notification::removeObserver(busToken_.get()); }

// Cuts a UTF-8 name to kNameLimit UTF-16 units without splitting a character. The first byte tells
// a character's length, and a four-byte character counts as two units, the others as one: "aé😀"
// takes 1 + 2 + 4 = 7 bytes but 1 + 1 + 2 = 4 units.
std::string AccountSettingsViewController::cutName(const std::string& name) {
    size_t units = 0, i = 0;
    while (i < name.size()) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const size_t need = length == 4 ? 2 : 1;
        // At the break i still stands on the first byte of the character that does not fit, so
        // substr ends on a whole one. With one unit left, a four-byte character is dropped rather
        // than halved. A last character whose bytes run past the end of the string is dropped too.
        if (units + need > kNameLimit || i + length > name.size()) break;
        units += need;
        i += length;
    }
    return name.substr(0, i);
}

void AccountSettingsViewController::loadView() {
    const plat::Rect frame = frameInit();
    const double W = frame.size.width, H = frame.size.height;
    auto root = std::make_shared<ExView>(frame);
    root->setAutoresizingMask(mask::WidthSizable | mask::HeightSizable);
    setView(root);
    scrollView_ = std::make_shared<plat::ScrollView>(plat::Rect{0, 0, W - 2, H});
    scrollView_->setAutoresizingMask(mask::WidthSizable | mask::HeightSizable);
    scrollView_->setHasVerticalScroller(true);
    root->addSubview(scrollView_);

    const std::optional<plat::Value> stored = StoredUserInformation(context_).read();
    // These names are the fallback of ownNames and ownNameLine, so they have to be read before the
    // name line is first filled further down.
    if (stored && stored->is_object()) {
        storedNames_ = {textOf(*stored, "firstname"), textOf(*stored, "lastname")};
        storedDisplayName_ = textOf(*stored, "displayname");
    }
    // As tall as the rows need, so the scroller reaches the last of them
    // in a window shorter than the list.
    containerView_ = std::make_shared<FlippedView>(root->bounds());
    containerView_->setAutoresizingMask(mask::WidthSizable);

    // Both side margins are flexible, which keeps the avatar centred when the tab changes width.
    avatarImageView_ = std::make_shared<plat::ImageView>(plat::Rect{(W - kAvatarSize) / 2, 30, kAvatarSize, kAvatarSize});
    avatarImageView_->setAutoresizingMask(mask::MinXMargin | mask::MaxXMargin);
    avatarImageView_->setImage(OVImageUtils::roundedImageNew(plat::Image::filled({kAvatarSize, kAvatarSize},
                                                                                 plat::Color::rgb(0.86, 0.87, 0.89, 1)),
                                                             {kAvatarSize, kAvatarSize}));
    containerView_->addSubview(avatarImageView_);
    // The application may supply its own avatar view, which then takes the plain one's frame. The
    // plain view stays in the tree, hidden, and lends its grey circle, so its image has to be set
    // before this point.
    if (links_.makeAvatarView) linkedAvatarView_ = links_.makeAvatarView(avatarImageView_->frame());
    if (linkedAvatarView_) {
        linkedAvatarView_->setAutoresizingMask(mask::MinXMargin | mask::MaxXMargin);
        avatarImageView_->setHidden(true);
        // Until it has a picture of its own, the grey circle of the plain one.
        if (!linkedAvatarView_->image()) linkedAvatarView_->setImage(avatarImageView_->image());
        containerView_->addSubview(linkedAvatarView_);
    }
    // Both avatar views have to exist by now, because showHeadImage writes to them. Its call comes
    // through the main queue even when the picture is already on disk.
    if (stored) askForHeadImage(*stored);

    nameTextField_ = makeTabLabel(plat::Rect{W / 2 - 40, 170, W, 40});
    nameTextField_->setFont(plat::Font::systemFont(16));
    // The names the own user has now: an edit made before the tab was first
    // shown (the toolbar's profile form) is newer than the stored sign-in record.
    nameTextField_->setStringValue(ownNameLine());
    nameTextField_->setAutoresizingMask(mask::WidthSizable);
    containerView_->addSubview(nameTextField_);
    // An edit of the own names (here or in the toolbar's profile form) shows at once.
    std::weak_ptr<OVViewController> weak = weak_from_this();
    // The observer holds only a weak pointer, so the subscription does not keep the controller
    // alive, and an event that arrives after its end does nothing.
    Notification::addObserver(std::static_pointer_cast<const void>(busToken_), USER_UPDATE_NAME,
                              [weak](const NotificationEvent&) {
                                  auto self = std::static_pointer_cast<AccountSettingsViewController>(weak.lock());
                                  if (!self || !self->nameTextField_) return;
                                  self->nameTextField_->setStringValue(self->ownNameLine());
                                  LUM_LOG_INFO("the account tab names %s", self->nameTextField_->stringValue().c_str());
                              });

    // The telephony pointer is captured by itself, so the mark's check does not reach through this
    // controller. Without telephony the check answers false.
    unencryptedMark_ = UnencryptedSipMark::make(plat::Rect{W - 100, 10, 90, 17}, "account tab", [telephony = context_.telephony] {
        return telephony && telephony->sipRunsUnencrypted();
    });
    unencryptedMark_->view()->setAutoresizingMask(mask::MinXMargin);
    containerView_->addSubview(unencryptedMark_->view());

    defaultView_ = defaultContainerView();
    defaultView_->setFrameOrigin({0, kListTop});
    containerView_->addSubview(defaultView_);
    editView_ = editContainerView();
    editView_->setFrameOrigin({0, kEditorTop});
    editView_->setHidden(true);
    containerView_->addSubview(editView_);
    scrollView_->setDocumentView(containerView_);
    // Needs defaultView_ in place, since the height of the document is taken from the list.
    fitDocumentView(kListTop);
    state_ = 0;
}

// Makes the document as tall as the visible area or as the end of the list, whichever is lower on
// the page. A list 600 high that starts at 200 gives 800 in a window showing 500, and 900 in one
// showing 900.
void AccountSettingsViewController::fitDocumentView(double listTop) {
    const plat::Size visible = scrollView_->frame().size;
    containerView_->setFrameSize({visible.width, std::max(visible.height, listTop + defaultView_->frame().size.height)});
}

// Places a row under the previous one and records it. y moves on before each row except the first,
// so on return it holds the top of the newest row: the third stands at 2 × kRowHeight when y began
// at 0. The test reads rows_, which therefore has to be cleared before a list is built anew.
void AccountSettingsViewController::addRow(FlippedView& list, double& y, const std::string& key, Action action) {
    if (!rows_.empty()) y += UserInfoShortButtonView::kRowHeight;
    auto row = UserInfoShortButtonView::buttonWithText(localizedText(key), std::move(action));
    const double W = frameInit().size.width;
    row->setFrame({20, y, W - 30, 60});
    row->textButton()->setFrame({0, row->textButton()->frame().origin.y, W - 30, row->textButton()->frame().size.height});
    list.addSubview(row);
    rows_.push_back(row);
    // rows_ and rowKeys_ grow together, as rowForKey uses one index for both.
    rowKeys_.push_back(key);
}

// Creates the rows in display order. Which of them appear is decided here, when the list is built:
// the call center and ring group rows need a store, permission type 1 and the matching feature in
// that store.
std::shared_ptr<FlippedView> AccountSettingsViewController::defaultContainerView() {
    const double W = frameInit().size.width;
    auto list = std::make_shared<FlippedView>(plat::Rect{0, 0, W, 500});
    rows_.clear();
    rowKeys_.clear();
    sqlBase* store = context_.store;
    const bool administrator = store && store->permissionType() == 1;
    const bool callCenter = administrator && store->IsHaveCallCenter();
    const bool ringGroups = administrator && store->IsRingGroup();
    // The row keeps its own copy of the function, so a link put into links_ later does not reach
    // it. An unset link still gets a row, whose click writes a log line. name and what are kept as
    // bare pointers, so pass string literals or other text that outlives the row.
    auto link = [](const std::function<void()>& f, const char* name, const char* what) {
        return [f, name, what] { f ? f() : logMissing(name, what); };
    };
    double y = 0;
    // Has to stay the first row: setState changes the title of rows_.front() between editing and
    // done.
    addRow(*list, y, "Account.EditProfile", [this] { enterClick(); });
    addRow(*list, y, "Account.UpdateProfilePhoto", [this] {
        links_.showPhotoPicker ? links_.showPhotoPicker() : showUpdateChatPhotoBox();
    });
    addRow(*list, y, "Resolution", [this] { showMenu(ResolutionMenu(), "Resolution"); });
    addRow(*list, y, "Audio p2p", [this] { showMenu(AudioP2PMenu(), "Audio p2p"); });
    addRow(*list, y, "Account.CallQueue", link(links_.openCallQueue, "AccountTabLinks.openCallQueue", "the call queues"));
    addRow(*list, y, "Account.AutoCallPhone", link(links_.openAutoCallPhone, "AccountTabLinks.openAutoCallPhone", "the auto-call books"));
    if (callCenter) addRow(*list, y, "Account.CallCenterProject", link(links_.openCallCenterProject, "AccountTabLinks.openCallCenterProject", "the projects"));
    if (ringGroups) addRow(*list, y, "Account.RingGroups", link(links_.openRingGroups, "AccountTabLinks.openRingGroups", "the ring groups"));
    addRow(*list, y, "Account.DoubleAccounts", [this] {
        if (!context_.store || !context_.api) return logMissing("AccountContext.api", "the secondary accounts");
        if (!links_.presentSheet) return logMissing("AccountTabLinks.presentSheet", "the secondary accounts sheet");
        auto list = OVViewController::make<doubleAccountListController>(*context_.store, *context_.api);
        // A code from telephony comes first. Without one, an account that has been added is shown
        // as registering, and any other has no state. Account numbers start one higher than the
        // index of get_second_acc_info, so account 1 is looked up as 0.
        list->setRegistrationOf([telephony = context_.telephony](int accountNumber) -> std::optional<int32_t> {
            if (auto code = telephony ? telephony->secondaryRegistration(accountNumber) : std::nullopt) return code;
            if (get_second_acc_info(accountNumber - 1).added) return doubleAccountListController::kRegistering;
            return std::nullopt;
        });
        // presentSheet needs the finished list and returns what closes its sheet, so the close
        // handler can only be set afterwards.
        list->setCloseHandler(links_.presentSheet(list, localizedText("Account.DoubleAccounts")));
    });
    addRow(*list, y, "Document", [f = links_.openDocuments] {
        LUM_LOG_INFO("documentButton");
        f ? f() : logMissing("AccountTabLinks.openDocuments", "the documents");
    });
    addRow(*list, y, "upload file", [this] {
        LUM_LOG_INFO("uploadFileButton");
        if (!links_.chooseFiles) return logMissing("AccountTabLinks.chooseFiles", "the file upload");
        std::weak_ptr<OVViewController> weak = weak_from_this();
        // The chooser may answer after the tab is gone, so the paths are taken only if the
        // controller still exists.
        links_.chooseFiles([weak](std::vector<std::string> paths) {
            if (auto self = std::static_pointer_cast<AccountSettingsViewController>(weak.lock())) self->uploadFiles(paths);
        });
    });
    addRow(*list, y, "Account.Control", link(links_.openRemoteControl, "AccountTabLinks.openRemoteControl", "the remote control"));
    // This row and the next open the same settings window and differ only in the number passed: 0
    // for chat, 1 for security.
    addRow(*list, y, "Account.ChatSettings", [f = links_.showSettingsWindow] {
        f ? f(0) : logMissing("AccountTabLinks.showSettingsWindow", "the chat settings");
    });
    addRow(*list, y, "Account.SecuritySettings", [f = links_.showSettingsWindow] {
        f ? f(1) : logMissing("AccountTabLinks.showSettingsWindow", "the security settings");
    });

    const size_t n = rows_.size();
    // Twelve rows are added without a condition, so n is at least 12 and n - 2 cannot wrap around.
    // Only the first two and the last two stretch with the width, and the last two also get dark
    // grey text.
    for (size_t i : {size_t{0}, size_t{1}, n - 2, n - 1}) rows_[i]->setAutoresizingMask(mask::WidthSizable);
    for (size_t i : {n - 2, n - 1}) rows_[i]->textButton()->setTextColor(plat::Color::rgb(34.0 / 255, 34.0 / 255, 34.0 / 255, 1));
    list->setAutoresizingMask(mask::WidthSizable);
    // y has the top of the last row, so with twelve rows the list is 11 × kRowHeight + 50 high.
    // fitDocumentView relies on this height to let the scroller reach the end.
    list->setFrameSize({W, rows_.back()->frame().origin.y + 50});
    return list;
}

std::shared_ptr<FlippedView> AccountSettingsViewController::editContainerView() {
    const double W = frameInit().size.width;
    auto editor = std::make_shared<FlippedView>(plat::Rect{0, 0, W, kEditorHeight});
    editor->setAutoresizingMask(mask::WidthSizable);
    auto first = std::make_shared<SignUpTextField>(plat::Rect{10, 0, W - 20, 42});
    auto last = std::make_shared<SignUpTextField>(plat::Rect{10, 42, W - 20, 42});
    for (auto& field : {first, last}) {
        field->setFont(plat::Font::named("Helvetica", 14));
        field->setAlignment(plat::TextAlignment::Center);
        // The fields run the same action as the first row, so confirming either one saves both
        // names and closes the editor.
        field->setAction([this] { enterClick(); });
        editor->addSubview(field);
    }
    // The two fields name each other as the next key view, which keeps Tab going round inside the
    // editor.
    first->setNextKeyView(last);
    last->setNextKeyView(first);
    firstNameField_ = first;
    lastNameField_ = last;
    return editor;
}

void AccountSettingsViewController::viewWillAppear(bool animated) {
    OVViewController::viewWillAppear(animated);
    LUM_LOG_INFO("account settings shown");
    // Runs at each appearance of the tab, not just the first.
    if (links_.prepareOwnPictures) links_.prepareOwnPictures();
}

void AccountSettingsViewController::askForHeadImage(const plat::Value& user) {
    // Without folders there is no place to look for a picture or keep one, so nothing is
    // requested. A missing api only leaves the download root empty, and a picture already on disk
    // is still shown.
    if (!context_.folders) return logMissing("AccountContext.folders", "the own picture");
    const std::string root = context_.api ? context_.api->mDownloadUrlRoot() : std::string();
    std::weak_ptr<OVViewController> weak = weak_from_this();
    AccountHeadImage::load(textOf(user, "headimage"), context_.folders->folderPathForFileType(1), root,
                           [weak](plat::ImagePtr picture) {
                               // Also a picture at hand waits for the main queue, as a download does.
                               plat::dispatchMain([weak, picture] {
                                   if (auto self = std::static_pointer_cast<AccountSettingsViewController>(weak.lock()))
                                       self->showHeadImage(picture);
                               });
                           });
}

// Shows the own picture, or a placeholder when picture is null, as it is for a user without a head
// image. The placeholder goes to the plain avatar only; a linked avatar view keeps what it has.
void AccountSettingsViewController::showHeadImage(const plat::ImagePtr& picture) {
    plat::ImagePtr shown = picture;
    if (!shown) shown = plat::Image::fromFile(plat::bundle::resourcePath("TabIconContacts", "png"));
    if (!shown) return;  // no placeholder art in this bundle: the avatar keeps its own
    avatarImageView_->setImage(picture ? OVImageUtils::roundedImageNew(picture, picture->size()) : shown);
    if (!linkedAvatarView_ || !picture) return;
    // Rounded again for the linked view, because the plain one was rounded at the picture's own
    // size and this one has to match the linked frame. With showOwnPicture set, the result goes to
    // that link instead of straight into the view.
    const plat::ImagePtr round = OVImageUtils::roundedImageNew(picture, linkedAvatarView_->frame().size);
    links_.showOwnPicture ? links_.showOwnPicture(round) : linkedAvatarView_->setImage(round);
}

void AccountSettingsViewController::showUpdateChatPhotoBox() {
    PictureTaker::Options options;
    options.outputImageMaxSize = {640, 640};
    std::weak_ptr<OVViewController> weak = weak_from_this();
    PictureTaker::shared().beginPictureTakerSheet(view()->window(), options, [weak](int code, plat::ImagePtr picture) {
        auto self = std::static_pointer_cast<AccountSettingsViewController>(weak.lock());
        // A closed tab, a cancelled sheet and a missing picture all end here without a message.
        if (!self || code != PictureTaker::kReturnOK || !picture) return;
        // One short side is enough for a refusal, and the avatar has not been touched yet at this
        // point.
        if (picture->size().width < kMinPhotoSide || picture->size().height < kMinPhotoSide) {
            LUM_LOG_WARN("photo of %.0f x %.0f refused: too small", picture->size().width, picture->size().height);
            FileUtilsHost::current()->alert(localizedText("Profile.SmallPhoto"), localizedText("App.MinPhotoSize"));
            return;
        }
        // The new photo shows at once and does not wait for the outcome of the update that
        // follows.
        self->avatarImageView_->setImage(OVImageUtils::roundedImageNew(picture, {kAvatarSize, kAvatarSize}));
        if (self->links_.updateChatPhoto)
            self->links_.updateChatPhoto(picture);
        else
            logMissing("AccountTabLinks.updateChatPhoto", "the photo update");
    });
}

std::string AccountSettingsViewController::ownNameLine() const {
    // With the names Ann and Lee and the display name "al", the line reads "Ann Lee (al)". If
    // names and display name are all empty the result is empty, not the lone space that joining
    // them would give.
    AccountNames names = ownNames();
    // An own user without names yet: those of the stored user information.
    if (names.firstName.empty() && names.lastName.empty()) names = storedNames_;
    if (names.firstName.empty() && names.lastName.empty() && storedDisplayName_.empty()) return {};
    std::string line = names.firstName + " " + names.lastName;
    if (!storedDisplayName_.empty()) line += " (" + storedDisplayName_ + ")";
    return line;
}

// Picks the source of the own names: the application's link, then the current user, then the
// stored record. Both the name line and the editor fields are filled from here, so the two agree
// on the source.
AccountNames AccountSettingsViewController::ownNames() const {
    if (links_.ownNames) return links_.ownNames();
    auto self = UsersManager::currentUser();
    if (!self) return storedNames_;
    // An own user made before the directory answered carries its number as
    // its first name: the stored user information names it then.
    const bool placeholder = !self->phone.empty() && self->first_name == self->phone && self->last_name.empty();
    // A user with phone "701", first name "701" and no last name gives way to a stored "Ann Lee".
    // If the stored names are empty too, the number stays as the name.
    if (placeholder && !(storedNames_.firstName.empty() && storedNames_.lastName.empty())) return storedNames_;
    return AccountNames{self->first_name, self->last_name};
}

void AccountSettingsViewController::enterClick() {
    // Asks for the view first, because the fields and rows used below are created in loadView.
    view();
    // In state 1 the click means done. The typed names have to be saved before setState, which
    // refills both fields from ownNames and would overwrite the typing.
    if (state_ == 1) {
        AccountNames names{cutName(firstNameField_->stringValue()), cutName(lastNameField_->stringValue())};
        if (links_.updateOwnNames)
            links_.updateOwnNames(names);
        else
            UsersManager::sharedManager().updateAccount(names.firstName, names.lastName);
    }
    setState(state_ == 1 ? 0 : 1, true);
}

void AccountSettingsViewController::setState(int state, bool animated) {
    view();
    state_ = state;
    // Closed, the list stands at kListTop. Open, it moves below the editor: an editor 84 high puts
    // it at 180 + 84 = 264. The fraction is cut off so the rows stand on a whole coordinate.
    const double y = state == 0 ? kListTop : std::trunc(180 + editView_->frame().size.height);
    rows_.front()->setTitle(localizedText(state != 0 ? "Profile.Done" : "Account.EditProfile"));
    const AccountNames names = ownNames();
    firstNameField_->setStringValue(names.firstName);
    lastNameField_->setStringValue(names.lastName);
    // Has to change before animateSwitch copies it. An earlier animation that ends later then
    // finds another number and leaves the layout alone; a switch without animation invalidates it
    // in the same way.
    ++switchSerial_;
    if (animated) return animateSwitch(state, y);
    // The end states of the fades, at once.
    setOpacity(*editView_, 1);
    // The name line is visible only in state 0. The editor can have full opacity in both states,
    // because finishSwitch hides it when the list is shown.
    setOpacity(*nameTextField_, state == 0 ? 1 : 0);
    finishSwitch(state, y);
}

namespace {

// Slide and fades share this duration and curve, which keeps the three in step.
std::shared_ptr<plat::BasicAnimation> switchAnimation(const std::string& keyPath, plat::AnimationValue from,
                                                      plat::AnimationValue to) {
    auto animation = plat::BasicAnimation::make(keyPath);
    animation->setFromValue(std::move(from));
    animation->setToValue(std::move(to));
    animation->setDuration(AccountSettingsViewController::kSwitchSeconds);
    animation->setTimingFunction(plat::TimingFunction::EaseOut);
    return animation;
}

// The view's opacity fades to `to`, which its layer holds from now on.
std::shared_ptr<plat::BasicAnimation> fadeTo(plat::View& view, double to) {
    if (!view.wantsLayer()) view.setWantsLayer(true);
    plat::Layer& layer = *view.layer();
    // Starts from the opacity now on screen. If a switch is reversed while the view is at 0.4, the
    // new fade goes on from 0.4 instead of jumping to an end value.
    auto fade = switchAnimation("opacity", layer.presentationOpacity(), to);
    layer.setOpacity(to);
    return fade;
}

}  // namespace

// Sets an opacity without a fade. A running fade is removed first, since it would go on covering
// the layer's own value. A view without a layer is already fully opaque, so a layer is made only
// for a value other than 1.
void AccountSettingsViewController::setOpacity(plat::View& view, double opacity) {
    if (view.layer()) view.layer()->removeAnimation("opacity");
    if (view.layer() || opacity != 1) {
        if (!view.wantsLayer()) view.setWantsLayer(true);
        view.layer()->setOpacity(opacity);
    }
}

// The row list slides to its place and the editor and the name line fade
// (the name line stays shown), all three at once.
void AccountSettingsViewController::animateSwitch(int state, double listTop) {
    // The editor has to be visible before it can fade in. On closing it stays visible here and is
    // hidden by finishSwitch, once its fade is over.
    if (state != 0) editView_->setHidden(false);
    // Sized for the lower of the old and new list positions, so the last rows are not cut off
    // during the slide. Going from 264 back to 200, the document stays fitted to 264 until
    // finishSwitch shrinks it.
    fitDocumentView(std::max(listTop, defaultView_->frame().origin.y));
    std::weak_ptr<AccountSettingsViewController> weak =
        std::static_pointer_cast<AccountSettingsViewController>(shared_from_this());
    const uint64_t serial = switchSerial_;
    // The final layout is set only if no newer switch has begun and the controller still exists.
    auto transaction = std::make_shared<AnimationTransaction>([weak, state, listTop, serial] {
        auto self = weak.lock();
        if (self && self->switchSerial_ == serial) self->finishSwitch(state, listTop);
    });
    if (!defaultView_->wantsLayer()) defaultView_->setWantsLayer(true);
    const plat::Point from = defaultView_->frame().origin;
    auto slide = switchAnimation("position", from, plat::Point{from.x, listTop});
    // The list moves to its end as the slide ends, before a frame can show it back at the start.
    auto slideEnd = std::make_shared<SVAnimationBlockDelegate>(defaultView_->layer()->shared_from_this());
    std::weak_ptr<plat::View> list = defaultView_;
    // A slide that was cut short reports false and must not move the list, because a newer switch
    // may be taking it elsewhere.
    slideEnd->setCompletion([list, listTop](bool finished) {
        if (auto view = list.lock(); view && finished) view->setFrameOrigin({0, listTop});
    });
    slide->setDelegate(slideEnd);
    transaction->addAnimation(*defaultView_, slide, "slide");
    transaction->addAnimation(*editView_, fadeTo(*editView_, state != 0 ? 1.0 : 0.0), "opacity");
    transaction->addAnimation(*nameTextField_, fadeTo(*nameTextField_, state == 0 ? 1.0 : 0.0), "opacity");
    transaction->commit();
}

// Sets the end state outright, whatever the animations left behind, so it gives the same layout
// after a slide and after an immediate switch.
void AccountSettingsViewController::finishSwitch(int state, double listTop) {
    defaultView_->setFrameOrigin({0, listTop});
    editView_->setHidden(state == 0);
    fitDocumentView(listTop);
    // Only a shown editor takes the keyboard, its caret after the first name.
    if (state != 0) {
        // The fields may be in no window, or the window may refuse the change of focus; the caret
        // is then left alone.
        if (plat::Window* w = firstNameField_->window(); w && w->makeFirstResponder(firstNameField_.get())) {
            if (plat::FieldEditor* editor = firstNameField_->currentEditor()) {
                // The caret position is the length of the attributed string, not the number of
                // UTF-8 bytes: std::string would count two for "é" and put the caret too far.
                const auto end = int64_t(plat::AttributedString::fromUtf8(firstNameField_->stringValue()).size());
                editor->setSelectedRange({end, 0});
            }
        }
    }
    // Told last, when positions, visibility and focus are set. An animated switch overtaken by a
    // newer one does not report.
    if (switchObserver_) switchObserver_(state);
}

// The stored resolution's entry carries a tick (the menu's rows draw no state).
plat::MenuPtr AccountSettingsViewController::ResolutionMenu() {
    auto menu = plat::Menu::make();
    const std::string stored = context_.store ? context_.store->getSetting(kVideoResolutionSetting).value_or("") : "";
    for (const auto& option : kVideoResolutionOptions) {
        // The handler runs long after the loop, so it keeps its own copy of the option.
        const VideoResolutionOption chosen = option;
        const std::string title = (stored == option.text ? "\u2713 " : "") + localizedText(option.text);
        menu->addItem(menuItemWithTitle(title, [this, chosen](std::any) {
            if (!context_.store || !context_.telephony) return logMissing("AccountContext.telephony", "the video resolution");
            // Made at the first pick and kept, so later picks go through the same object.
            if (!resolutionChoice_) resolutionChoice_ = VideoResolutionChoice::make(*context_.store, *context_.telephony);
            resolutionChoice_->choose(chosen);
        }));
    }
    return menu;
}

// The current choice's entry carries a tick, as the resolution menu's does.
plat::MenuPtr AccountSettingsViewController::AudioP2PMenu() {
    auto menu = plat::Menu::make();
    // Without a store this stays empty, which equals no option, so no entry gets a tick.
    const std::optional<AudioP2POption> current =
        context_.store ? std::optional(currentAudioP2POption(*context_.store)) : std::nullopt;
    for (const auto& item : kAudioP2PItems) {
        const AudioP2POption option = item.option;
        const std::string title = (current == option ? "\u2713 " : "") + localizedText(item.titleKey);
        if (current == option) LUM_LOG_INFO("the peer-to-peer menu ticks %s", item.titleKey);
        menu->addItem(menuItemWithTitle(title, [this, option](std::any) {
            if (!context_.store || !context_.api) return logMissing("AccountContext.api", "the audio p2p choice");
            chooseAudioP2P(option, *context_.store, *context_.api);
        }));
    }
    return menu;
}

void AccountSettingsViewController::showMenu(plat::MenuPtr menu, const std::string& rowKey) {
    // The popover has to be in the member before the show methods run, as they read it from there.
    // Both menus share this member, so opening one replaces the popover of the other.
    menuResolutionScreen_ = OVMenuPopover::make(menu);
    if (rowKey == "Resolution")
        showResolutionMenu();
    else
        showAudioP2PMenu();
}

void AccountSettingsViewController::showResolutionMenu() {
    auto row = rowForKey("Resolution");
    // The popover is anchored to its row, so the row has to exist and be in a window. One that is
    // already shown is not opened again.
    if (!menuResolutionScreen_ || !row || menuResolutionScreen_->isShown() || !row->window()) return;
    menuResolutionScreen_->didCloseBlock = [](OVMenuPopover&) {};
    menuResolutionScreen_->showRelativeToRect(row->bounds(), *row, plat::RectEdge::MinY);
}

void AccountSettingsViewController::showAudioP2PMenu() {
    auto row = rowForKey("Audio p2p");
    if (!menuResolutionScreen_ || !row || menuResolutionScreen_->isShown() || !row->window()) return;
    menuResolutionScreen_->didCloseBlock = [](OVMenuPopover&) {};
    menuResolutionScreen_->showRelativeToRect(row->bounds(), *row, plat::RectEdge::MinY);
}

void AccountSettingsViewController::uploadFiles(const std::vector<std::string>& paths) {
    if (!context_.api) return logMissing("AccountContext.api", "the file upload");
    // Created at the first upload and kept in the member for the ones after it.
    if (!upload_) upload_ = std::make_shared<PersonalFileUpload>(*context_.api);
    upload_->upload({paths.begin(), paths.end()});
}

// Compares the untranslated key given to addRow, so the two texts have to match exactly. The
// result is null for a row that was left out, such as the ring groups of a user who is no
// administrator.
std::shared_ptr<UserInfoShortButtonView> AccountSettingsViewController::rowForKey(const std::string& key) const {
    for (size_t i = 0; i < rowKeys_.size(); ++i)
        if (rowKeys_[i] == key) return rows_[i];
    return nullptr;
}

}  // namespace lumoro
