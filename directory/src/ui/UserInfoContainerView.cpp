/*
 * Lays out a user's profile panel: name, action rows, phone number and notifications switch. The
 * rows are made once and passed their taps to a controller, while setUser() fills in the texts and
 * buildPage() decides which rows show and where. The controller must be set before setUser() for
 * its answers about secrecy, muting and media counts to be used. Rows are locked while some
 * operations run, and answers that arrive late check a life token before they touch the panel.
 */
#include "directory/ui/UserInfoContainerView.h"

#include <algorithm>

#include "chat/engine/Crypto.h"
#include "chat/engine/MessagesUtils.h"
#include "directory/ui/UserInfoShortButtonView.h"
#include "directory/ui/UserInfoview.h"
#include "foundation/FileUtils.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/images/ImageUtils.h"
#include "foundation/images/NamedImages.h"
#include "uikit/images/ImageAdditions.h"
#include "uikit/text/OVMutableAttributedString.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"
#include "uikit/controls/OVTextButton.h"
#include "uikit/text/OVTextField.h"

namespace lumoro {

namespace {

// Holds the number, from 12 to 32, and its label above it, from 36 to 54.
constexpr double kPhoneRowHeight = 66;
constexpr double kGroupGap = 30;

std::shared_ptr<OVTextField> panelLabel(plat::Rect frame, const plat::Font& font, plat::Color color) {
    auto field = std::make_shared<OVTextField>(frame);
    field->setEditable(false);
    field->setSelectable(false);
    field->setBordered(false);
    field->setBezeled(false);
    field->setDrawsBackground(false);
    field->setFont(font);
    field->setTextColor(color);
    return field;
}

const plat::Color kInfoGrey = plat::Color::rgb255(161, 161, 161);

// The marker after the self-destruct time, made once.
const plat::TextAttachmentPtr& popUpMarker() {
    // The lambda runs on the first call and later titles share its result. The insets are applied
    // when the image was found.
    static const plat::TextAttachmentPtr marker = [] {
        plat::ImagePtr image = image_selectPopup();
        if (image) image = imageWithInsets(*image, plat::EdgeInsets{0, 3, 0, 5});
        return OVMutableAttributedString::textAttachmentByImage(image);
    }();
    return marker;
}

}  // namespace

// Makes a row and adds it to the panel without a position; buildPage() gives it one.
std::shared_ptr<UserInfoShortButtonView> UserInfoContainerView::row(const char* key, std::function<void()> tap) {
    auto made = UserInfoShortButtonView::buttonWithText(LocalizedStringTable::lookup(key), std::move(tap));
    addRow(made);
    return made;
}

// The rows end 286 points before the panel's right edge; on a right pane too
// narrow for that they take the least width that holds a title and its count
// ("Shared Media", "None" and the arrow), as far as the panel allows.
double UserInfoContainerView::rowWidth() const {
    const double width = bounds().width();
    // On a panel 700 wide the first term is 414. As the panel narrows, the least width takes over,
    // and on a very narrow one the space between the margins does.
    return std::max(width - 286, std::min(kLeastRowWidth, width - kRowX - kRowRightMargin));
}

void UserInfoContainerView::addRow(const std::shared_ptr<UserInfoShortButtonView>& made) {
    // Between the margins there may be no room at all, and the width must not go below zero.
    made->setFrameSize({std::max(0.0, rowWidth()), 0});
    addSubview(made);
}

// Needs initialize() to have run, since the shared media row is read here. Null detaches the
// controller, after which taps do nothing.
void UserInfoContainerView::setController(UserInfoPanelController* controller) {
    controller_ = controller;
    if (!controller_) return;
    auto own = controller_->makeSharedMediaRow(LocalizedStringTable::lookup("Profile.SharedMedia"),
                                               [this] { if (controller_) controller_->showSharedMedia(); });
    if (!own) return;
    // A row supplied by the controller takes over the place and visibility of the built-in one,
    // which is read before that row is removed. Once sharedMedia_ points to the new row, counting
    // and layout use it.
    own->setFrameOrigin(sharedMedia_->frame().origin);
    own->setHidden(sharedMedia_->isHidden());
    sharedMedia_->removeFromSuperview();
    sharedMedia_ = own;
    addRow(own);
}

void UserInfoContainerView::initialize() {
    OVView::initialize();
    const double width = bounds().width();
    name_ = panelLabel({175, 0, std::max(0.0, width - 204 - 55), 28}, plat::Font::named("Helvetica", 22),
                       plat::Color::rgb255(51, 51, 51));
    addSubview(name_);
    // Each tap acts on the controller of the moment.
    sendMessage_ = row("Profile.SendMessage", [this] { if (controller_) controller_->sendMessage(); });
    shareContact_ = row("Profile.ShareContact", [this] { if (controller_) controller_->shareContact(); });
    sharedMedia_ = row("Profile.SharedMedia", [this] { if (controller_) controller_->showSharedMedia(); });
    importContacts_ = row("Account.ImportContacts", [this] {
        if (!controller_) return;
        controller_->importContacts([] {
            // Captures nothing of the panel, so the alert appears even if the panel has gone by
            // then.
            plat::dispatchMain([] {
                alert(LocalizedStringTable::lookup("AccountSettings.ContactsSynced"),
                      LocalizedStringTable::lookup("Settings.ResyncDescription"));
            });
        });
    });
    profilePhoto_ = row("Account.UpdateProfilePhoto", [this] { if (controller_) controller_->updateProfilePhoto(); });
    startSecret_ = row("Conversation.StartSecretChat", [this] { startSecretChat(); });
    deleteSecret_ = row("Conversation.DeleteSecretChat", [this] {
        if (!controller_) return;
        deleteSecret_->setLocked(true);
        // The answer may come after the panel is destroyed. The token is tested before this is
        // used, because the captured pointer cannot tell by itself.
        std::weak_ptr<int> alive = alive_;
        controller_->deleteSecretChat([this, alive] {
            if (!alive.expired()) deleteSecret_->setLocked(false);
        });
    });
    encryptedKey_ = row("Profile.ShowEncryptedKey", [this] { if (controller_) controller_->showEncryptionKey(); });
    encryptedKey_->setRightContainerOffset({-8, 3});
    setTTL_ = row("Profile.SetEncryptedTTL", [this] {
        if (!controller_) return;
        std::weak_ptr<int> alive = alive_;
        // The row is locked when the controller calls the first callback and not at the tap. The
        // second unlocks it and redraws the time from the controller's current value.
        controller_->chooseSelfDestructTimer(
            *setTTL_, [this, alive] { if (!alive.expired()) setTTL_->setLocked(true); },
            [this, alive] {
                if (alive.expired()) return;
                setTTL_->setLocked(false);
                buildTTLTitle();
            });
    });
    setTTL_->setRightContainerOffset({0, 2});
    imageForKey_ = std::make_shared<plat::ImageView>(plat::Rect{0, 0, kKeyPictureSide, kKeyPictureSide});
    ttlTitle_ = OVTextField::defaultTextField();
    phone_ = OVView::make<OVView>(plat::Rect{30, 0, width - 60, kPhoneRowHeight});
    auto phoneLabel = panelLabel({0, 36, 200, 18}, plat::Font::named("HelveticaNeue-Medium", 13), plat::Color::rgb255(161, 161, 161));
    phoneLabel->setStringValue(LocalizedStringTable::lookup("Profile.MobilePhone"));
    phone_->addSubview(phoneLabel);
    phoneText_ = panelLabel({0, 12, width - 60, 20}, plat::Font::named("HelveticaNeue-Light", 15), plat::Color::rgb255(51, 51, 51));
    phone_->addSubview(phoneText_);
    addSubview(phone_);
    notifications_ = OVView::make<OwnProfileCheckBox>(plat::Rect{0, 0, width - 60, 40});
    notifications_->setTitle(LocalizedStringTable::lookup("notifications"));
    notifications_->changed = [this](bool on) {
        // On means notifications on: toggle only a dialog whose muted state disagrees.
        if (!controller_) return;
        const auto muted = controller_->isMuted();
        if (!muted) return notifications_->setOn(true);  // no dialog: nothing to mute
        // The two flags have opposite senses, so equal values mean disagreement: switched on while
        // muted gives true and true, and the dialog is toggled. Switched on while not muted gives
        // true and false, and nothing is left to do.
        if (*muted != on) return;
        std::weak_ptr<int> alive = alive_;
        // The switch ends where the dialog's stored state does.
        controller_->toggleMute([this, alive](bool nowMuted) {
            if (alive.expired()) return;
            notifications_->setOn(!nowMuted);
            LUM_LOG_INFO("the page's notifications switch is %s", nowMuted ? "off" : "on");
        });
    };
    addSubview(notifications_);
}

void UserInfoContainerView::startSecretChat() {
    if (!controller_ || startSecret_->locked()) return;
    // Locked before the call, because an answer given within it would otherwise unlock first and
    // leave the row locked for good. The lock also turns away a second tap.
    startSecret_->setLocked(true);
    std::weak_ptr<int> alive = alive_;
    // Unlocked by the answer, whatever it is; a screen without the operation answers at once.
    controller_->startSecretChat([this, alive](bool started) {
        if (alive.expired()) return;
        if (!started) LUM_LOG_WARN("the secret chat did not start");
        startSecret_->setLocked(false);
    });
}

void UserInfoContainerView::setUser(const UserInfoPanelUser& user) {
    // Stored first, because buildPage() and the key picture read user_ and not the argument.
    user_ = user;
    if (controller_) controller_->countSharedMedia(*sharedMedia_);
    name_->setStringValue(user.fullName ? *user.fullName : LocalizedStringTable::lookup("User.Deleted"));
    // Keeps the name's upper edge 44 points below the panel's: at a height of 500 and a name of
    // 28, y is 428.
    name_->setFrameOrigin({175, bounds().height() - 44 - name_->frame().height()});
    phoneText_->setStringValue(user.phone ? *user.phone : LocalizedStringTable::lookup("User.Hidden"));
    const bool secret = controller_ && controller_->isSecretProfile();
    if (user.type == UserInfoPanelUser::kSelf) {
        notifications_->setHidden(true);
    } else {
        notifications_->setHidden(secret);
        const auto muted = controller_ ? controller_->isMuted() : std::nullopt;
        // Without a dialog the muted state is unknown and the switch shows on.
        notifications_->setOn(!muted.value_or(false));
    }
    buildPage();
}

// Walks down from the upper edge, with y as the lower edge of the row being placed. For a contact
// without a secret chat, in a panel 600 high with rows of 40, y starts at 496; send message lands
// at 456, share contact at 416, shared media at 346 and start secret chat at 274. The phone block
// follows at 208 and the switch at 153. Most hidden rows take no space.
void UserInfoContainerView::buildPage() {
    const bool own = user_.type == UserInfoPanelUser::kSelf;
    const bool contact = user_.type == UserInfoPanelUser::kContact;
    const bool secret = controller_ && controller_->isSecretProfile();
    double y = bounds().height() - 104;
    auto place = [&](const std::shared_ptr<UserInfoShortButtonView>& button, bool shown) {
        button->setFrameOrigin({kRowX, y});
        button->setHidden(!shown);
    };
    y -= sendMessage_->frame().height();
    place(sendMessage_, true);
    // Hidden or shown here for all users, so that a panel moving from the own profile to another
    // user does not keep these rows.
    profilePhoto_->setHidden(!own);
    importContacts_->setHidden(!own);
    if (contact || own) {
        y -= shareContact_->frame().height();
        place(shareContact_, true);
    } else {
        shareContact_->setHidden(true);
    }
    if (own) {
        sharedMedia_->setHidden(true);
    } else {
        y -= sharedMedia_->frame().height() + kGroupGap;
        place(sharedMedia_, true);
    }
    y -= 60;
    if (own) {
        y -= profilePhoto_->frame().height();
        place(profilePhoto_, true);
        y -= importContacts_->frame().height();
        place(importContacts_, true);
    }
    if (own) {
        startSecret_->setHidden(true);
    } else {
        // The 12 points are taken once in either case: here for the start row, or in the secret
        // block below, where the key row stands in its place.
        if (!secret) y -= 12;
        place(startSecret_, !secret);
    }
    // Set for both cases, since the panel may have shown a secret chat before.
    for (const auto& secretRow : {encryptedKey_, setTTL_, deleteSecret_}) secretRow->setHidden(!secret);
    if (secret) {
        y -= 12;
        place(encryptedKey_, true);
        y -= encryptedKey_->frame().height();
        place(setTTL_, true);
        encryptedKey_->setRightContainer(imageForKey_);
        y -= deleteSecret_->frame().height() + kGroupGap;
        place(deleteSecret_, true);
    }
    // Null removes the picture of an earlier secret chat, so no key picture is carried over to
    // another user.
    imageForKey_->setImage(secret ? createEncryptedImage() : nullptr);
    buildTTLTitle();
    y -= phone_->frame().height();
    phone_->setFrameOrigin({30, y});
    // The switch is 40 high, so 15 points stay free between it and the phone block.
    notifications_->setFrameOrigin({30, y - 55});
}

plat::ImagePtr UserInfoContainerView::createEncryptedImage() const {
    const std::optional<std::string> key = controller_ ? controller_->secretChatKey() : std::nullopt;
    if (!key) {
        // An empty key would draw the same picture for every such chat.
        LUM_LOG_INFO("the secret chat with user %d has no agreed key: no key picture", user_.n_id);
        return nullptr;
    }
    // The picture is drawn from the 20-byte SHA-1 digest and not from the key itself. The string
    // is built from a range, so zero bytes in the digest do not cut it short.
    const Bytes digest = Crypto::sha1(ByteView(reinterpret_cast<const uint8_t*>(key->data()), key->size()));
    return SVIdenticonImage(std::string(digest.begin(), digest.end()), {kKeyPictureSide, kKeyPictureSide});
}

void UserInfoContainerView::buildTTLTitle() {
    // Without a controller the time is taken as -1, and shortTTL() words that as it does any other
    // value.
    const int32_t seconds = controller_ ? controller_->selfDestructTime() : -1;
    plat::TextStyle style;
    style.foregroundColor = kInfoGrey;
    style.font = plat::Font::named("HelveticaNeue-Light", 15);
    plat::AttributedString title(MessagesUtils::shortTTL(seconds), style);
    plat::TextStyle marker = style;
    marker.attachment = popUpMarker();
    // The attachment character is the place in the text where the marker image is drawn. It shares
    // the title's font and colour through the copied style.
    title.appendText(std::u16string(1, plat::AttributedString::kAttachmentCharacter), marker);
    ttlTitle_->setAttributedStringValue(title);
    // Sized after the text is set and before the row takes it, since "1w" and a longer time need
    // different widths.
    ttlTitle_->sizeToFit();
    setTTL_->setRightContainer(ttlTitle_);
}

}  // namespace lumoro
