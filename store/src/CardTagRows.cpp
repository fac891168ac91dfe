// Card tags and favourites, social follows, and the share and receive logs.

#include "platform/core/Log.h"
#include "store/sqlBase.h"

namespace lumoro {

// Adds a row without looking for the same tag on the card; setFavorite makes that check itself
// before it calls this.
int32_t sqlBase::insertBizcardTagTab(int32_t bizcardId, const std::string& tag) {
    return static_cast<int32_t>(connection_.insert("INSERT INTO BizCardTagTab (UserId, Bizcard_ID, Tag) VALUES (?, ?, ?)",
                                                   {int64_t{userid()}, int64_t{bizcardId}, tag}));
}

// All three conditions must match, so the card's other tags and the tags of other accounts stay.
int32_t sqlBase::deleteBizcardTag(int32_t bizcardId, const std::string& tag) {
    return execSql("DELETE FROM BizCardTagTab WHERE UserId = ? AND Bizcard_ID = ? AND Tag = ?",
                   {int64_t{userid()}, int64_t{bizcardId}, tag})
               ? 1
               : 0;
}

// Only the existence of a row counts, so the callback returns false to stop at the first one. The
// tag text has to stay the same as in setFavorite and removeFavorite.
bool sqlBase::isFavorite(int32_t bizcardId) {
    int32_t owner = userid();
    bool found = false;
    connection_.query("SELECT ID FROM BizCardTagTab WHERE UserId = ? AND Bizcard_ID = ? AND Tag = 'favorite'",
                      {int64_t{owner}, int64_t{bizcardId}}, [&](const SqlRow&) {
                          found = true;
                          return false;
                      });
    return found;
}

// Turns the 1 or 0 of deleteBizcardTag into a bool.
bool sqlBase::removeFavorite(int32_t bizcardId) { return deleteBizcardTag(bizcardId, "favorite") == 1; }

// Returns 0 when the card is already a favourite, so 0 does not by itself mean an error; otherwise
// the result is that of the tag insert. The check keeps one favourite row per card when calls
// follow one another.
int32_t sqlBase::setFavorite(int32_t bizcardId) {
    if (isFavorite(bizcardId)) return 0;
    return insertBizcardTagTab(bizcardId, "favorite");
}

// The parameters start with the card UUID, but the table lists User_ID before Bizcard_UUID, so the
// binds swap the two. All seven parameters have the same type, so the compiler won't notice a
// mix-up in a call.
int32_t sqlBase::insertBizcardSocialFollowTab(const std::optional<std::string>& bizcardUUID,
                                              const std::optional<std::string>& lumUserId,
                                              const std::optional<std::string>& pictureUri,
                                              const std::optional<std::string>& displayName,
                                              const std::optional<std::string>& socialType,
                                              const std::optional<std::string>& socialId,
                                              const std::optional<std::string>& socialUrl) {
    return static_cast<int32_t>(connection_.insert(
        "INSERT INTO BizCardSocialFollowTab (UserId, User_ID, Bizcard_UUID, Picture_Uri, Display_Name, Social_Type, "
        "Social_ID, Social_URL) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {int64_t{userid()}, sqlText(lumUserId), sqlText(bizcardUUID), sqlText(pictureUri), sqlText(displayName),
         sqlText(socialType), sqlText(socialId), sqlText(socialUrl)}));
}

// An absent or empty type removes every follow of the card for this account; a type given removes
// only that network's follows.
int32_t sqlBase::deleteSocialFollow(const std::string& bizcardUUID, const std::optional<std::string>& socialType) {
    if (socialType && !socialType->empty()) {
        return execSql("DELETE FROM BizCardSocialFollowTab WHERE UserId = ? AND Bizcard_UUID = ? AND Social_Type = ?",
                       {int64_t{userid()}, bizcardUUID, *socialType})
                   ? 1
                   : 0;
    }
    return execSql("DELETE FROM BizCardSocialFollowTab WHERE UserId = ? AND Bizcard_UUID = ?",
                   {int64_t{userid()}, bizcardUUID})
               ? 1
               : 0;
}

// Here the type is compared as it stands, so an empty one does not mean any network, unlike in
// deleteSocialFollow.
bool sqlBase::isFollowed(const std::string& bizcardUUID, const std::string& socialType) {
    int32_t owner = userid();
    bool found = false;
    connection_.query("SELECT ID FROM BizCardSocialFollowTab WHERE UserId = ? AND Bizcard_UUID = ? AND Social_Type = ?",
                      {int64_t{owner}, bizcardUUID, socialType}, [&](const SqlRow&) {
                          found = true;
                          return false;
                      });
    return found;
}

// Logs one share, with the twenty values bound in column order. The share date is the time of this
// call and is not taken from the record. Locked and authentication are stored as integers, the
// coordinates as doubles.
int32_t sqlBase::insertBizCardShareRecordTab(const ShareRecord& share) {
    return static_cast<int32_t>(connection_.insert(
        "INSERT INTO BizCardShareRecordTab (UserId, Bizcard_ID, Bizcard_File, Version_ID, Card_Image, Share_Method, "
        "Authentication, To_Name, To_UserId, From_Number, To_Number, Locked, Latitude, Longtitude, Street, City, "
        "State, Zipcode, Country, Share_Date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {int64_t{userid()}, int64_t{share.bizcardId}, sqlText(share.bizcardFile), int64_t{share.version},
         sqlText(share.cardImage), sqlText(share.shareMethod), int64_t{share.authentication}, sqlText(share.toName),
         sqlText(share.toUserId), sqlText(share.fromNumber), sqlText(share.toNumber), int64_t{share.locked},
         double{share.latitude}, double{share.longtitude}, sqlText(share.street), sqlText(share.city),
         sqlText(share.state), sqlText(share.zipcode), sqlText(share.country), int64_t{getCurrentTime()}}));
}

int32_t sqlBase::insertBizCardReceiveRecordTab(const ReceiveRecord& receive) {
    // Read once so that the receive date and the last update date of a new row are exactly equal;
    // two separate calls could fall on either side of a clock tick.
    int64_t now = getCurrentTime();
    // A received card is logged by its file name and version, with no Bizcard_ID column as in the
    // share log.
    return static_cast<int32_t>(connection_.insert(
        "INSERT INTO BizCardReceiveRecordTab (UserId, Bizcard_File, Version_ID, Card_Image, Receive_Method, "
        "Authentication, From_Name, From_UserId, To_Number, Latitude, Longtitude, Street, City, State, Zipcode, "
        "Country, Receive_Date, Last_Update_Date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {int64_t{userid()}, sqlText(receive.bizcardFile), int64_t{receive.version}, sqlText(receive.cardImage),
         sqlText(receive.receiveMethod), int64_t{receive.authentication}, sqlText(receive.fromName),
         sqlText(receive.fromUserId), sqlText(receive.toNumber), double{receive.latitude},
         double{receive.longtitude}, sqlText(receive.street), sqlText(receive.city), sqlText(receive.state),
         sqlText(receive.zipcode), sqlText(receive.country), now, now}));
}

}  // namespace lumoro
