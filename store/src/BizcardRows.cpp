// Business-card rows (`BizCardTab`) and their contact items (`BizCardContactInfoTab`).

#include "platform/core/Log.h"
#include "store/CardFolders.h"
#include "store/sqlBase.h"

namespace lumoro {
namespace {

// The 23 columns are bound by position in insertBizCardTab, so a change to this list needs the
// same change there. ID is left out because the database assigns it.
constexpr const char* kInsertCard =
    "INSERT INTO BizCardTab (UserId, User_ID, Org_UUID, UUID, ABRecrod_ID, Type, Card_Type, Company, Update_Time, "
    "Display_Name, First_Name, Middle_Name, Last_Name, Suffix, Department, Job_title, Image, Head_Image, "
    "QRcode_Image, Template, Bizcard_File, User_BG_File, Version_ID) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Bound by position in updateBizcard, with the row ID last. UserId, User_ID and Card_Type are not
// in the list, so a card keeps its account, holder id and card type through this update.
constexpr const char* kUpdateCard =
    "UPDATE BizCardTab SET Org_UUID = ?, UUID = ?, ABRecrod_ID = ?, Type = ?, Company = ?, Display_Name = ?, "
    "First_Name = ?, Middle_Name = ?, Last_Name = ?, Suffix = ?, Department = ?, Job_title = ?, Image = ?, "
    "Head_Image = ?, QRcode_Image = ?, Template = ?, Bizcard_File = ?, User_BG_File = ?, Update_Time = ?, "
    "Version_ID = ? WHERE ID = ?";
// SELECT * is tied to lumBizcardRecord::initWithSqliteStatement, which picks columns by index and
// so depends on the table's column order.
constexpr const char* kSelectCards = "SELECT * FROM BizCardTab";
// Starts with AND, so it can only follow a WHERE condition. The parentheses matter: AND binds
// tighter than OR, and without them a row of Type 1 or 4 would match whatever the account or id.
constexpr const char* kPersonalKinds = " AND (Type = 0 OR Type = 1 OR Type = 4)";

// Removes every ".json" and not just one at the end: "card.json" becomes "card" and "a.json.b"
// becomes "a.b". The search resumes where the text was cut, because the rest has moved up to that
// place. An absent name gives an empty string.
std::string withoutJsonEnding(const std::optional<std::string>& templateFile) {
    if (!templateFile) return {};
    std::string name = *templateFile;
    for (size_t at = name.find(".json"); at != std::string::npos; at = name.find(".json", at)) name.erase(at, 5);
    return name;
}

}  // namespace



// The record id, type and time come from the arguments; the members of the same meaning in the
// card are ignored. Returns the new row ID, or 0 when the insert fails, which callers use as the
// sign to stop. Contact items are not written here, because they need the ID this returns.
int32_t sqlBase::insertBizCardTab(const lumBizcardRecord& card, int32_t abrecrodId, int32_t type,
                                  int32_t updateTime) {
    auto guard = connection_.lock();  // the row id read below must be this insert's
    // An absent QR image is stored as an empty string, while the other optional texts go through
    // sqlText.
    std::string qrcode = card.qrcodeImage.value_or(std::string());
    auto changes = connection_.execSqlChanges(
        kInsertCard, {int64_t{userid()}, sqlText(card.lumUserId), sqlText(card.orgUUID), sqlText(card.uuid),
                      int64_t{abrecrodId}, int64_t{type}, sqlText(card.cardType), sqlText(card.company),
                      int64_t{updateTime}, sqlText(card.displayName), sqlText(card.firstname),
                      sqlText(card.middlename), sqlText(card.lastname), sqlText(card.suffix),
                      sqlText(card.department), sqlText(card.jobTitle), sqlText(card.image),
                      sqlText(card.headImage), qrcode, withoutJsonEnding(card.templateFile),
                      sqlText(card.bizcardFile), sqlText(card.userBGFile), int64_t{card.versionid}});
    // Tests whether there is a result at all, not whether the number of changed rows is zero.
    if (!changes) {
        LUM_LOG_ERROR("DB operation failure! Error message:");
        return 0;
    }
    LUM_LOG_RAW(::plat::log::Level::Debug, "DB oparation successful, Affected row: %d.", *changes);
    return static_cast<int32_t>(connection_.queryInteger("SELECT last_insert_rowid()"));
}

// The priority column is not in the list, so a new item starts with the table's default until
// saveBizcardPhonePriority marks it.
int32_t sqlBase::insertBizcardContactInfoTab(int32_t bizcardId, int32_t contactType,
                                             const std::optional<std::string>& contactTypeName,
                                             const std::optional<std::string>& contactText) {
    return static_cast<int32_t>(connection_.insert(
        "INSERT INTO BizCardContactInfoTab (UserId, Bizcard_ID, Contact_Type, Contact_Type_Name, Contact_Text) "
        "VALUES (?, ?, ?, ?, ?)",
        {int64_t{userid()}, int64_t{bizcardId}, int64_t{contactType}, sqlText(contactTypeName),
         sqlText(contactText)}));
}

// The items are attached to the bizcardId argument, not to the bizcardid they carry, since a new
// card's ID is known only after its insert. An empty list writes nothing and still gives 1.
int32_t sqlBase::saveBizcardContactInfo(int32_t bizcardId, const std::vector<lumBizcardContactInfo>& items) {
    for (const lumBizcardContactInfo& item : items)
        insertBizcardContactInfoTab(bizcardId, item.contactType, item.contactTypeName, item.contactText);
    return 1;
}

// The card row goes first because its ID links the contact items to it. Stopping at 0 keeps items
// from being stored under a card that does not exist. The update time is the current time, not the
// one in the record.
int32_t sqlBase::saveMyBizcard(const lumBizcardRecord& card) {
    int32_t rowId = insertBizCardTab(card, card.abrecrodId, card.type, getCurrentTime());
    if (rowId == 0) return 0;
    saveBizcardContactInfo(rowId, card.contactInfoArray);
    return rowId;
}

namespace {

// The holder's texts of a contact-details dictionary and the display name made from them.
lumBizcardRecord holderTexts(const plat::Value& details) {
    // Details that are not an object make every lookup absent, so the function can be called with
    // a null value. The display name is then an empty string and not absent, as it is joined from
    // three empty parts.
    auto text = [&](const char* key) -> std::optional<std::string> {
        if (!details.is_object()) return std::nullopt;
        auto found = details.find(key);
        return found == details.end() ? std::nullopt : textFromValue(*found);
    };
    lumBizcardRecord card;
    card.company = text("company");
    card.firstname = text("firstname");
    card.middlename = text("middlename");
    card.lastname = text("lastname");
    card.suffix = text("suffix");
    card.department = text("department");
    // The contact details use the key "title" here, while a card dictionary uses "jobtitle" for
    // the same member.
    card.jobTitle = text("title");
    card.displayName = card_folders::formatNameString(card.firstname.value_or(""), card.middlename.value_or(""),
                                                      card.lastname.value_or(""));
    return card;
}

}  // namespace

// Names, company and job come from the contact details; the files, ids and version come from the
// other values. The record id and type are passed as arguments because insertBizCardTab does not
// read them from the record. The contact items are made only after the insert, since they are
// built with the new row ID.
int32_t sqlBase::saveMyBizcard(const OwnCardValues& values) {
    lumBizcardRecord card = holderTexts(values.contactInfo);
    card.orgUUID = values.orgUUID;
    card.uuid = values.uuid;
    card.cardType = values.cardType;
    card.image = values.image;
    card.headImage = values.headImage;
    card.qrcodeImage = values.qrcodeImage;
    card.templateFile = values.bizcardTemplate;
    card.bizcardFile = values.bizcardFile;
    card.userBGFile = values.userBgFile;
    card.versionid = values.versionId;
    card.lumUserId = values.userId;
    int32_t rowId = insertBizCardTab(card, values.abrecrodId, values.type, getCurrentTime());
    if (rowId == 0) return 0;
    saveBizcardContactInfo(rowId, getContactInfoArrayFromContactDetails(userid(), rowId, values.contactInfo));
    return rowId;
}

// Writes every column in its list, so an absent argument replaces the stored value and does not
// mean "leave unchanged". The name columns are derived again from contactInfo, so callers must
// pass the full details and not just the changed ones. Org_UUID, UUID, Type and the QR image are
// not touched.
int32_t sqlBase::updateMyBizcard(int32_t bizcardId, const std::optional<std::string>& headImage,
                                 const std::optional<std::string>& image,
                                 const std::optional<std::string>& bizcardFile,
                                 const std::optional<std::string>& bizcardTemplate,
                                 const std::optional<std::string>& userBgFile, int32_t versionid,
                                 const std::optional<std::string>& cardType, const plat::Value& contactInfo) {
    lumBizcardRecord card = holderTexts(contactInfo);
    execSql("UPDATE BizCardTab SET Display_Name = ?, First_Name = ?, Middle_Name = ?, Last_Name = ?, Suffix = ?, "
            "Company = ?, Department = ?, Job_title = ?, Image = ?, Head_Image = ?, Template = ?, Bizcard_File = ?, "
            "User_BG_File = ?, Update_Time = ?, Version_ID = ?, Card_Type = ? WHERE ID = ?",
            {sqlText(card.displayName), sqlText(card.firstname), sqlText(card.middlename), sqlText(card.lastname),
             sqlText(card.suffix), sqlText(card.company), sqlText(card.department), sqlText(card.jobTitle),
             sqlText(image), sqlText(headImage), withoutJsonEnding(bizcardTemplate), sqlText(bizcardFile),
             sqlText(userBgFile), int64_t{getCurrentTime()}, int64_t{versionid}, sqlText(cardType),
             int64_t{bizcardId}});
    // The old items must go before the new ones are inserted; the other way round this delete
    // would remove both, as they share the Bizcard_ID. The new rows get new IDs and the default
    // priority, so a preferred phone has to be marked again.
    bool cleared = execSql("DELETE FROM BizCardContactInfoTab WHERE Bizcard_ID = ?", {int64_t{bizcardId}});
    saveBizcardContactInfo(bizcardId, getContactInfoArrayFromContactDetails(userid(), bizcardId, contactInfo));
    return cleared ? 1 : 0;
}

// Raises the version in the caller's record too, before the statement runs: a card passed in with
// version 3 is written as 4 and reads 4 afterwards. The row is found by card.ID, so the record
// must come from a stored row. Contact items are left alone.
int32_t sqlBase::updateBizcard(lumBizcardRecord& card) {
    card.versionid += 1;
    return execSql(kUpdateCard,
                   {sqlText(card.orgUUID), sqlText(card.uuid), int64_t{card.abrecrodId}, int64_t{card.type},
                    sqlText(card.company), sqlText(card.displayName), sqlText(card.firstname),
                    sqlText(card.middlename), sqlText(card.lastname), sqlText(card.suffix),
                    sqlText(card.department), sqlText(card.jobTitle), sqlText(card.image), sqlText(card.headImage),
                    sqlText(card.qrcodeImage), sqlText(card.templateFile), sqlText(card.bizcardFile),
                    sqlText(card.userBGFile), int64_t{getCurrentTime()}, int64_t{card.versionid},
                    int64_t{card.ID}})
               ? 1
               : 0;
}

// Changes only the QR image; the update time and version stay as they are, unlike in
// updateBizcard.
int32_t sqlBase::saveBizcardQrcode(int32_t bizcardId, const std::optional<std::string>& qrcode) {
    return execSql("UPDATE BizCardTab SET QRcode_Image = ? WHERE ID = ?", {sqlText(qrcode), int64_t{bizcardId}}) ? 1
                                                                                                                : 0;
}

// Takes the mark off every item of Contact_Type 0 on the card, so that saveBizcardPhonePriority
// can then set it on the chosen number.
int32_t sqlBase::upsetBizcardPhonePriority(int32_t bizcardId) {
    return execSql("UPDATE BizCardContactInfoTab SET Prioroty = 0 WHERE UserId = ? AND Bizcard_ID = ? AND "
                   "Contact_Type = 0",
                   {int64_t{userid()}, int64_t{bizcardId}})
               ? 1
               : 0;
}

// Clearing first keeps an earlier choice from staying marked beside the new one. The number must
// equal the stored text exactly: "555 0100" does not find "5550100", and the card is then left
// with no marked phone.
int32_t sqlBase::saveBizcardPhonePriority(int32_t bizcardId, const std::string& phone) {
    upsetBizcardPhonePriority(bizcardId);
    return execSql("UPDATE BizCardContactInfoTab SET Prioroty = 1 WHERE UserId = ? AND Bizcard_ID = ? AND "
                   "Contact_Type = 0 AND Contact_Text = ?",
                   {int64_t{userid()}, int64_t{bizcardId}, phone})
               ? 1
               : 0;
}

// Contact items are deleted by hand along with the card; the result speaks only for the card row.
int32_t sqlBase::deleteSingleBizcard(int32_t bizcardId) {
    bool deleted = execSql("DELETE FROM BizCardTab WHERE ID = ?", {int64_t{bizcardId}});
    execSql("DELETE FROM BizCardContactInfoTab WHERE Bizcard_ID = ?", {int64_t{bizcardId}});
    return deleted ? 1 : 0;
}

// An absent statement gives nullopt, while a query that matches no row gives an empty list. The
// callback returns true to go on to the next row.
std::optional<std::vector<lumBizcardRecord>> sqlBase::searchBizCardTab(const std::optional<SqlQuery>& statement) {
    if (!statement) {
        LUM_LOG_ERROR("no search action");
        return std::nullopt;
    }
    std::vector<lumBizcardRecord> cards;
    connection_.query(statement->sql, statement->binds, [&](const SqlRow& row) {
        cards.push_back(lumBizcardRecord::initWithSqliteStatement(row));
        return true;
    });
    return cards;
}

// Same contract as searchBizCardTab. The indexes follow the table's column order, with the
// priority last at 6.
std::optional<std::vector<lumBizcardContactInfo>> sqlBase::searchBizcardContactInfoTab(
    const std::optional<SqlQuery>& statement) {
    if (!statement) {
        LUM_LOG_ERROR("no search action");
        return std::nullopt;
    }
    std::vector<lumBizcardContactInfo> items;
    connection_.query(statement->sql, statement->binds, [&](const SqlRow& row) {
        lumBizcardContactInfo item;
        item.ID = row.int32(0);
        item.userid = row.int32(1);
        item.bizcardid = row.int32(2);
        item.contactType = row.int32(3);
        item.contactTypeName = row.text(4);
        item.contactText = row.text(5);
        item.priority = row.int32(6);
        items.push_back(std::move(item));
        return true;
    });
    return items;
}

// A query is always supplied here, so a search without matches reaches callers as an empty list.
std::vector<lumBizcardRecord> sqlBase::readBizcards(const std::string& sql, const SqlBinds& binds) {
    return searchBizCardTab(SqlQuery{sql, binds}).value_or(std::vector<lumBizcardRecord>{});
}

// Reads all matches and keeps the first. The queries passed in carry no ORDER BY, so do not rely
// on which of several matching cards comes back.
std::optional<lumBizcardRecord> sqlBase::firstBizcard(const std::string& sql, const SqlBinds& binds) {
    std::vector<lumBizcardRecord> cards = readBizcards(sql, binds);
    if (cards.empty()) return std::nullopt;
    return cards.front();
}

// Needs no account filter because ID names a single row; the lookups by UUID, user id and file
// name do filter by account.
std::optional<lumBizcardRecord> sqlBase::getBizcardRecordById(int32_t bizcardId) {
    return firstBizcard(std::string(kSelectCards) + " WHERE ID = ?", {int64_t{bizcardId}});
}

// Limited to types 0, 1 and 4, so a card of type 2 with this UUID is not found.
std::optional<lumBizcardRecord> sqlBase::getBizcardRecordByUUID(const std::string& uuid) {
    return firstBizcard(std::string(kSelectCards) + " WHERE UserId = ? AND UUID = ?" + kPersonalKinds,
                        {int64_t{userid()}, uuid});
}

std::optional<lumBizcardRecord> sqlBase::getBizcardByLumUserId(const std::string& lumUserId) {
    return firstBizcard(std::string(kSelectCards) + " WHERE UserId = ? AND User_ID = ?" + kPersonalKinds,
                        {int64_t{userid()}, lumUserId});
}

// Uses the same filter as getBizcardByLumUserId but returns every match.
std::vector<lumBizcardRecord> sqlBase::getAllBizcardsByLumUserId(const std::string& lumUserId) {
    return readBizcards(std::string(kSelectCards) + " WHERE UserId = ? AND User_ID = ?" + kPersonalKinds,
                        {int64_t{userid()}, lumUserId});
}

// Matches every version of a card's file: "ab_12_3.png" is cut at its last underscore to "ab_12"
// and searched as a prefix. The underscore left in it is escaped, since LIKE would otherwise let
// it stand for any character; the ESCAPE clause names the backslash that likePrefixPattern writes.
std::optional<lumBizcardRecord> sqlBase::getBizcardRecordByFilename(const std::string& filename) {
    std::string base = card_folders::getBizcardUUIDFromImageFilename(filename);
    return firstBizcard(std::string(kSelectCards) + " WHERE UserId = ? AND Bizcard_File LIKE ? ESCAPE '\\'",
                        {int64_t{userid()}, card_folders::likePrefixPattern(base)});
}

// The type narrows the match when cards of different types share a file name prefix.
std::optional<lumBizcardRecord> sqlBase::getBizcardRecordByFilenameAndType(const std::string& filename,
                                                                           int32_t type) {
    std::string base = card_folders::getBizcardUUIDFromImageFilename(filename);
    return firstBizcard(
        std::string(kSelectCards) + " WHERE UserId = ? AND Bizcard_File LIKE ? ESCAPE '\\' AND Type = ?",
        {int64_t{userid()}, card_folders::likePrefixPattern(base), int64_t{type}});
}

std::vector<lumBizcardContactInfo> sqlBase::getBizcardContactInfoArray(int32_t bizcardId) {
    return searchBizcardContactInfoTab(
               SqlQuery{"SELECT * FROM BizCardContactInfoTab WHERE Bizcard_ID = ?", {int64_t{bizcardId}}})
        .value_or(std::vector<lumBizcardContactInfo>{});
}

std::vector<lumBizcardRecord> sqlBase::getMyBizcard() {
    return readBizcards(std::string(kSelectCards) + " WHERE UserId = ? AND Type = 0", {int64_t{userid()}});
}

// Must keep the same condition as getMyBizcard, or the count and the list will disagree.
int32_t sqlBase::getMyBizcardCount() {
    return static_cast<int32_t>(connection_.queryInteger(
        "SELECT COUNT(*) FROM BizCardTab WHERE UserId = ? AND Type = 0", {int64_t{userid()}}));
}

// Organisation cards come first and own cards after them; the lists are joined without removing
// duplicates.
std::vector<lumBizcardRecord> sqlBase::getMyBizcardAndMyOrgCard() {
    std::vector<lumBizcardRecord> cards = getMyOrgBizcard();
    std::vector<lumBizcardRecord> own = getMyBizcard();
    cards.insert(cards.end(), own.begin(), own.end());
    return cards;
}

std::vector<lumBizcardRecord> sqlBase::getOtherBizcards() {
    return readBizcards(std::string(kSelectCards) + " WHERE UserId = ? AND Type = 1", {int64_t{userid()}});
}

int32_t sqlBase::getOtherBizcardCount() {
    return static_cast<int32_t>(connection_.queryInteger(
        "SELECT COUNT(*) FROM BizCardTab WHERE UserId = ? AND Type = 1", {int64_t{userid()}}));
}

// Recent means highest row ID, so a later edit does not move a card up. A count of 0 gives an
// empty list, and SQLite treats a negative LIMIT as no limit.
std::vector<lumBizcardRecord> sqlBase::getMostRecentOtherBizcards(int32_t count) {
    return readBizcards(std::string(kSelectCards) + " WHERE UserId = ? AND Type = 1 ORDER BY ID DESC LIMIT ?",
                        {int64_t{userid()}, int64_t{count}});
}

// The subquery keeps a card from appearing twice when it carries the tag twice. The account filter
// applies to the tag row, and the card's type is not checked.
std::vector<lumBizcardRecord> sqlBase::getBizcardsByTag(const std::string& tag) {
    return readBizcards(std::string(kSelectCards) +
                            " WHERE ID IN (SELECT Bizcard_ID FROM BizCardTagTab WHERE UserId = ? AND Tag = ?) "
                            "ORDER BY ID",
                        {int64_t{userid()}, tag});
}

}  // namespace lumoro
