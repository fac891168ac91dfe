// The conference and member records: JSON in and out, the member-list
// rules, the local row with its password in the secret store, and saving at
// a loopback web conference store.

#include <gtest/gtest.h>

#include <fstream>

#include "ConferenceTestSupport.h"
#include "conference/links/PersonContactRecord.h"
#include "conference/lumConference.h"
#include "foundation/DataEncoding.h"
#include "platform/core/Log.h"

using namespace lumoro;
using conftest::ConferenceTest;
using testsupport::Reply;

namespace {

using RecordTest = ConferenceTest;

// The members travel as JSON in base64 inside one form field. A missing field or text that doesn't
// parse ends as a discarded value, which isn't an object and so has no members to read.
plat::Value decodedMembers(const testsupport::RecordedRequest& request) {
    auto data = textFromBase64String(request.field("data"));
    return plat::readJson(data.value_or("")).value_or(plat::Value::value_t::discarded);
}

// Starts from a phone-only caller, whose id and name are both the phone number, and then replaces
// the two. This lets a test give two members the same phone under different ids. A service id of 0
// leaves the member without one.
lumConferenceMemberPtr namedMember(const std::string& id, const std::string& name, const std::string& phone,
                                   int32_t serviceId = 0) {
    auto member = lumConferenceMember::initWithPhoneOnlyCaller(phone);
    member->lumUserId = id;
    member->displayName = name;
    member->ID = serviceId;
    return member;
}

// The flag is true for 1 and "1" and for nothing else in the table, not even 2. Ids given as text
// are read up to the first character that is no digit, so "42abc" is 42 and "abc" is 0. Values
// outside 32 bits stop at the nearest limit instead of wrapping.
TEST_F(RecordTest, DecodingReadsNumbersTextsAndTheVideoFlagByTheTable) {
    struct Case {
        plat::Value object;
        int32_t id;
        bool hasVideo;
    };
    const std::vector<Case> cases = {
        {{{"has_video", 1}}, 0, true},        {{{"has_video", "1"}}, 0, true},
        {{{"has_video", 2}}, 0, false},       {{{"has_video", "x"}}, 0, false},
        {plat::Value::object(), 0, false},    {{{"id", "42abc"}}, 42, false},
        {{{"id", "abc"}}, 0, false},          {{{"id", -7}}, -7, false},
        {{{"id", 99999999999.0}}, INT32_MAX, false},
        {{{"id", "-99999999999999"}}, INT32_MIN, false},
    };
    for (const Case& c : cases) {
        auto conference = lumConference::decodeConfAndMembersFromDictionary(c.object);
        EXPECT_EQ(conference->ID, c.id) << plat::writeJson(c.object);
        EXPECT_EQ(conference->hasVideo, c.hasVideo) << plat::writeJson(c.object);
        // True even for the row with id 42: a decoded conference counts as new whatever id it has.
        // Members differ here, as theirs depends on the id.
        EXPECT_TRUE(conference->isNew);
    }
}

TEST_F(RecordTest, DecodingNullsOtherTypesAndMemberListsGivesTheDefaults) {
    // A number where text is expected is turned into text, while null, an array and a boolean give
    // the empty text. A member list that is itself a text is as good as none.
    plat::Value object = {{"conf_name", nullptr},   {"password", 1234},  {"group_uuid", plat::Value::array()},
                          {"recurring", nullptr},    {"members", "many"}, {"type", true},
                          {"dialin_number", 4000.5}};
    auto conference = lumConference::decodeConfAndMembersFromDictionary(object);
    EXPECT_EQ(conference->confName, "");
    EXPECT_EQ(conference->password, "1234");
    EXPECT_EQ(conference->groupUuid, "");
    EXPECT_EQ(conference->confType, "");
    EXPECT_EQ(conference->recurring, 0);
    EXPECT_FALSE(conference->confMembers);

    // An empty array leaves the list unset, just like null or a number, so code has to check that
    // confMembers is there before using it. The two lookups below do so and answer with nothing
    // and the default picture.
    for (const plat::Value& members : {plat::Value::array(), plat::Value(nullptr), plat::Value(7)}) {
        auto none = lumConference::decodeConfAndMembersFromDictionary({{"members", members}});
        EXPECT_FALSE(none->confMembers) << plat::writeJson(members);
        EXPECT_TRUE(none->getOtherMembers().empty());
        EXPECT_EQ(none->getConferenceMemberHeadImage("7881"), lumConferenceMember::defaultPicture());
    }
    // Elements that are no objects are skipped; the list starts with the first member.
    auto mixed = lumConference::decodeConfAndMembersFromDictionary(
        {{"members",
          {nullptr, 5, {{"lumoro_id", "7882"}, {"conf_id", "77"}, {"display_name", nullptr}, {"id", {{"x", 1}}},
                        {"email", plat::Value::array({1, 2})}, {"user_id", 1e300}}}}});
    ASSERT_TRUE(mixed->confMembers);
    // Null and 5 are passed over, which leaves the one object of the three elements.
    ASSERT_EQ(mixed->confMembers->size(), 1u);
    const auto& member = *mixed->confMembers->front();
    // The text "77" is read as a number, as with ids of conferences.
    EXPECT_EQ(member.conferenceId, 77);
    EXPECT_EQ(member.displayName, "");
    EXPECT_EQ(member.ID, 0);
    EXPECT_EQ(member.email, "");
    // 1e300 is far above the range of the field and is held at its top.
    EXPECT_EQ(member.userid, INT32_MAX);
    // The number is read under conf_id but written under conference_id, so the dictionary that
    // goes out isn't the one that came in.
    EXPECT_EQ(member.getConfMemberDictionary().at("conference_id"), 77);
    EXPECT_FALSE(member.getConfMemberDictionary().contains("conf_id"));
}

// Decodes and encodes a list far longer than the screen lets a user build; no member may be lost
// on the way.
TEST_F(RecordTest, TenThousandMembersDecode) {
    plat::Value members = plat::Value::array();
    for (int i = 0; i < 10000; ++i) members.push_back({{"id", i}, {"lumoro_id", "788" + std::to_string(i)}});
    auto conference = lumConference::decodeConfAndMembersFromDictionary({{"members", members}});
    ASSERT_TRUE(conference->confMembers);
    EXPECT_EQ(conference->confMembers->size(), 10000u);
    EXPECT_TRUE(conference->encodeConferenceAndMembersToString());
}

TEST_F(RecordTest, EncodingWritesPresentTextsAndPositiveNumbersOnly) {
    auto conference = lumConference::init();
    plat::Value fresh = conference->encodeToDictionary();
    // A fresh record has eleven texts that are present but empty, and each is written as "". Its
    // numbers are 0 and are left out, so the loop finds no other value.
    EXPECT_EQ(fresh.size(), 11u);
    for (const auto& [key, value] : fresh.items()) EXPECT_EQ(value, "") << key;
    EXPECT_EQ(fresh.at("lumoro_id"), "");

    // The two fields treat -1 differently: recurring goes out with it, while id is left out unless
    // it is above 0.
    conference->recurring = -1;
    conference->ID = -1;
    conference->conf_id = 12;
    // An absent text drops its key, unlike an empty one, which was written as "" above.
    conference->password.reset();
    plat::Value changed = conference->encodeToDictionary();
    EXPECT_EQ(changed.at("recurring"), -1);
    EXPECT_FALSE(changed.contains("id"));
    EXPECT_EQ(changed.at("conf_id"), 12);
    EXPECT_FALSE(changed.contains("password"));
    EXPECT_FALSE(changed.contains("members"));
    EXPECT_FALSE(changed.contains("has_video"));

    // The owner form has a members array even when there is no list, while the plain form leaves
    // the key out.
    EXPECT_EQ(conference->encodeToDictionaryWithOwnerOnly().at("members"), plat::Value::array());
    conference->lumUserID = "7883";
    conference->addConfMember({{"lumoro_id", "7883"}, {"display_name", "Owner"}});
    conference->addConfMember({{"lumoro_id", "7884"}});
    // The owner is found by comparing the members' ids with lumUserID, here 7883, so 7884 is left
    // out of the text.
    auto text = conference->encodeConferenceAndOwnerToString();
    ASSERT_TRUE(text);
    plat::Value owner = plat::readJson(*text).value().at("conference").at("members");
    ASSERT_EQ(owner.size(), 1u);
    EXPECT_EQ(owner[0].at("lumoro_id"), "7883");

    // A name in bad UTF-8 is written with the bad bytes replaced.
    conference->confName = std::string("\xff\xfe broken");
    const auto replaced = conference->encodeConferenceAndMembersToString();
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced->find("\xef\xbf\xbd\xef\xbf\xbd broken"), std::string::npos) << *replaced;
}

