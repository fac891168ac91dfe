/*
 * Holds what one conversation row shows: message text, date, unread count and group name. The
 * texts are built on first use through makeTexts, which the getters call, and that step also
 * subscribes the item to unread count changes. A changed message rebuilds the text, then the date,
 * then the count. The item also supplies a hash and a likeness test, with which a row can tell
 * whether a new item would look any different.
 */
#include "chat/ui/dialogs/DialogTableItem.h"

#include <cmath>
#include <functional>

#include "chat/engine/MessagesUtils.h"
#include "chat/ui/conversation/ConversationUser.h"
#include "chat/ui/dialogs/DialogsHistoryController.h"
#include "chat/ui/dialogs/SummaryContent.h"
#include "conference/lumConference.h"
#include "foundation/Notification.h"
#include "foundation/NotificationNames.h"
#include "foundation/PrettyNumber.h"
#include "foundation/SVDateUtils.h"
#include "platform/ui/Font.h"

namespace lumoro {

namespace {
// Splits a 0xRRGGBB number into its bytes: 0xCBE1F0 becomes 203, 225, 240.
plat::Color rgb(int value) { return plat::Color::rgb255((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF); }
}  // namespace

DialogTableItem::DialogTableItem(std::shared_ptr<TL_conversation> dialog) : dialog_(std::move(dialog)) {}

DialogTableItem::~DialogTableItem() { Notification::removeObserver(busToken_.get()); }

std::shared_ptr<DialogTableItem> DialogTableItem::initWithDialogItem(const std::shared_ptr<TL_conversation>& dialog) {
    auto item = std::make_shared<DialogTableItem>(dialog);
    if (dialog) {
        item->lumUser_ = lumUserOf(*dialog);
        item->conference_ = dialog->conference;
        item->wType_ = dialog->wType;
    }
    // makeTexts takes its weak handle from self_. An item built without this factory would have an
    // empty one, and its observer would do nothing.
    item->self_ = item;
    return item;
}

void DialogTableItem::makeTexts() {
    if (textsMade_) return;
    // Set before the work starts, because the methods called below call makeTexts again and would
    // otherwise recurse without end.
    textsMade_ = true;
    std::weak_ptr<DialogTableItem> weak = self_;
    Notification::addObserver(std::static_pointer_cast<const void>(busToken_), DIALOG_BADGE_UNREADCOUNT_CHANGED,
                              [weak](const NotificationEvent&) {
                                  if (auto self = weak.lock()) self->notificationChangeUnreadCount(true);
                              });
    write_ = std::make_shared<OVMutableAttributedString>();
    write_->setSelectionColor(plat::Color::rgb(1, 1, 1), rgb(0x9B9B9B));
    // No redraw is asked for here: the row itself may be in the middle of reading these texts.
    notificationChangeMessage(false);
}

const std::shared_ptr<OVMutableAttributedString>& DialogTableItem::messageText() {
    makeTexts();
    return messageText_;
}

const std::shared_ptr<OVMutableAttributedString>& DialogTableItem::date() {
    makeTexts();
    return date_;
}

const std::shared_ptr<OVMutableAttributedString>& DialogTableItem::writeAttributedString() {
    makeTexts();
    return write_;
}

const std::optional<std::string>& DialogTableItem::unreadTextCount() {
    makeTexts();
    return unreadTextCount_;
}

plat::Size DialogTableItem::unreadTextSize() {
    makeTexts();
    return unreadTextSize_;
}

void DialogTableItem::notificationChangeMessage(bool event) {
    makeTexts();
    // The service's conversations carry no chat-model message: the row reads
    // as one without a last message.
    isRead_ = true;
    isNotRead_ = false;
    const std::string content = dialog_ ? lastContentOf(*dialog_) : std::string();
    if (!content.empty()) messageText_ = MessagesUtils::conversationLastText1(content, dialog_.get());
    else messageText_ = MessagesUtils::conversationLastText1(std::nullopt, dialog_.get());
    // From here on messageText_ is not null, so an empty string stands for a conversation without
    // text.
    if (!messageText_) messageText_ = std::make_shared<OVMutableAttributedString>();
    // Must follow the message text, since generateDate leaves the date empty when there is none.
    generateDate();
    notificationChangeUnreadCount(false);
    if (event) redrawRow();
}

void DialogTableItem::generateDate() {
    makeTexts();
    // A zero width tells the row view to measure the date again for the new text.
    dateSize_ = {};
    date_ = std::make_shared<OVMutableAttributedString>();
    date_->setSelectionColor(rgb(0xCBE1F0), rgb(0xAEAEAE));
    date_->setSelectionColor(rgb(0x999999), rgb(0x333333));
    date_->setSelectionColor(rgb(0xCBE1F2), rgb(0x57A4E1));
    const bool hasText = messageText_ && messageText_->length() > 0;
    const std::string text = hasText && dialog_ ? SVDateUtils::stringForDialogRowDate(dialog_->last_message_date) : "";
    const auto range = date_->appendString(text, rgb(0xAEAEAE));
    date_->setFont(plat::Font::named("Helvetica-Light", 11), range);
}

std::optional<std::string> DialogTableItem::unreadText(int32_t count) {
    if (count <= 0) return std::nullopt;
    // 0 and negative counts give no badge, 999 gives "999", and 1000 is the first to go through
    // prettyNumber. The count is positive by then, so the cast to unsigned keeps its value.
    if (count <= 999) return std::to_string(count);
    return prettyNumber(static_cast<uint64_t>(count));
}

void DialogTableItem::notificationChangeUnreadCount(bool event) {
    makeTexts();
    const int32_t count = dialog_ ? dialog_->unread_count : 0;
    // When a shown count drops to zero, the whole row text is rebuilt, not just the badge. The
    // nested call comes back here with event false, skips this branch and clears the count, so
    // there is no loop.
    if (event && count == 0 && unreadTextCount_) {
        notificationChangeMessage(false);
        redrawRow();
        return;
    }
    unreadTextCount_ = unreadText(count);
    unreadTextSize_ = {};
    if (unreadTextCount_) {
        const plat::Size size = plat::Font::named("HelveticaNeue-Bold", 10).sizeOfText(*unreadTextCount_);
        unreadTextSize_ = {std::ceil(size.width), std::ceil(size.height)};
    }
    if (event) redrawRow();
}

namespace {

bool sameText(const std::shared_ptr<OVMutableAttributedString>& a, const std::shared_ptr<OVMutableAttributedString>& b) {
    // Two missing texts are equal; a missing one and a present one are not.
    if (!a || !b) return a == b;
    if (a->text() != b->text() || a->runs().size() != b->runs().size()) return false;
    for (size_t i = 0; i < a->runs().size(); ++i)
        if (a->runs()[i].length != b->runs()[i].length || !(a->runs()[i].style == b->runs()[i].style)) return false;
    return true;
}

std::optional<std::string> conferenceName(const std::shared_ptr<lumConference>& conference) {
    return conference ? conference->confName : std::nullopt;
}

}  // namespace

// Tells whether a row showing this item could show the other without a visible change. It is not
// const because the getters may have to build the texts of both items first.
bool DialogTableItem::looksLike(DialogTableItem& other) {
    if (wType_ != other.wType_ || !dialog_ || !other.dialog_) return false;
    if (wType_ == kDialogOneToOne) {
        // Group names are fetched separately for each item, so a one-to-one record that stands for
        // a group does not count as alike, even with equal texts.
        const bool ofGroup = dialog_->mLocalUUID.size() == kGroupIdLength || dialog_->mRemoteUUID.size() == kGroupIdLength;
        if (ofGroup || lumUser_ != other.lumUser_) return false;
    } else if (conferenceName(conference_) != conferenceName(other.conference_)) {
        return false;
    }
    return sameText(messageText(), other.messageText()) && sameText(date(), other.date()) &&
           unreadTextCount() == other.unreadTextCount();
}

// Joins date, type, user and remote id, as in "1700000000_2_u7_r9" for type 2. The date is part of
// the key, so a conversation with a newer message gets a new key.
std::string DialogTableItem::itemKey() const {
    const int64_t date = dialog_ ? dialog_->last_message_date : 0;
    const std::string user = lumUser_ ? lumUser_->lumUserId() : std::string("(none)");
    std::string remote = dialog_ ? dialog_->mRemoteUUID : std::string();
    // A conference opened by its own screens names its group only in its record.
    if (remote.empty() && conference_) remote = conference_->groupUuid.value_or("");
    return std::to_string(date) + "_" + std::to_string(wType_) + "_" + user + "_" + remote;
}

uint64_t DialogTableItem::hash() {
    // The kit keeps the first item of a hash; 0 would be asked again each time.
    const uint64_t value = std::hash<std::string>{}(itemKey());
    // Both 0 and INT64_MAX are replaced by 1. std::hash promises equal results only within one run
    // of the program, so the value must not be stored.
    return value == 0 || value == uint64_t(INT64_MAX) ? 1 : value;
}

}  // namespace lumoro
