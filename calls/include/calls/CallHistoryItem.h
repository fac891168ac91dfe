#pragma once
// One row of the call history as the list draws it: the stored row, the
// party's business card (a contact longer than 20 characters is a card UUID;
// a remote UUID names the card in its place), the conversation record the
// row opens (kind 1, identified by the two user UUIDs) and the directory
// user of the party, if the directory knows one.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "calls/CallScreenLinks.h"
#include "schema/local/TL_conversation.h"
#include "store/lumBizcardRecord.h"
#include "store/lumHistoryRecord.h"

namespace lumoro {

class sqlBase;

struct CallHistoryItem {
    lumHistoryRecord record;
    std::optional<lumBizcardRecord> card;
    std::shared_ptr<TL_conversation> conversation;
    std::optional<CallParty> lumUser;
    // The directory user's picture, filled on the main queue once the
    // directory hands it over (at once from its cache); empty without one.
    std::shared_ptr<plat::ImagePtr> picture;
    // The row's own picture (getContactImage), filled by the loader; a card's
    // head image that is still being fetched lands here on the main queue.
    std::shared_ptr<plat::ImagePtr> contactPicture;

    // The row's card lookups, as the store's history readers hand a row over.
    static CallHistoryItem fromRecord(const lumHistoryRecord& record, sqlBase& store);

    // The card's display name, else the stored name, else the contact; as plain, cut text.
    std::string getRecordName() const;
    // The card's user id, else the contact.
    std::string getRecordPhoneNumber() const;
    // The party's picture: with a card, the card's head image (`landed` is
    // told, on any thread, when one still being fetched arrives); without
    // one, or with a card without a head image, the address book's picture
    // of the contact; else none.
    plat::ImagePtr getContactImage(CallScreenDirectory& pictures,
                                   std::function<void(plat::ImagePtr)> landed = {}) const;
    // What the row shows: the contact image, else the directory user's picture; none for the icon.
    plat::ImagePtr shownPicture() const;
    // "[Missed VoIP Call]" for a missed call, "[VoIP Call]" otherwise, through
    // the localised string table; a video call's row says "Video Call" in
    // place of "VoIP Call".
    static std::string contentText(int32_t historyType, bool video = false);
};

}  // namespace lumoro