TEST_F(RecordTest, MemberFormsOfAPhoneOnlyCaller) {
    // With nothing but a phone number to go by, the number also serves as id and as display name,
    // so such a member can be listed and compared like the others.
    auto member = lumConferenceMember::initWithPhoneOnlyCaller("+4930123");
    EXPECT_EQ(member->encodeToDictionary(),
              (plat::Value{{"group_uuid", ""}, {"lumoro_id", "+4930123"}, {"display_name", "+4930123"},
                           {"head_image", ""}, {"phone_number", "+4930123"}, {"email", ""}}));
    // This second form has the conference number, 0 while there is none, and does without the
    // group id and the e-mail.
    EXPECT_EQ(member->getConfMemberDictionary(),
              (plat::Value{{"conference_id", 0}, {"lumoro_id", "+4930123"}, {"display_name", "+4930123"},
                           {"phone_number", "+4930123"}, {"head_image", ""}}));
    // A caller made this way isn't new and is already in the conference. A member decoded from a
    // dictionary without an id is new.
    EXPECT_FALSE(member->isNewMember);
    EXPECT_TRUE(member->isInConference);
}

TEST_F(RecordTest, MembersShowTheCachedHeadImageOrTheDefaultPicture) {
    std::filesystem::path png = temp.path() / "head.png";
    // A size of 32 by 24 is what tells this picture from the default one in the checks below.
    plat::Image::filled({32, 24}, plat::Color::rgb255(200, 40, 40))->writePNG(png);
    std::ifstream in(png, std::ios::binary);
    // The extra parentheses round the first iterator matter: without them C++ would read the line
    // as the declaration of a function.
    Blob bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Read when first asked for, not when the member is made: a member
    // decoded before its picture reached the cache shows it.
    auto early = lumConferenceMember::initWithDictionary({{"lumoro_id", "7891"}});
    // Stored after the member was made, so the check that follows fails if the picture is fetched
    // in the constructor.
    store->saveUserHeadImageTosql(bytes, "head.png", "7891");
    ASSERT_TRUE(early->userheadImage());
    EXPECT_EQ(early->userheadImage()->size(), plat::Size(32, 24));

    auto cached = lumConferenceMember::initWithDirectoryUser(conftest::DirectoryUser("7891", "Cached"));
    ASSERT_TRUE(cached->userheadImage());
    EXPECT_EQ(cached->userheadImage()->size(), plat::Size(32, 24));
    auto plain = lumConferenceMember::initWithDirectoryUser(conftest::DirectoryUser("7892", "Plain"));
    // Both accessors have to give the one default picture, which is compared with what
    // defaultPicture() itself returns.
    EXPECT_EQ(plain->userheadImage(), lumConferenceMember::defaultPicture());
    EXPECT_EQ(plain->getHeadNSImage(), lumConferenceMember::defaultPicture());

    auto conference = lumConference::init();
    conference->addConfMember({{"lumoro_id", "7891"}});
    EXPECT_EQ(conference->getConferenceMemberHeadImage("7891")->size(), plat::Size(32, 24));
    // 7892 is neither a member of this conference nor in the picture cache, and still gets a
    // picture instead of null.
    EXPECT_EQ(conference->getConferenceMemberHeadImage("7892"), lumConferenceMember::defaultPicture());
}

