// The people records beside the directory user: a user's devices and the
// presence icon they give, the organisation's card groups in their JSON
// forms, the difference test and taking over, and the contact entry.

#include <gtest/gtest.h>

#include <filesystem>

#include "directory/model/lumUserEndpoint.h"
#include "directory/records/OrgGroupForms.h"
#include "directory/records/PresenceIcon.h"
#include "directory/records/personContact4.h"
#include "store/SecretStore.h"
#include "store/sqlBase.h"
#include "testsupport/TestEnvironment.h"

namespace {

using namespace lumoro;
using plat::Value;

TEST(PeopleRecordsTest, EndpointReadsDefaultsAndTextIds) {
    const auto empty = lumUserEndpoint::decodeUserEndpointFromDictionary(Value::object());
    EXPECT_EQ(empty->ID, 0);
    EXPECT_EQ(empty->userId, 0);
    for (const std::string* text : {&empty->lumUserId, &empty->mobile1Status, &empty->hardphone3Ua})
        EXPECT_EQ(*text, "");
    EXPECT_EQ(lumUserEndpoint::decodeUserEndpointFromDictionary({{"id", "12"}})->ID, 12);
    // Wrong kinds and nulls read as the defaults, never a failure.
    const auto odd = lumUserEndpoint::decodeUserEndpointFromDictionary(
        {{"id", Value::array()}, {"lumoro_id", nullptr}, {"mobile1_status", 5}});
    EXPECT_EQ(odd->ID, 0);
    EXPECT_EQ(odd->lumUserId, "");
    EXPECT_EQ(odd->mobile1Status, "");
}

TEST(PeopleRecordsTest, PresenceIconLooksAtTheFirstMobileThenTheFirstDeskPhone) {
    struct Case {
        Value states;
        const char* icon;
    };
    const Case cases[] = {
        {{{"mobile1_status", "online"}, {"hardphone1_status", "online"}}, "icon_mobile_online"},
        {{{"mobile1_status", "online"}}, "icon_mobile_online"},
        {{{"hardphone1_status", "online"}}, "icon_hardphone_online"},
        {{{"hardphone2_status", "online"}}, "icon_offline"},
        {{{"mobile2_status", "online"}}, "icon_offline"},
        {{{"mobile1_status", "Online"}}, "icon_offline"},
        {Value::object(), "icon_offline"},
    };
    for (const Case& c : cases) {
        const auto endpoint = lumUserEndpoint::decodeUserEndpointFromDictionary(c.states);
        EXPECT_EQ(presenceIconName(endpoint.get()), c.icon) << plat::writeJson(c.states);
    }
    EXPECT_EQ(presenceIconName(nullptr), "icon_offline");
}

lumGroupMember orgMember(const std::string& user, const std::string& card) {
    lumGroupMember made;
    made.lumUserId = user;
    made.bizcardUUID = card;
    made.displayName = user + " name";
    return made;
}

lumOrgGroup salesGroup() {
    lumOrgGroup group = orggroup::initWithNewUUID("g-1");
    group.lumUserID = "7001";
    group.name = "Sales";
    return group;
}

TEST(PeopleRecordsTest, StoredNameOfNullReadsEmpty) {
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir / "data");
    sqlBase store(dir / "data", SecretStore::openFile(dir / "secrets.dat", dir / "secrets.key"));
    store.setUserid(1);
    lumOrgGroup group = salesGroup();
    group.name = std::nullopt;  // stored as "(null)"
    ASSERT_GT(store.saveOrgGroup(group), 0);
    const auto read = store.getOrgGroupByUUID("g-1");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, std::optional<std::string>(""));
    EXPECT_EQ(read->lumUserID, std::optional<std::string>("7001"));
}

TEST(PeopleRecordsTest, MemberlessGroupEncodesAnEmptyListAndNoUnsetKeys) {
    lumOrgGroup group;
    group.UUID = "g-2";
    group.name = "Support";
    const std::string text = orggroup::encodeGroupAndMembersToString(group);
    EXPECT_EQ(plat::readJson(text).value(), (Value{{"group", {{"uuid", "g-2"}, {"name", "Support"}, {"members", Value::array()}}}}));
    EXPECT_EQ(text.find(' '), std::string::npos) << text;
}

TEST(PeopleRecordsTest, EncodingGivesEveryMemberTheGroupsUUID) {
    lumOrgGroup group = salesGroup();
    group.groupMembers = {orgMember("7001", "c1"), orgMember("7002", "c2")};
    group.groupMembers[1].groupUUID = "elsewhere";
    const Value json = orggroup::encodeToDictionary(group);
    ASSERT_EQ(json["members"].size(), 2u);
    EXPECT_EQ(json["members"][1]["groupuuid"], "g-1");
    EXPECT_EQ(json["members"][1]["username"], "7002 name");
    EXPECT_EQ(json["members"][1]["status"], 0);
    const Value owner = orggroup::encodeToDictionaryWithOwnerOnly(group);
    ASSERT_EQ(owner["members"].size(), 1u);
    EXPECT_EQ(owner["members"][0]["userid"], "7001");
    group.lumUserID = "9999";  // no such member
    EXPECT_EQ(orggroup::encodeToDictionaryWithOwnerOnly(group)["members"], Value::array());
    EXPECT_EQ(orggroup::getOwnerDisplayname(group), "");
}

