// Row and card-file readers of the card records.

#include "store/SqlConnection.h"
#include "store/lumBizcardRecord.h"
#include "store/lumBizcardTemplate.h"
#include "store/lumOrgGroup.h"

namespace lumoro {
namespace {

std::optional<std::string> textOf(const plat::Value& object, const char* key) {
    auto found = object.find(key);
    return found == object.end() ? std::nullopt : textFromValue(*found);
}

// A number, or a text of digits; 0 otherwise.
int32_t integerOf(const plat::Value& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) return 0;
    if (found->is_number()) return found->get<int32_t>();
    if (found->is_string()) {
        try {
            return static_cast<int32_t>(std::stol(found->get<std::string>()));
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

std::optional<std::string> emptiedAbsent(const SqlRow& row, int column) {
    return withoutAbsentMarker(row.text(column));
}

}  // namespace

lumBizcardRecord lumBizcardRecord::initWithBizcardJsonDictionary(const plat::Value& bizcard) {
    lumBizcardRecord card;
    if (!bizcard.is_object()) return card;
    card.cardType = textOf(bizcard, "cardtype");
    card.type = integerOf(bizcard, "type");
    card.uuid = textOf(bizcard, "uuid");
    card.lumUserId = textOf(bizcard, "userid");
    card.company = textOf(bizcard, "company");
    card.updateTime = integerOf(bizcard, "updatetime");
    card.displayName = textOf(bizcard, "displayname");
    card.firstname = textOf(bizcard, "firstname");
    card.middlename = textOf(bizcard, "middlename");
    card.lastname = textOf(bizcard, "lastname");
    card.suffix = textOf(bizcard, "suffix");
    card.department = textOf(bizcard, "department");
    card.jobTitle = textOf(bizcard, "jobtitle");
    card.image = textOf(bizcard, "image");
    card.headImage = textOf(bizcard, "avatar");
    card.qrcodeImage = textOf(bizcard, "qrcodeimage");
    card.templateFile = textOf(bizcard, "templateid");
    card.bizcardFile = textOf(bizcard, "bizcardfile");
    card.userBGFile = textOf(bizcard, "bgimage");
    if (auto info = bizcard.find("contactinfo"); info != bizcard.end() && info->is_object()) card.contactInfo = *info;
    card.versionid = integerOf(bizcard, "version");
    return card;
}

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
    card.contactInfo = contactDictionaryFromItems(card.contactInfoArray);
    return card;
}

lumBizcardTemplate lumBizcardTemplate::initWithTemplateJson(const plat::Value& entry) {
    lumBizcardTemplate item;
    if (!entry.is_object()) return item;
    item.templateId = integerOf(entry, "id");
    item.templateType = integerOf(entry, "type");
    item.templateKind = integerOf(entry, "kind");
    item.templateName = textOf(entry, "name");
    item.templateJson = textOf(entry, "json");
    item.templateBackground = textOf(entry, "background");
    item.templateSample = textOf(entry, "sample");
    item.templatePayment = textOf(entry, "payment");
    return item;
}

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