TEST_F(RecordTest, MemberIdentityRules) {
    // The two accepted ids begin with 788 and 799. In "1788" the digits 788 don't stand at the
    // start, and "78" is too short to have them, so both are refused like the empty id.
    for (auto [id, lumoro] : std::vector<std::pair<std::string, bool>>{
             {"7881234", true}, {"7991234", true}, {"1788", false}, {"", false}, {"78", false}}) {
        auto member = lumConferenceMember::initWithPhoneOnlyCaller(id);
        EXPECT_EQ(member->isLumoroMember(), lumoro) << id;
    }
    // An id of 0 and a missing id mean the same: not stored yet. A real id such as 5 makes the
    // member a known one.
    EXPECT_TRUE(lumConferenceMember::initWithDictionary({{"id", 0}})->isNewMember);
    EXPECT_TRUE(lumConferenceMember::initWithDictionary(plat::Value::object())->isNewMember);
    EXPECT_FALSE(lumConferenceMember::initWithDictionary({{"id", 5}})->isNewMember);
    // Without a service id the text is empty, not absent, and that is what makes the member a
    // native one.
    auto native = lumConferenceMember::initWithDictionary({{"display_name", "Guest"}});
    EXPECT_EQ(native->lumUserId, "");
    EXPECT_TRUE(native->isNativeMember);
    EXPECT_TRUE(lumConferenceMember::initWithDictionary({{"lumoro_id", conftest::kOwnNumber}})->isMyOwn());
}

