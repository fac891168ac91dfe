// Row and card-file readers of the card records.

#include "CardFieldReaders.h"
#include "store/SqlConnection.h"
#include "store/lumBizcardRecord.h"
#include "store/lumBizcardTemplate.h"
#include "store/lumOrgGroup.h"

namespace lumoro {
namespace {

// Runs a text column through withoutAbsentMarker. Columns read with row.text directly keep the
// stored text as it is, so the choice of reader decides how an absent value shows up in the
// record.
std::optional<std::string> emptiedAbsent(const SqlRow& row, int column) {
    return withoutAbsentMarker(row.text(column));
}

}  // namespace

// Anything but a JSON object gives a default record, so callers see empty fields and not an error.
// A missing key leaves its text absent and its number 0, and a version sent as the text "12" is
// read as 12. Several keys differ from the members they fill: "avatar" goes to headImage,
// "bgimage" to userBGFile and "templateid" to templateFile. ID, userid, orgUUID and abrecrodId
// belong to the stored row and are not set here.
lumBizcardRecord lumBizcardRecord::initWithBizcardJsonDictionary(const plat::Value& bizcard) {
    lumBizcardRecord card;
    if (!bizcard.is_object()) return card;
    card.cardType = cardfields::textOf(bizcard, "cardtype");
    card.type = cardfields::integerOf(bizcard, "type");
    card.uuid = cardfields::textOf(bizcard, "uuid");
    card.lumUserId = cardfields::textOf(bizcard, "userid");
    card.company = cardfields::textOf(bizcard, "company");
    card.updateTime = cardfields::integerOf(bizcard, "updatetime");
    card.displayName = cardfields::textOf(bizcard, "displayname");
    card.firstname = cardfields::textOf(bizcard, "firstname");
    card.middlename = cardfields::textOf(bizcard, "middlename");
    card.lastname = cardfields::textOf(bizcard, "lastname");
    card.suffix = cardfields::textOf(bizcard, "suffix");
    card.department = cardfields::textOf(bizcard, "department");
    card.jobTitle = cardfields::textOf(bizcard, "jobtitle");
    card.image = cardfields::textOf(bizcard, "image");
    card.headImage = cardfields::textOf(bizcard, "avatar");
    card.qrcodeImage = cardfields::textOf(bizcard, "qrcodeimage");
    card.templateFile = cardfields::textOf(bizcard, "templateid");
    card.bizcardFile = cardfields::textOf(bizcard, "bizcardfile");
    card.userBGFile = cardfields::textOf(bizcard, "bgimage");
    // The end check must come before the dereference. A contactinfo that is not an object is
    // ignored, so contactInfo keeps its default and later key lookups never meet a list or a plain
    // text.
    if (auto info = bizcard.find("contactinfo"); info != bizcard.end() && info->is_object()) card.contactInfo = *info;
    card.versionid = cardfields::integerOf(bizcard, "version");
    return card;
}

// Reads by position, so the query has to deliver the BizCardTab columns in table order: ID at 0,
// then the columns in the order of the card insert, up to Version_ID at 23. A column added
// anywhere but at the end shifts the indexes after it.
lumBizcardRecord lumBizcardRecord::initWithSqliteStatement(const SqlRow& row) {
    lumBizcardRecord card;
    card.ID = row.int32(0);
    card.userid = row.int32(1);
    card.lumUserId = row.text(2);
    card.orgUUID = row.text(3);
    card.uuid = row.text(4);
    card.abrecrodId = row.int32(5);
    card.type = row.int32(6);
    card.cardType = row.text(7);
    card.company = emptiedAbsent(row, 8);
    card.updateTime = row.int32(9);
    card.displayName = emptiedAbsent(row, 10);
    card.firstname = emptiedAbsent(row, 11);
    card.middlename = emptiedAbsent(row, 12);
    card.lastname = emptiedAbsent(row, 13);
    card.suffix = emptiedAbsent(row, 14);
    card.department = emptiedAbsent(row, 15);
    card.jobTitle = emptiedAbsent(row, 16);
    card.image = row.text(17);
    card.headImage = emptiedAbsent(row, 18);
    card.qrcodeImage = row.text(19);
    card.templateFile = row.text(20);
    card.bizcardFile = row.text(21);
    card.userBGFile = emptiedAbsent(row, 22);
    card.versionid = row.int32(23);
    // Contact items are rows of another table and no step above fills contactInfoArray, so this
    // dictionary is built from the list as a new record holds it.
    card.contactInfo = contactDictionaryFromItems(card.contactInfoArray);
    return card;
}

// ID and updateTime are set only when a stored row is read; here they keep their defaults. An
// entry that is not an object gives a default template.
lumBizcardTemplate lumBizcardTemplate::initWithTemplateJson(const plat::Value& entry) {
    lumBizcardTemplate item;
    if (!entry.is_object()) return item;
    item.templateId = cardfields::integerOf(entry, "id");
    item.templateType = cardfields::integerOf(entry, "type");
    item.templateKind = cardfields::integerOf(entry, "kind");
    item.templateName = cardfields::textOf(entry, "name");
    item.templateJson = cardfields::textOf(entry, "json");
    item.templateBackground = cardfields::textOf(entry, "background");
    item.templateSample = cardfields::textOf(entry, "sample");
    item.templatePayment = cardfields::textOf(entry, "payment");
    return item;
}

// Expects ten columns in this order, ID first and the update time last.
lumBizcardTemplate lumBizcardTemplate::initWithSqliteStatement(const SqlRow& row) {
    lumBizcardTemplate item;
    item.ID = row.int32(0);
    item.templateId = row.int32(1);
    item.templateType = row.int32(2);
    item.templateKind = row.int32(3);
    item.templateName = row.text(4);
    item.templateJson = row.text(5);
    item.templateBackground = row.text(6);
    item.templateSample = row.text(7);
    item.templatePayment = row.text(8);
    item.updateTime = row.integer(9);
    return item;
}

// Positional like the card reader, but here every text column goes through emptiedAbsent.
lumGroupMember lumGroupMember::initWithSqliteStatement(const SqlRow& row) {
    lumGroupMember member;
    member.ID = row.int32(0);
    member.userid = row.int32(1);
    member.groupUUID = emptiedAbsent(row, 2);
    member.lumUserId = emptiedAbsent(row, 3);
    member.bizcardUUID = emptiedAbsent(row, 4);
    member.displayName = emptiedAbsent(row, 5);
    member.headImage = emptiedAbsent(row, 6);
    member.status = row.int32(7);
    return member;
}

// Expects twelve columns, with the owner flag at 9 between the texts and the update time at 11.
lumOrgGroup lumOrgGroup::initWithSqliteStatement(const SqlRow& row) {
    lumOrgGroup group;
    group.ID = row.int32(0);
    group.userid = row.int32(1);
    group.UUID = emptiedAbsent(row, 2);
    group.lumUserID = emptiedAbsent(row, 3);
    group.orgUUID = emptiedAbsent(row, 4);
    group.parentUUID = emptiedAbsent(row, 5);
    group.bizcardUUID = emptiedAbsent(row, 6);
    group.name = emptiedAbsent(row, 7);
    group.groupType = emptiedAbsent(row, 8);
    group.isOwner = row.int32(9);
    group.imagefile = emptiedAbsent(row, 10);
    group.updateTime = row.int32(11);
    return group;
}

}  // namespace lumoro
