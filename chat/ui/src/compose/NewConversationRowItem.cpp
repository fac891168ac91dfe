/*
 * Holds what one row of the user list shows: name, last-seen text and small photo, taken from the
 * user once in the constructor. hash() identifies the row by its user's id.
 */
#include "chat/ui/compose/NewConversationRowItem.h"

#include <functional>

#include "chat/engine/UserDisplayTexts.h"

namespace lumoro {

namespace {

const plat::Color kTitleColour = plat::Color::rgb255(0x33, 0x33, 0x33);
const plat::Color kGreenColour = plat::Color::rgb255(0x45, 0x8B, 0x42);
const plat::Color kOnlineColour = plat::Color::rgb255(0x1D, 0x80, 0xCC);
const plat::Color kOfflineColour = plat::Color::rgb255(0xAE, 0xAE, 0xAE);
const plat::Color kWhite = plat::Color::rgb255(0xFF, 0xFF, 0xFF);
const plat::Color kNearWhite = plat::Color::rgb255(0xFF, 0xFF, 0xFE);

}  // namespace

NewConversationRowItem::NewConversationRowItem(std::shared_ptr<SVContact> contact, std::shared_ptr<SVUser> user,
                                               int32_t self)
    : object_(std::move(contact)), user_(std::move(user)) {
    title.setSelectionColor(kWhite, kTitleColour);
    title.setSelectionColor(kNearWhite, kGreenColour);
    lastSeen.setSelectionColor(kNearWhite, kOfflineColour);
    lastSeen.setSelectionColor(kWhite, kOnlineColour);
    // Without a user nothing is appended and location is left alone.
    if (!user_) return;
    title.appendString(fullName(user_), kTitleColour);
    lastSeen.appendString(lumoro::lastSeen(user_, self), lumoro::isOnline(user_, self) ? kOnlineColour : kOfflineColour);
    if (user_->photo) location = user_->photo->photo_small;
}

uint64_t NewConversationRowItem::hashOfUser(int32_t userId) { return std::hash<int64_t>{}(int64_t{userId}); }

// Matches hashOfUser for the same id, so a row can be looked up from an id alone; rows without a
// user share the hash of 0.
uint64_t NewConversationRowItem::hash() { return hashOfUser(user_ ? user_->n_id : 0); }

}  // namespace lumoro