// A contact whose kind, ids and phone list can be set by a test, while the rest is fixed: the name
// Ann, no service id, no picture, no e-mail. It can be copied, so a test changes one field at a
// time and sees which of them decides a match.
class Contact : public PersonContactRecord {
public:
    bool company = false;
    int32_t id = 0, addressBookId = 0;
    plat::Value phoneList = plat::Value::array();
    bool isCompany() const override { return company; }
    int32_t ID() const override { return id; }
    int32_t abid() const override { return addressBookId; }
    // None, so a member made from this contact counts as native.
    std::optional<std::string> lumoroid() const override { return std::nullopt; }
    std::optional<std::string> name() const override { return "Ann"; }
    std::optional<std::string> headimage() const override { return std::nullopt; }
    plat::ImagePtr picture() const override { return nullptr; }
    std::shared_ptr<const DirectoryUserRecord> user() const override { return nullptr; }
    plat::Value phones() const override { return phoneList; }
    plat::Value emails() const override { return plat::Value::array(); }
};

TEST_F(RecordTest, ContactsGiveTrimmedNumbersAndMatchByTheirKind) {
    Contact person;
    person.id = 1;
    person.addressBookId = 40;
    // The first entry is the one taken. The blanks and the line break at its ends go, the spaces
    // inside the number stay, and the second number isn't used.
    person.phoneList = {{{"phone", "  +49 30 123\n"}}, {{"phone", "2"}}};
    auto member = lumConferenceMember::initWithBizcardPersonContact(person);
    EXPECT_EQ(member->phoneNumber, "+49 30 123");
    // With no e-mails in the contact the field is absent, not an empty text.
    EXPECT_FALSE(member->email);
    EXPECT_TRUE(member->isNativeMember);

    Contact samePerson = person;
    // The id changes from 1 to 2 while the address book id stays 40, and the contact still
    // matches, so id doesn't decide.
    samePerson.id = 2;
    EXPECT_TRUE(member->isSamePerson(samePerson));
    Contact company = samePerson;
    // Nothing but the kind differs from the contact that matched, so a company with the same
    // address book id is not the same person.
    company.company = true;
    EXPECT_FALSE(member->isSamePerson(company));
}

// Three pairs, three rules. The first two share name and phone and have no service number, so the
// copy goes although its id differs. The two 7885 entries are alike in all fields and both stay.
// The last two share the stored id 9, so the second goes although its number, name and phone
// differ.
TEST_F(RecordTest, ReplacingMembersDropsDuplicatesAndMarksTheKeptNew) {
    auto conference = lumConference::init();
    auto first = namedMember("+491", "Ann", "+491");
    auto copy = namedMember("+492", "Ann", "+491");
    auto serviceA = namedMember("7885", "Bob", "100");
    auto serviceB = namedMember("7885", "Bob", "100");
    auto storedA = namedMember("7886", "Cy", "101", 9);
    auto storedB = namedMember("7887", "Dee", "102", 9);
    conference->updateSelectedMembers({first, copy, serviceA, serviceB, storedA, storedB});
    ASSERT_TRUE(conference->confMembers);
    // The earlier one of a dropped pair stays and the order is kept. The comparison is by pointer,
    // so it has to be the objects passed in and not copies.
    EXPECT_EQ(*conference->confMembers, (lumConference::MemberList{first, serviceA, serviceB, storedA}));
    // This includes the member with the stored id 9: being kept by the replacement makes it new
    // again.
    for (const auto& kept : *conference->confMembers) EXPECT_TRUE(kept->isNewMember);
}

