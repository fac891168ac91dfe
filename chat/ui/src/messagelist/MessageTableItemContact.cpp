/*
 * Prepares a contact row from a message's media: a one-line name, a formatted phone number with
 * its measured size, and a link to the known user or initials in place of one. The base init runs
 * first, and a message without media gets nothing beyond it.
 */
#include "chat/ui/messagelist/MessageTableItemContact.h"

#include <algorithm>

#include "chat/engine/UserDisplayTexts.h"
#include "chat/engine/UsersManager.h"
#include "foundation/StringUtils.h"
#include "foundation/images/AttributedText.h"
#include "schema/local/LocalMessages.h"

namespace lumoro {

namespace {

// The bytes of the first code point of a UTF-8 text; a broken lead byte counts alone.
std::string firstCodePoint(const std::string& text) {
    if (text.empty()) return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    // The top bits of the lead byte give the length: 0xC3, as in "é", shifted right by 5 is 6, so
    // 2 bytes. A text cut short or with a wrong following byte falls back to one byte.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (length > text.size()) length = 1;
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return text.substr(0, 1);
    return text.substr(0, length);
}

}  // namespace

std::string MessageTableItemContact::initials(const std::string& firstName, const std::string& lastName) {
    // "Anna" and "Berg" give "AB"; an empty name adds nothing.
    return firstCodePoint(firstName) + firstCodePoint(lastName);
}

void MessageTableItemContact::initWithObject(const std::shared_ptr<TL_localMessage>& message) {
    MessageTableItem::initWithObject(message);
    const auto media = message ? message->media : nullptr;
    if (!media) return;
    // A line feed inside a name reads as a blank, not as the two words run together.
    std::string joined = media->first_name + " " + media->last_name;
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    // Trimming also removes the joining blank when the first or last name is empty.
    const std::string name = singleLine(htmlentities(trim(joined)));
    firstName_ = media->first_name;
    lastName_ = media->last_name;
    // A user_id of 0 is not looked up. userId_ is set only when the user is found; otherwise the
    // initials are filled in.
    if (media->user_id != 0) contactUser_ = UsersManager::sharedManager().find(media->user_id);
    contactName_ = name;
    if (contactUser_) userId_ = media->user_id;
    else contactText_ = initials(firstName_, lastName_);
    // phoneWithFormat() takes a user, so a temporary one carries just the number.
    SVUser number;
    number.phone = media->phone_number;
    contactNumberString_ = phoneWithFormat(number);
    plat::TextStyle style;
    style.font = plat::Font::named("Helvetica", 12);
    contactNumber_ = plat::AttributedString(contactNumberString_, style);
    contactNumberSize_ = sizeTextField(contactNumber_);
    setBlockSize({300, 36});
}

}  // namespace lumoro
