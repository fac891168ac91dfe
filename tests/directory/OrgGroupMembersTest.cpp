// Members of an organisation group made from cards and callers: adding and
// dropping temporary members, the member's card behind its name and
// picture, the owner's card, free named values, and the card a member
// dictionary carries.

#include <gtest/gtest.h>

#include "directory/records/OrgGroupForms.h"
#include "platform/core/Log.h"

namespace lumoro {
namespace {

using plat::Value;

lumBizcardRecord card(const std::string& user, const std::string& file, const std::string& name,
                      const std::string& head = {}) {
    lumBizcardRecord made;
    made.lumUserId = user;
    made.bizcardFile = file;
    made.displayName = name;
    if (!head.empty()) made.headImage = head;
    return made;
}

TEST(OrgGroupMembersTest, MembersFromCardsJoinWithTheGroupsUUIDAndTemporaryOnesGo) {
    lumOrgGroup group = orggroup::initWithNewUUID("g-7");
    group.lumUserID = "7001";
    lumGroupMember& owner = orggroup::addGroupMember(group, card("7001", "bizcard_a_1.json", "Ann", "ann.jpg"));
    EXPECT_EQ(owner.groupUUID, std::optional<std::string>("g-7"));
    EXPECT_EQ(owner.lumUserId, std::optional<std::string>("7001"));
    EXPECT_EQ(owner.bizcardUUID, std::optional<std::string>("bizcard_a_1.json"));
    EXPECT_EQ(owner.displayName, std::optional<std::string>("Ann"));
    EXPECT_EQ(owner.headImage, std::optional<std::string>("ann.jpg"));
    orggroup::addGroupMember(group, card("7002", "bizcard_b_1.json", "Bo")).mIsTemp = true;
    group.groupMembers.push_back(orggroup::initWithPhoneOnlyCaller("+41 44 555 01 01"));
    group.groupMembers.back().mIsTemp = true;
    ASSERT_EQ(group.groupMembers.size(), 3u);

    ASSERT_NE(orggroup::getOwnerBizcard(group), nullptr);
    EXPECT_EQ(orggroup::getOwnerBizcard(group)->displayName, std::optional<std::string>("Ann"));
    orggroup::removeTempMember(group);
    ASSERT_EQ(group.groupMembers.size(), 1u);
    EXPECT_EQ(group.groupMembers[0].lumUserId, std::optional<std::string>("7001"));

    lumOrgGroup ownerless = orggroup::initWithNewUUID("g-8");
    EXPECT_EQ(orggroup::getOwnerBizcard(ownerless), nullptr);
}

TEST(OrgGroupMembersTest, ACardWithoutIdsAndACallerWithoutNumberGiveEmptyTexts) {
    const lumGroupMember bare = orggroup::initWithBizcard(lumBizcardRecord{});
    EXPECT_EQ(bare.lumUserId, std::optional<std::string>(""));
    EXPECT_EQ(bare.bizcardUUID, std::optional<std::string>(""));
    const lumGroupMember caller = orggroup::initWithPhoneOnlyCaller("0445550101");
    EXPECT_EQ(caller.lumUserId, std::optional<std::string>(""));
    EXPECT_EQ(caller.bizcardUUID, std::optional<std::string>(""));
    EXPECT_EQ(caller.headImage, std::optional<std::string>(""));
    EXPECT_EQ(caller.displayName, std::optional<std::string>("0445550101"));
    EXPECT_EQ(orggroup::getBizcard(caller), nullptr);

    plat::log::Capture log;
    lumGroupMember nobody = orggroup::initWithPhoneOnlyCaller("");
    EXPECT_TRUE(log.contains("without number or name"));
    EXPECT_EQ(orggroup::getDisplayName(nobody), "");
    EXPECT_EQ(orggroup::getGroupMemberDictionary(nobody)["status"], 0);
}

TEST(OrgGroupMembersTest, TheCardStandsInForAMissingNameAndPicture) {
    lumOrgGroup group = orggroup::initWithNewUUID("g-7");
    lumGroupMember& member = orggroup::addGroupMember(group, card("7003", "bizcard_c_2.json", "Cleo", "cleo.jpg"));
    member.displayName = std::string();
    member.headImage = "gone.jpg";
    EXPECT_EQ(orggroup::getDisplayName(member), "Cleo");
    EXPECT_EQ(member.displayName, std::optional<std::string>("Cleo")) << "the card's name is kept";
    member.displayName = "Cleo at home";
    EXPECT_EQ(orggroup::getUserNameByUserId(group, "7003"), std::optional<std::string>("Cleo"))
        << "a member with a card goes by the card's name";

    std::vector<std::string> asked;
    const plat::ImagePtr cleo = std::make_shared<plat::Image>(plat::Size{3, 3});
    auto read = [&](const std::string& file, int) -> plat::ImagePtr {
        asked.push_back(file);
        return file == "cleo.jpg" ? cleo : nullptr;
    };
    EXPECT_EQ(orggroup::getGroupMemberHeadImage(group, "7003", read), cleo);
    EXPECT_EQ(asked, (std::vector<std::string>{"gone.jpg", "cleo.jpg"}));
}

TEST(OrgGroupMembersTest, NamedValuesAndTheCardOfAMemberDictionary) {
    lumGroupMember member;
    EXPECT_EQ(orggroup::getParam(member, "seat"), std::nullopt);
    orggroup::setParam(member, "seat", 12);
    orggroup::setParam(member, "seat", "12A");
    EXPECT_EQ(orggroup::getParam(member, "seat"), std::optional<Value>("12A"));

    const Value json = {{"userid", "7004"}, {"username", "Dee"},
                        {"bizcard", {{"displayname", "Dee Card"}, {"userid", "7004"}, {"version", "3"}}}};
    const lumGroupMember read = orggroup::initWithDictionary(json);
    ASSERT_NE(orggroup::getBizcard(read), nullptr);
    EXPECT_EQ(orggroup::getBizcard(read)->displayName, std::optional<std::string>("Dee Card"));
    EXPECT_EQ(orggroup::getBizcard(read)->versionid, 3);
    EXPECT_FALSE(orggroup::decodeGroupMemberFromDictionary(json).bizcardRecord.has_value())
        << "the group's member reader takes no card";
    EXPECT_EQ(orggroup::getBizcard(orggroup::initWithDictionary({{"bizcard", "not a card"}})), nullptr);
    EXPECT_FALSE(orggroup::getGroupMemberDictionary(read).contains("bizcard")) << "the card is not written";
}

}  // namespace
}  // namespace lumoro