TEST_F(RecordTest, OwnerDisplayNameFallsBackToPhoneThenAccount) {
    auto conference = lumConference::init();
    conference->lumUserID = "7888";
    // An owner id alone gives no name: as long as the owner isn't among the members the answer is
    // empty, not the id.
    EXPECT_EQ(conference->getOwnerDisplayname(), "");
    // The pointer returned is the member inside the conference's list, so the changes below are
    // seen by the conference.
    auto owner = conference->addConfMember({{"lumoro_id", "7888"}});
    // Absent, not empty, so that the next choice, the phone number, is taken.
    owner->displayName.reset();
    owner->phoneNumber = "555";
    EXPECT_EQ(conference->getOwnerDisplayname(), "555");
    owner->phoneNumber.reset();
    EXPECT_EQ(conference->getOwnerDisplayname(), "7888");
    owner->displayName = "Owner";
    EXPECT_EQ(conference->getOwnerDisplayname(), "Owner");
    conference->addConfMember({{"lumoro_id", conftest::kOwnNumber}});
    // The owner has no phone number at this point, so its id is listed instead. The user's own
    // entry, added just before, is left out.
    EXPECT_EQ(conference->getConfMembersPhoneNum(), std::vector<std::string>{"7888"});
}

TEST_F(RecordTest, TheRowKeepsItsPasswordInTheSecretStore) {
    auto conference = lumConference::initWithNewUUID("GroupUuid0000001");
    conference->confName = "Weekly";
    conference->password = "Pa55word";
    conference->lumUserID = conftest::kOwnNumber;
    ASSERT_GT(store->saveConferenceInfo(conference->toRow()), 0);
    // The column is written empty. The password must not be found in the database file, and
    // reading it back below has to go another way.
    EXPECT_EQ(rawText("SELECT Password FROM ConferenceInfoTab WHERE Group_UUID = ?", {"GroupUuid0000001"}), "");

    auto rows = store->getConferenceInfos();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    // Rebuilding from the row also fetches the password from the secret store, so code that reads
    // the row itself gets none.
    auto back = lumConference::initWithRow(rows->front());
    EXPECT_EQ(back->password, "Pa55word");
    EXPECT_EQ(back->confName, "Weekly");
    // The test never sets this time, so a value above 0 was filled in on the way to the row.
    EXPECT_GT(back->createTime, 0);
    // A record that comes from a row is already stored and therefore not new; a later save would
    // update it. The members aren't part of the row and stay unset.
    EXPECT_FALSE(back->isNew);
    EXPECT_FALSE(back->serverConfName);
    EXPECT_FALSE(back->confMembers);
}

TEST_F(RecordTest, SaveDrawsOneGroupIdAndPostsTheMembersWithTheUserLast) {
    auto conference = lumConference::init();
    // The characters &, +, % and the space all have a meaning in a form body, so the name arrives
    // unchanged only if it was encoded properly.
    conference->confName = "R&D + 100%";
    conference->confMembers = lumConference::MemberList{namedMember("7889", "Eve", "200")};
    std::vector<bool> outcomes;
    // The return value comes at once and says that the save has begun; whether it worked is told
    // to the callback later, which is why the test pumps until an outcome is there.
    EXPECT_TRUE(conference->save([&](bool ok) { outcomes.push_back(ok); }));
    ASSERT_TRUE(uitest::pumpUntil([&] { return outcomes.size() == 1; }, 10));
    EXPECT_TRUE(outcomes[0]);
    // Cleared by the successful create. This flag makes the next save an update.
    EXPECT_FALSE(conference->isNew);

    auto created = requestsAt("Conference");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].field("conf_name"), "R&D + 100%");
    std::string group = created[0].field("group_uuid").value_or("");
    // The record had no group id, so save made one: 16 characters, all letters or digits. A
    // missing field becomes an empty text here and fails on the size.
    EXPECT_EQ(group.size(), 16u);
    EXPECT_EQ(group.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"),
              std::string::npos);
    auto posted = requestsAt("AddConferenceMembers");
    ASSERT_EQ(posted.size(), 1u);
    plat::Value members = decodedMembers(posted[0]).at("members");
    // One member was given and two are posted: save adds the user behind Eve, with the group id
    // just drawn.
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].at("lumoro_id"), "7889");
    EXPECT_EQ(members[1].at("lumoro_id"), conftest::kOwnNumber);
    EXPECT_EQ(members[1].at("group_uuid"), group);

    // Saved again: an update with the same group id; the user is in the list now.
    EXPECT_TRUE(conference->save([&](bool ok) { outcomes.push_back(ok); }));
    ASSERT_TRUE(uitest::pumpUntil([&] { return outcomes.size() == 2; }, 10));
    EXPECT_TRUE(outcomes[1]);
    auto updated = requestsAt("UpdateConference");
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0].field("group_uuid"), group);
    // The second post again has two members. The user was put into the list by the first save and
    // isn't added once more.
    EXPECT_EQ(decodedMembers(requestsAt("AddConferenceMembers")[1]).at("members").size(), 2u);
}