TEST(PeopleRecordsTest, ReadersTakeWhatTheyCanAndBothMemberReadersDiffer) {
    const Value json{{"uuid", "g-3"}, {"name", nullptr}, {"userid", 12},
                     {"members", Value::array({{{"userid", "7001"}, {"username", "Ann"}, {"status", "2"}}, "junk"})}};
    const lumOrgGroup group = orggroup::decodeGroupAndMembersFromDictionary(json);
    EXPECT_EQ(group.UUID, std::optional<std::string>("g-3"));
    EXPECT_EQ(group.name, std::optional<std::string>(""));
    EXPECT_EQ(group.lumUserID, std::optional<std::string>(""));
    ASSERT_EQ(group.groupMembers.size(), 2u);
    EXPECT_EQ(group.groupMembers[0].status, 2);
    EXPECT_EQ(group.groupMembers[0].displayName, std::optional<std::string>(""));
    EXPECT_EQ(orggroup::initWithDictionary(json["members"][0]).displayName, std::optional<std::string>("Ann"));
    EXPECT_NO_THROW(orggroup::decodeGroupAndMembersFromDictionary(Value("not a group")));
}

TEST(PeopleRecordsTest, DifferenceTestComparesHeadersCountsAndPartners) {
    lumOrgGroup a = salesGroup();
    lumOrgGroup b = salesGroup();
    a.groupMembers = {orgMember("7001", "c1"), orgMember("7001", "c1")};
    b.groupMembers = {orgMember("7001", "c1"), orgMember("7002", "c2")};
    EXPECT_FALSE(orggroup::isDifferentFromGroup(a, b));  // each of a's members has a partner in b
    EXPECT_TRUE(orggroup::isDifferentFromGroup(b, a));
    b.groupMembers.pop_back();
    EXPECT_TRUE(orggroup::isDifferentFromGroup(a, b));
    // A new group has no owner: it differs even from its exact copy.
    const lumOrgGroup fresh = orggroup::initWithNewUUID("g-9");
    const lumOrgGroup copy = fresh;
    EXPECT_TRUE(orggroup::isDifferentFromGroup(fresh, copy));
    lumOrgGroup renamed = salesGroup();
    renamed.name = "Sales ";
    EXPECT_TRUE(orggroup::isDifferentFromGroup(salesGroup(), renamed));
}

TEST(PeopleRecordsTest, TakingOverKeepsIdentityAndParent) {
    lumOrgGroup mine = salesGroup();
    mine.ID = 4;
    mine.parentUUID = "p-1";
    lumOrgGroup theirs = orggroup::initWithNewUUID("g-other");
    theirs.name = "Renamed";
    theirs.lumUserID = "7002";
    theirs.parentUUID = "p-2";
    theirs.groupMembers = {orgMember("7002", "c2")};
    orggroup::saveChange(mine, theirs);
    EXPECT_EQ(mine.name, std::optional<std::string>("Renamed"));
    EXPECT_EQ(mine.lumUserID, std::optional<std::string>("7002"));
    EXPECT_EQ(mine.UUID, std::optional<std::string>("g-1"));
    EXPECT_EQ(mine.parentUUID, std::optional<std::string>("p-1"));
    EXPECT_EQ(mine.ID, 4);
    EXPECT_TRUE(mine.groupMembers.empty());  // it had none, so it takes none
    mine.groupMembers = {orgMember("7001", "c1")};
    orggroup::saveChange(mine, theirs);
    ASSERT_EQ(mine.groupMembers.size(), 1u);
    EXPECT_EQ(mine.groupMembers[0].lumUserId, std::optional<std::string>("7002"));
}

TEST(PeopleRecordsTest, MemberPicturesComeFromTheGroupFolderElseThePlaceholder) {
    lumOrgGroup group = salesGroup();
    group.groupMembers = {orgMember("7001", "c1"), orgMember("7002", "c2")};
    group.groupMembers[0].headImage = "ann.jpg";
    std::vector<std::pair<std::string, int>> asked;
    const plat::ImagePtr ann = std::make_shared<plat::Image>(plat::Size{4, 4});
    auto read = [&](const std::string& file, int kind) -> plat::ImagePtr {
        asked.emplace_back(file, kind);
        return file == "ann.jpg" ? ann : nullptr;
    };
    EXPECT_EQ(orggroup::getGroupMemberHeadImage(group, "7001", read), ann);
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, int>>{{"ann.jpg", 7}}));
    const plat::ImagePtr placeholder = orggroup::getGroupMemberHeadImage(group, "9999", read);
    ASSERT_TRUE(placeholder);
    EXPECT_NE(placeholder, ann);
    const plat::ImagePtr unnamed = orggroup::getGroupMemberHeadImage(group, "7002", read);  // no picture named
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->size().width, placeholder->size().width);
    EXPECT_EQ(asked.size(), 1u);
}

TEST(PeopleRecordsTest, ContactEntryForAnOutsideNumberHasOneHomePhone) {
    EXPECT_FALSE(personContact4{}.phones);
    const personContact4 outside = personContact4::forNumber("0123456789");
    ASSERT_TRUE(outside.phones);
    ASSERT_EQ(outside.phones->size(), 1u);
    EXPECT_EQ((*outside.phones)[0]["label"], "home");
    EXPECT_EQ(outside.name, std::optional<std::string>("0123456789"));
}

}  // namespace
