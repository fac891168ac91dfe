#pragma once
// One business card (a row of `BizCardTab`) with its contact items. Texts are
// absent when a card file or a caller gave none; they are stored as "(null)".

#include <cstdint>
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
    // From a `BizCardTab` row of all columns in table order.
    static lumBizcardRecord initWithSqliteStatement(const SqlRow& row);
};

}  // namespace lumoro