TEST_F(RecordTest, AFailedCreateStaysNewAndTheNextSaveCreatesAgain) {
    // A reply that arrives but says "fail" counts as a failure, just as no reply would.
    answer("Conference", Reply::json({{"status", "fail"}}));
    auto conference = lumConference::init();
    std::vector<bool> outcomes;
    conference->save([&](bool ok) { outcomes.push_back(ok); });
    ASSERT_TRUE(uitest::pumpUntil([&] { return outcomes.size() == 1; }, 10));
    EXPECT_FALSE(outcomes[0]);
    EXPECT_TRUE(conference->isNew);
    // The members are posted after the conference is created, so a failed create has to stop the
    // save before that step.
    EXPECT_TRUE(requestsAt("AddConferenceMembers").empty());

    // Both answers are set before the second save: the create now works and the step after it is
    // refused.
    answer("Conference", Reply::json({{"status", "ok"}}));
    answer("AddConferenceMembers", Reply::json({{"response", {{"status", "no"}, {"message", "full"}}}}));
    // Made before the save, so that it is listening when the refusal is logged. The word "full" in
    // the log comes from the message inside the reply's "response" object.
    plat::log::Capture log;
    conference->save([&](bool ok) { outcomes.push_back(ok); });
    ASSERT_TRUE(uitest::pumpUntil([&] { return outcomes.size() == 2; }, 10));
    EXPECT_FALSE(outcomes[1]);
    // The total over both saves. The second one created again and didn't update, because the first
    // had left the record new.
    EXPECT_EQ(requestsAt("Conference").size(), 2u);
    EXPECT_FALSE(conference->isNew);  // created; only the member post failed
    EXPECT_TRUE(log.contains("Call webAddConferenceMembers failed, full"));
}

TEST_F(RecordTest, MemberSaveAddsThenUpdates) {
    // Without an id in the dictionary the member is new, so the first save goes to the adding
    // address.
    auto member = lumConferenceMember::initWithDictionary({{"lumoro_id", "7890"}, {"group_uuid", "g1"}});
    std::vector<bool> outcomes;
    member->save([&](bool ok) { outcomes.push_back(ok); });
    ASSERT_TRUE(uitest::pumpUntil([&] { return outcomes.size() == 1; }, 10));
    EXPECT_TRUE(outcomes[0]);
    EXPECT_FALSE(member->isNewMember);
    auto added = requestsAt("ConferenceMember");
    ASSERT_EQ(added.size(), 1u);
    // The token may not be readable as plain text in the header.
    EXPECT_EQ(added[0].header("Authorization").value_or("").find("test-token"), std::string::npos);
    EXPECT_EQ(added[0].field("group_uuid"), "g1");

    // The first save has cleared the new flag, so this one goes to the updating address, and a
    // status other than ok has to reach the callback as false.
    answer("UpdateConferenceMember", Reply::json({{"status", "no"}}));
    member->save([&](bool ok) { outcomes.push_back(ok); });
    ASSERT_TRUE(uitest::pumpUntil([&] { return outcomes.size() == 2; }, 10));
    EXPECT_FALSE(outcomes[1]);
    EXPECT_EQ(requestsAt("UpdateConferenceMember").size(), 1u);
}

}  // namespace
