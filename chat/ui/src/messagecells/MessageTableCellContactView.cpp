/*
 * Shows a shared contact in a message row: avatar, name, number and, for some kinds of user, a
 * button that adds the contact. initialize() builds the views once, and setItem() fills and places
 * them for each message the cell is reused for. The name and the avatar open the user's page,
 * while the add button sends an import request whose answer counts only if the cell still shows
 * the same contact.
 */
#include "chat/ui/messagecells/MessageTableCellContactView.h"

#include "chat/engine/ChatInAppLinks.h"
#include "chat/engine/UserCategory.h"
#include "directory/model/NewContactsManager.h"
#include "foundation/LocalizedStringTable.h"
#include "media/images/AvatarRecordOf.h"
#include "media/images/OVAvatarImageView.h"
#include "platform/core/Log.h"
#include "schema/Schema.h"
#include "uikit/controls/OVTextButton.h"

namespace lumoro {

namespace {

const plat::Color kTitleBlue = plat::Color::rgb255(29, 128, 204);
const plat::Color kTitleGrey = plat::Color::rgb255(34, 34, 34);

}  // namespace

MessageTableCellContactView::MessageTableCellContactView(plat::Rect frame) : MessageTableCellContainerView(frame) {}

// The views are built here and not in the constructor because the click handlers need
// shared_from_this(), which works only once a shared pointer owns the cell.
void MessageTableCellContactView::initialize() {
    MessageTableCellContainerView::initialize();
    std::weak_ptr<plat::View> weak = shared_from_this();
    auto profile = [weak] {
        if (auto self = std::static_pointer_cast<MessageTableCellContactView>(weak.lock())) self->openProfile();
    };
    avatar_ = OVAvatarImageView::standartMessageTableAvatar();
    addSubview(avatar_);
    title_ = OVTextButton::make();
    title_->setFont(plat::Font::named("Helvetica", 12));
    title_->setTextColor(kTitleBlue);
    title_->setTapBlock(profile);
    addSubview(title_);
    number_ = OVTextField::defaultTextField();
    number_->setFrameSize({100, 20});
    number_->setFont(plat::Font::named("Helvetica", 12));
    number_->setEditable(false);
    number_->setDrawsBackground(false);
    addSubview(number_);
    // Made here but not added to the cell: setItem() does that the first time a contact qualifies
    // for it.
    addButton_ = OVTextButton::make(plat::Rect{{0, 0}, kAddButtonSize});
    addButton_->setTapBlock([weak] {
        if (auto self = std::static_pointer_cast<MessageTableCellContactView>(weak.lock())) self->addContact();
    });
}

std::shared_ptr<MessageTableItemContact> MessageTableCellContactView::contactItem() const {
    return std::dynamic_pointer_cast<MessageTableItemContact>(item());
}

void MessageTableCellContactView::setItem(const MessageTableItemPtr& item) {
    MessageTableCellContainerView::setItem(item);
    auto contact = contactItem();
    // The base class has taken the item by now. One that is no contact leaves this class's own
    // views as they were.
    if (!contact) return;
    const plat::Point origin = contentRect().origin;
    avatar_->setFrameOrigin(origin);
    title_->setStringValue(contact->contactName());
    title_->sizeToFit();
    title_->setFrameOrigin({origin.x + avatar_->frame().width() + 10, origin.y + 20});
    number_->setStringValue(contact->contactNumberString());
    const plat::Size measured = contact->contactNumberSize();
    // The measured size may widen the field but never shrink it below 100 by 20: a number measured
    // at 140 by 15 gets 140 by 20.
    number_->setFrame({origin.x + avatar_->frame().width() + 8, origin.y - 3, std::max(100.0, measured.width),
                       std::max(20.0, measured.height)});
    const auto& user = contact->contactUser();
    // A contact may have no chat user behind it. Then the avatar is drawn from the contact's text,
    // the name turns grey and cannot be clicked, and the add button stays hidden.
    if (user) avatar_->setUser(avatarRecordOfUser(*user));
    else avatar_->setText(contact->contactText().value_or(""));
    title_->setTextColor(user ? kTitleBlue : kTitleGrey);
    title_->setDisable(!user);
    const int32_t kind = user ? lumoro::type(user) : user_type::kEmpty;
    const bool offerAdd = user && (kind == user_type::kForeign || kind == user_type::kOther);
    addButton_->setHidden(!offerAdd);
    if (offerAdd && !addButton_->superview()) {
        addButton_->setStringValue(LocalizedStringTable::lookup("Messages.AddContact"));
        addButton_->setFrameOrigin({number_->frame().maxX() + 20, origin.y + 4});
        addSubview(addButton_);
    }
    // A request made for the previous item may still be open. The reused cell starts afresh, and
    // the late answer is dropped by the comparison in addContact().
    adding_ = false;
    addButton_->setDisable(false);
}

void MessageTableCellContactView::openProfile() {
    auto contact = contactItem();
    if (!contact) return;
    // Without installed links a click does nothing. A contact with no chat user is passed on as id
    // 0.
    if (const auto& links = OVInAppLinks::installed())
        links->parseUrlAndDo(ChatInAppLinks::userProfile(contact->contactUser() ? contact->userId() : 0));
}

void MessageTableCellContactView::addContact() {
    auto contact = contactItem();
    // adding_ stops a second request while the first is unanswered; the disabled button shows the
    // same to the user.
    if (!contact || !contact->contactUser() || adding_) return;
    adding_ = true;
    addButton_->setDisable(true);
    auto phone = TL_inputPhoneContact::create(0, contact->contactNumberString(), contact->firstName(), contact->lastName());
    std::weak_ptr<plat::View> weak = shared_from_this();
    // The contact asked about is kept to compare with later: the cell may be reused, or be gone,
    // before the answer comes.
    const auto asked = contact;
    NewContactsManager::sharedManager().importContact(phone, [weak, asked](bool success, auto, auto) {
        auto self = std::static_pointer_cast<MessageTableCellContactView>(weak.lock());
        if (!self || self->contactItem() != asked) return;
        self->adding_ = false;
        self->addButton_->setDisable(false);
        // After a success the button goes; after a refusal it stays enabled, so the user can try
        // again.
        if (success) self->addButton_->setHidden(true);
        else LUM_LOG_INFO("the shared contact was not added: the contacts manager said no");
    });
}

void MessageTableCellContactView::mouseDown(const plat::Event& e) {
    // A press on the avatar ends here, so the base class neither picks the row nor starts a
    // selection with it.
    if (avatar_->frame().contains(convertPointFromWindow(e.locationInWindow))) {
        openProfile();
        return;
    }
    MessageTableCellContainerView::mouseDown(e);
}

// Nothing to paint: the content consists of subviews, which draw themselves.
void MessageTableCellContactView::drawContent(const plat::Rect&) {}

}  // namespace lumoro
