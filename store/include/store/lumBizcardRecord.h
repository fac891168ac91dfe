#pragma once
// One business card (a row of `BizCardTab`) with its contact items. Texts are
// absent when a card file or a caller gave none; they are stored as "(null)".

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "store/lumBizcardContactInfo.h"

namespace lumoro {

class SqlRow;

// The card kinds held in the `Type` column.
namespace bizcard_kind {
inline constexpr int32_t kMine = 0;
inline constexpr int32_t kReceived = 1;
inline constexpr int32_t kMyOrganisation = 2;
inline constexpr int32_t kOthersOrganisation = 3;
inline constexpr int32_t kPersonalOther = 4;
inline constexpr int32_t kOrganisationPersonal = 6;
inline constexpr int32_t kOrganisationMember = 7;
inline constexpr int32_t kOrganisationInvitation = 8;
inline constexpr int32_t kInvitationOther = 9;
inline constexpr int32_t kJoinInvitation = 11;
}  // namespace bizcard_kind

struct lumBizcardRecord {
    using Text = std::optional<std::string>;

    int32_t ID = 0;
    int32_t userid = 0;
    Text lumUserId;
    Text orgUUID;
    Text uuid;
    int32_t abrecrodId = 0;
    int32_t type = 0;
    Text cardType;
    Text company;
    int32_t updateTime = 0;
    Text displayName;
    Text firstname;
    Text middlename;
    Text lastname;
    Text suffix;
    Text department;
    Text jobTitle;
    Text image;
    Text headImage;
    Text qrcodeImage;
    Text templateFile;
    Text bizcardFile;
    Text userBGFile;
    int32_t versionid = 0;
    plat::Value contactInfo;  // the card file's "contactinfo" dictionary, when it had one
    std::vector<lumBizcardContactInfo> contactInfoArray;

    // From the "bizcard" object of a card file; anything but an object gives
    // a record without values.
    static lumBizcardRecord initWithBizcardJsonDictionary(const plat::Value& bizcard);
    // From a `BizCardTab` row of all columns in table order. The contact
    // dictionary is rebuilt from the (still empty) contact items.
    static lumBizcardRecord initWithSqliteStatement(const SqlRow& row);
    // From the card service's answer for one of the user's own cards: the
    // card file and picture names follow from "uuid" and "version".
    static lumBizcardRecord initWithV14BizcardInfoDictionary(const plat::Value& item);

    // The card dictionary of a card file, the 21 keys the reader takes.
    // With a picture set, "bizcard_" is taken out of the card's own uuid.
    // Anonymous: without the "Phone" and "Email" lists.
    plat::Value getDictionary(bool anonymous);
    // The card as vCard 3.0 text, values escaped so that no value can add a
    // line or a field (a line feed becomes "\n", ";" and "," are escaped).
    std::string vCardRepresentation() const;
    // Replaces the four name texts by `repair` of them (none: empty).
    void decodingCharacter(const std::function<std::optional<std::string>(const std::string&)>& repair);

    // Entries of one list of the contact dictionary; 0 without it.
    size_t phoneCount() const;
    size_t emailCount() const;
    size_t urlCount() const;
    size_t followCount() const;
    std::optional<plat::Value> getPhones() const;
    std::optional<plat::Value> getEmails() const;
    void unsetPhonePriority();
    void setPhonePriority(const std::string& number, int32_t priority);

    struct Rect {
        int32_t x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };
    static Rect getRectFromContactParam(const std::optional<std::string>& text);
    Rect getContactNoteRect() const;
    Rect getContactPictureRect() const;

    // One log line of the row id, account, organisation, card and
    // address-book ids, kind, company, update time, names, department, job
    // title and the file names.
    std::string contentText() const;
    void logContent() const;

    // The contact dictionary made from the contact items (list kinds
    // appended in order, address parts into one "Address" entry).
    static plat::Value contactDictionaryFromItems(const std::vector<lumBizcardContactInfo>& items);

private:
    size_t countOf(const char* list) const;
    Rect areaRect(int32_t kind, const char* list, const char* key) const;
};

}  // namespace lumoro
