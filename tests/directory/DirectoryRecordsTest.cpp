// The company directory's records read from the service's JSON: users with
// their phones and titles, the group tree, memberships, presence, and the
// session's holder asking the test service.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "ServiceTestSupport.h"
#include "directory/model/PlainDirectoryHolder.h"
#include "directory/model/lumCompanyDirectory.h"
#include "directory/model/lumDirectoryUser.h"
#include "directory/model/lumUserEndpoint.h"
#include "directory/search/DDSearch.h"
#include "foundation/LocalizedStringTable.h"
#include "testsupport/TestEnvironment.h"

namespace {

using namespace lumoro;
using plat::Value;

// Decodes JSON replies into directory users, groups and presence, first from values built in place
// and then through a holder that asks a local test service. The small builders here put together
// the nested objects, so that a test spells out only the part it is about. Decoding is tolerant: a
// wrong type, a null or a missing key gives a default or an absent field, never a failed decode.
// Service tests set a reply, start the request and pump the event loop until the callback has run;
// what is already held is answered without pumping.
Value phoneEntry(const std::string& label, const Value& number) {
    return {{"phoneLabel", label}, {"phoneNumber", number}};
}

Value userWithPhones(Value phones) {
    return {{"id", 1}, {"userid", "u1"}, {"firstname", "Ann"}, {"lastname", "Lee"},
            {"contactinfo", {{"Phone", std::move(phones)}}}};
}

// ---- The user reader ----

TEST(DirectoryUserTest, WithoutContactInfoEveryPhoneAndMailIsAbsent) {
    auto user = lumDirectoryUser::decodeDirectoryUserFromDictionary({{"id", 3}, {"firstname", "Ann"}});
    // Absent and empty are different here: the phone and mail fields stay unset, while the last
    // name becomes an empty string and the group list an empty list.
    EXPECT_FALSE(user->ext);
    EXPECT_FALSE(user->phone);
    EXPECT_FALSE(user->mobile);
    EXPECT_FALSE(user->lumorophone);
    EXPECT_FALSE(user->email());
    EXPECT_FALSE(user->phones);
    EXPECT_FALSE(user->emails);
    EXPECT_FALSE(user->getPhone());
    EXPECT_EQ(user->lastname, "");
    ASSERT_TRUE(user->userGroups);
    EXPECT_TRUE(user->userGroups->empty());
}

TEST(DirectoryUserTest, AnExtensionAndANullMobileLeaveOnlyTheExtensionEntry) {
    auto user = lumDirectoryUser::decodeDirectoryUserFromDictionary(
        userWithPhones(Value::array({phoneEntry("ext", "7"), phoneEntry("mobile", nullptr)})));
    EXPECT_EQ(user->ext, "7");
    // A null number is read as present but empty, and getPhone() passes that on. Its entry is
    // dropped from the phone list, which therefore keeps one of the two.
    EXPECT_EQ(user->mobile, "");
    EXPECT_EQ(user->getPhone(), "");
    ASSERT_TRUE(user->phones);
    ASSERT_EQ(user->phones->size(), 1u);
    EXPECT_EQ((*user->phones)[0]["phoneLabel"], "ext");
}

TEST(DirectoryUserTest, AnyOtherLabelFillsTheInHouseNumberAndStays) {
    auto user = lumDirectoryUser::decodeDirectoryUserFromDictionary(
        userWithPhones(Value::array({phoneEntry("fax", "5551")})));
    // "fax" is neither "ext" nor "mobile", so its number lands in the in-house field, from which
    // getPhone() takes it when there is no mobile.
    EXPECT_EQ(user->lumorophone, "5551");
    EXPECT_EQ(user->getPhone(), "5551");
    ASSERT_TRUE(user->phones);
    EXPECT_EQ(user->phones->size(), 1u);
}

TEST(DirectoryUserTest, IdsNamesAndMailsReadAsTheServiceSendsThem) {
    // One record, the id it must give, and its name in both orders.
    struct Case {
        Value json;
        int32_t id;
        std::string name, usName;
    };
    // Ids are read leniently: "42abc" gives its leading 42, "x" and null give 0, 7.9 loses its
    // fraction, and 99999999999 stops at the largest 32-bit value and does not wrap round. A first
    // name that is a number or a last name that is a list counts as empty, which leaves just the
    // joining blank. An empty display name adds no brackets.
    const Case cases[] = {
        {{{"id", "42"}, {"firstname", "Ann"}, {"lastname", "Lee"}}, 42, "Ann Lee", "Lee Ann"},
        {{{"id", "42abc"}, {"firstname", "Ann"}, {"lastname", "Lee"}, {"displayname", "Boss"}}, 42,
         "Ann Lee (Boss)", "Lee Ann (Boss)"},
        {{{"id", nullptr}, {"firstname", 5}, {"lastname", Value::array()}}, 0, " ", " "},
        {{{"id", "x"}}, 0, " ", " "},
        {{{"id", 7.9}, {"displayname", ""}}, 7, " ", " "},
        {{{"id", 99999999999LL}}, INT32_MAX, " ", " "},
    };
    for (const auto& c : cases) {
        auto user = lumDirectoryUser::decodeDirectoryUserFromDictionary(c.json);
        EXPECT_EQ(user->ID, c.id) << plat::writeJson(c.json);
        EXPECT_EQ(user->getName(), c.name) << plat::writeJson(c.json);
        EXPECT_EQ(user->getUSName(), c.usName) << plat::writeJson(c.json);
    }
    auto mails = lumDirectoryUser::decodeDirectoryUserFromDictionary(
        {{"contactinfo",
          {{"Email", Value::array({{{"emailAddress", "a@x"}}, {{"emailAddress", "b@x"}}})}, {"Phone", "no list"}}}});
    // The first mail of the list is the one given out.
    EXPECT_EQ(mails->email(), "a@x");
    // A text in place of the phone list is ignored, so the list stays absent and is not made
    // empty.
    EXPECT_FALSE(mails->phones);
    auto none = lumDirectoryUser::decodeDirectoryUserFromDictionary({{"contactinfo", {{"Email", Value::array()}}}});
    EXPECT_FALSE(none->email());
    // An empty mail list is kept as a list, although there is no mail to give out.
    ASSERT_TRUE(none->emails);
    EXPECT_TRUE(none->emails->empty());
    // Not an object at all: a record all the same.
    auto odd = lumDirectoryUser::decodeDirectoryUserFromDictionary(Value::array({1, 2}));
    EXPECT_EQ(odd->ID, 0);
    EXPECT_EQ(odd->lumUserId(), "");
    // Only decoding creates the group list; a user made directly has none, so code that takes
    // either kind must check for null.
    EXPECT_FALSE(lumDirectoryUser().userGroups);
}

TEST(DirectoryUserTest, TitlesCutLongNamesButTheEncryptedMessageTitleKeepsThemWhole) {
    const std::string forty(40, 'a');
    auto user = lumDirectoryUser::decodeDirectoryUserFromDictionary({{"firstname", forty}, {"lastname", ""}});
    // Decoding does not build the titles. They stay unset until rebuildNames() is called.
    EXPECT_FALSE(user->dialogTitle());
    EXPECT_FALSE(user->fullName());
    EXPECT_EQ(user->type(), lumDirectoryUser::kDirectoryKind);
    user->rebuildNames();
    ASSERT_TRUE(user->dialogTitle());
    // The 40 letters are cut to 30 for the dialog title, the chat title and the full name alike.
    EXPECT_EQ(user->dialogTitle()->utf8(), std::string(30, 'a'));
    EXPECT_EQ(user->chatInfoTitle()->utf8(), std::string(30, 'a'));
    EXPECT_EQ(user->fullName(), std::string(30, 'a'));
    const std::string whole = user->encryptedTitleForMessage()->utf8();
    // All 40 letters must appear in a row, so this title is built from the first name itself and
    // not from the cut full name.
    EXPECT_NE(whole.find(forty), std::string::npos) << whole;
    // Kind 5 shows the phone in the second texts, "User.Hidden" without one.
    EXPECT_NE(user->titleForMessage()->utf8().find(LocalizedStringTable::lookup("User.Hidden")), std::string::npos);
    user->setType(0);
    EXPECT_EQ(user->type(), 0);
    // A name cut at 30 never splits a character.
    EXPECT_EQ(cutToUtf16Units(std::string(29, 'a') + "\xF0\x9F\x98\x80", 30), std::string(29, 'a'));
    // The limit counts UTF-16 units, not bytes: one accented letter is a single unit but two bytes
    // in UTF-8.
    EXPECT_EQ(cutToUtf16Units("\xC3\xA9\xC3\xA9", 1), "\xC3\xA9");
}

TEST(DirectoryUserTest, DialogFullNameFallsBackToTheLastNameThenDeleted) {
    auto first = lumDirectoryUser::decodeDirectoryUserFromDictionary({{"firstname", "  Ann\nB "}, {"lastname", "Lee"}});
    // The blanks at both ends go, and the line break inside becomes a blank, so the name fits on
    // one line.
    EXPECT_EQ(first->dialogFullName(), "Ann B");
    // A first name of blanks only counts as missing, so the last name takes its place.
    auto last = lumDirectoryUser::decodeDirectoryUserFromDictionary({{"firstname", " "}, {"lastname", "Lee"}});
    EXPECT_EQ(last->dialogFullName(), "Lee");
    auto none = lumDirectoryUser::decodeDirectoryUserFromDictionary({{"firstname", ""}});
    EXPECT_EQ(none->dialogFullName(), LocalizedStringTable::lookup("User.Deleted"));
}

TEST(DirectoryUserTest, WithoutAPictureTheCompletionRunsAtOnceWithNone) {
    auto user = lumDirectoryUser::decodeDirectoryUserFromDictionary({{"headimage", ""}});
    int calls = 0;
    user->getHeadImage([&](plat::ImagePtr image) {
        ++calls;
        EXPECT_FALSE(image);
    });
    // Checked without pumping, so the completion must have run inside the call itself.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(user->imageLoaded);
}

// ---- The directory reader ----

Value directoryReply(Value groups, Value memberships, Value users = Value()) {
    // Tests that care only about groups or presence leave the users out and get Ann with id 12 and
    // Bob with id 13; an explicit list replaces both.
    if (users.is_null())
        users = Value::array({{{"id", 12}, {"userid", "x12"}, {"firstname", "Ann"}},
                              {{"id", 13}, {"userid", "x13"}, {"firstname", "Bob"}}});
    return {{"response", {{"users", users}, {"groups", groups}, {"usergroups", memberships}}}};
}

// A parent of 0 marks a top-level group.
Value group(int id, int parent) { return {{"id", id}, {"parent_group_id", parent}, {"name", "g" + std::to_string(id)}}; }

TEST(CompanyDirectoryTest, GroupsMakeATreeAndAnUnknownParentStaysFlat) {
    // Group 2 lies under 1, and group 3 names a parent 7 that does not exist. The second
    // membership is for user 99, who is not in the directory either.
    auto directory = lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(
        directoryReply(Value::array({group(1, 0), group(2, 1), group(3, 7)}),
                       Value::array({{{"user_id", 12}, {"group_id", 2}}, {{"user_id", 99}, {"group_id", 1}}})));
    ASSERT_TRUE(directory->topLevelGroups);
    // Group 3 is not moved up to the top level for want of its parent; it is found only in the
    // flat list.
    ASSERT_EQ(directory->topLevelGroups->size(), 1u);
    auto top = directory->topLevelGroups->front();
    EXPECT_EQ(top->id, 1);
    ASSERT_EQ(top->subGroups.size(), 1u);
    // Sub-groups and group members are weak references, so they have to be locked, and they last
    // only as long as the directory keeps the objects.
    EXPECT_EQ(top->subGroups[0].lock()->id, 2);
    EXPECT_EQ(directory->flatGroups->size(), 3u);
    for (const auto& g : *directory->flatGroups)
        if (g->id == 3) EXPECT_TRUE(g->subGroups.empty());
    // The membership joins by the user's ID, not by its account id.
    auto ann = directory->usersDictionary->at(12);
    ASSERT_EQ(ann->userGroups->size(), 1u);
    EXPECT_EQ(ann->userGroups->front()->id, 2);
    auto second = directory->groupsDictionary->at(2);
    ASSERT_EQ(second->groupUsers.size(), 1u);
    EXPECT_EQ(second->groupUsers[0].lock()->lumUserId(), "x12");
}

// Walks a group's sub-groups; a cycle would never end.
size_t countBelow(const lumDirectoryGroup& group, size_t depth = 0) {
    // The cap ends the walk if a cycle was linked after all, and 1000 is far above the limit of 10
    // the caller allows. With four groups a proper tree has at most three below any one.
    if (depth > 100) return 1000;
    size_t count = 0;
    for (const auto& sub : group.subGroups)
        if (auto g = sub.lock()) count += 1 + countBelow(*g, depth + 1);
    return count;
}

TEST(CompanyDirectoryTest, GroupsThatAreTheirOwnAncestorsAreNotLinked) {
    // Group 5 is its own parent, 8 and 9 are each other's, and 10 hangs under 8 without closing a
    // circle.
    auto directory = lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(
        directoryReply(Value::array({group(5, 5), group(8, 9), group(9, 8), group(10, 8)}), Value::array()));
    ASSERT_TRUE(directory->flatGroups);
    EXPECT_EQ(directory->flatGroups->size(), 4u);
    for (const auto& g : *directory->flatGroups) EXPECT_LT(countBelow(*g), 10u) << g->id;
    EXPECT_EQ(directory->groupsDictionary->at(5)->subGroups.size(), 0u);
    // 10 under 8 is no cycle: it is linked.
    EXPECT_EQ(directory->groupsDictionary->at(8)->subGroups.size(), 1u);
}

TEST(CompanyDirectoryTest, TheLaterUserOfOneAccountIdStandsInTheMapBothInTheList) {
    auto directory = lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(directoryReply(
        Value::array(), Value::array(),
        Value::array({{{"id", 1}, {"userid", "same"}, {"firstname", "First"}},
                      {{"id", 2}, {"userid", "same"}, {"firstname", "Second"}}})));
    // The list keeps both records of the shared account id, while the map has room for one, and
    // the later record replaces the earlier.
    EXPECT_EQ(directory->users->size(), 2u);
    EXPECT_EQ(*directory->usersLumoroIdDictionary->at("same")->firstname, "Second");
    // Presence reaches only the one in the map.
    Value presence{{"response", {{"status", "ok"}, {"endpoints", Value::array({{{"lumoro_id", "same"}, {"id", 4}}})}}}};
    EXPECT_TRUE(directory->applyCompanyEndpointStatus(presence));
    // The first record stays without presence although its account id matches, because presence is
    // handed out through the map.
    EXPECT_FALSE((*directory->users)[0]->endpoint);
    ASSERT_TRUE((*directory->users)[1]->endpoint);
    EXPECT_EQ((*directory->users)[1]->endpoint->ID, 4);
}

TEST(CompanyDirectoryTest, PresenceChangesOnlyTheListedUsersAndAFailureNone) {
    auto directory = lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(directoryReply(Value::array(), Value::array()));
    // Only the first entry fits a user. An unknown id, a bare number and a null id are passed
    // over, and the reply as a whole still counts as applied.
    Value ok{{"response",
              {{"status", "ok"},
               {"endpoints", Value::array({{{"lumoro_id", "x12"}, {"mobile1_status", "online"}},
                                           {{"lumoro_id", "nobody"}}, 7, {{"lumoro_id", nullptr}}})}}}};
    EXPECT_TRUE(directory->applyCompanyEndpointStatus(ok));
    auto ann = directory->usersDictionary->at(12);
    auto bob = directory->usersDictionary->at(13);
    ASSERT_TRUE(ann->endpoint);
    EXPECT_EQ(ann->endpoint->mobile1Status, "online");
    EXPECT_FALSE(bob->endpoint);
    // The failed reply does list x13, so the check on Bob below shows that the status is looked at
    // before any endpoint is applied.
    Value failed{{"response", {{"status", "error"}, {"endpoints", Value::array({{{"lumoro_id", "x13"}}})}}},
                 {"message", "down"}};
    EXPECT_FALSE(directory->applyCompanyEndpointStatus(failed));
    EXPECT_FALSE(bob->endpoint);
    // A good status without an endpoint list is a success that changes nobody.
    EXPECT_TRUE(directory->applyCompanyEndpointStatus({{"response", {{"status", "ok"}}}}));
}

TEST(CompanyDirectoryTest, BadRepliesGiveDefaultsAndAHundredThousandUsersRead) {
    // Wrong types at each level: the whole reply, the response, its lists, and the entries within
    // the lists. Nothing more is asked than that a directory comes back.
    const Value odd[] = {Value(), Value::array(), Value("text"), Value{{"response", 5}},
                         Value{{"response", {{"users", "no"}, {"groups", {{"a", 1}}}, {"usergroups", 3}}}},
                         Value{{"response", {{"users", Value::array({nullptr, 5, "x"})},
                                             {"groups", Value::array({nullptr, Value::array()})},
                                             {"usergroups", Value::array({nullptr, {{"user_id", "0"}}})},
                                             {"devices", Value::array({nullptr, {{"group_id", nullptr}}})},
                                             {"organization", Value::array()}}}}};
    for (const auto& reply : odd) {
        auto directory = lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(reply);
        EXPECT_TRUE(directory) << plat::writeJson(reply);
    }
    // The users stand outside "response" here, where they are not looked for, so every list stays
    // absent and is not merely empty.
    auto withoutResponse = lumCompanyDirectory::decodeCompanyDirectoryFromDictionary({{"users", Value::array()}});
    EXPECT_FALSE(withoutResponse->users);
    EXPECT_FALSE(withoutResponse->name);
    EXPECT_FALSE(withoutResponse->flatGroups);

    Value many = Value::array();
    for (int i = 0; i < 100000; ++i) many.push_back({{"id", i}, {"userid", "u" + std::to_string(i)}});
    auto big = lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(
        {{"response", {{"users", many}, {"groups", Value::array()}}}});
    EXPECT_EQ(big->users->size(), 100000u);
    // All account ids differ, so the map must be as large as the list; a smaller one would mean
    // that records had replaced each other.
    EXPECT_EQ(big->usersLumoroIdDictionary->size(), 100000u);
    // Groups without users: the memberships are skipped.
    auto noUsers = lumCompanyDirectory::decodeCompanyDirectoryFromDictionary(
        {{"response", {{"groups", Value::array({group(1, 0)})},
                       {"usergroups", Value::array({{{"user_id", 1}, {"group_id", 1}}})}}}});
    EXPECT_TRUE(noUsers->groupsDictionary->at(1)->groupUsers.empty());
}

// ---- Presence of one user and the holder, against the test service ----

class DirectoryServiceTest : public servicetest::HttpsServiceTest {};

TEST_F(DirectoryServiceTest, OneUsersPresenceKeepsTheFirstEndpointAndSurvivesFailures) {
    auto user = lumDirectoryUser::decodeDirectoryUserFromDictionary({{"userid", "7881000002"}});
    // Two endpoints are sent for the one user; the first, with ID 1, is the one kept.
    service.reply("GET", "/php/GetMyPhoneStatus/7881000002/0",
                  testsupport::Reply::json({{"status", "ok"},
                                            {"endpoints", Value::array({{{"id", 1}, {"hardphone1_status", "online"}},
                                                                        {{"id", 2}}})}}));
    // Unset means no answer yet, which a plain bool could not tell from a failure. It is reset
    // before every further request, or the wait would end at once on the old answer.
    std::optional<bool> result;
    user->getUserEndpointStatus(api, [&](bool ok) { result = ok; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return result.has_value(); }, 15));
    EXPECT_TRUE(*result);
    ASSERT_TRUE(user->endpoint);
    EXPECT_EQ(user->endpoint->ID, 1);
    EXPECT_EQ(user->endpoint->hardphone1Status, "online");

    service.reply("GET", "/php/GetMyPhoneStatus/7881000002/0",
                  testsupport::Reply::json({{"status", "error"}, {"message", "no"}}));
    result.reset();
    user->getUserEndpointStatus(api, [&](bool ok) { result = ok; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return result.has_value(); }, 15));
    EXPECT_FALSE(*result);
    // The failed request reports false but leaves the last known presence in place.
    EXPECT_EQ(user->endpoint->ID, 1);

    service.reply("GET", "/php/GetMyPhoneStatus/7881000002/0", testsupport::Reply::json({{"status", "ok"}}));
    result.reset();
    user->getUserEndpointStatus(api, [&](bool ok) { result = ok; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return result.has_value(); }, 15));
    EXPECT_TRUE(*result);
    // Success without endpoints does not clear the earlier one either.
    EXPECT_EQ(user->endpoint->ID, 1);
}

// Gives the holder a folder inside the test's temporary directory for files of kind 1 and an empty
// path for every other kind.
class CardFolder : public LocalFolderSet {
public:
    explicit CardFolder(std::filesystem::path root) : root_(std::move(root)) {}
    std::filesystem::path folderPathForFileType(int kind) const override { return kind == 1 ? root_ : std::filesystem::path(); }

private:
    std::filesystem::path root_;
};

TEST_F(DirectoryServiceTest, TheHolderFetchesKeepsAndLooksUpTheDirectory) {
    CardFolder cards(temp / "cards");
    // The holder gets a plain pointer to the folder set, which is declared before it and so
    // outlives it.
    PlainDirectoryHolder holder(api, [] { return std::optional<std::string>("7881000001"); }, &cards);
    // Both users have the extension "7", which makes the order of the lookup visible further down.
    const Value reply{{"response",
                       {{"users", Value::array({{{"id", 1}, {"userid", "7881000002"}, {"firstname", "Bob"},
                                                 {"contactinfo", {{"Phone", Value::array({phoneEntry("ext", "7")})}}}},
                                                {{"id", 2}, {"userid", "other"}, {"firstname", "Eve"},
                                                 {"contactinfo", {{"Phone", Value::array({phoneEntry("ext", "7")})}}}}})}}}};
    service.reply("GET", "/php/CompanyDirectoryByLumoroId/7881000001/0", testsupport::Reply::json(reply));
    bool done = false;
    // The flag takes the result itself, so the wait ends only on success; a failed fetch runs into
    // the time limit.
    holder.getCompanyDirectory([&](bool ok) { done = ok; });
    ASSERT_TRUE(testsupport::pumpUntil([&] { return done; }, 15));
    ASSERT_TRUE(holder.companyDirectory());
    std::ifstream kept(temp / "cards" / "company_directory_7881000001");
    std::string text((std::istreambuf_iterator<char>(kept)), {});
    // The kept file is compared as parsed JSON, so key order and spacing in the text do not
    // matter. Unreadable text becomes a null value and fails the comparison.
    EXPECT_EQ(plat::readJson(text).value_or(Value()), reply);

    EXPECT_EQ(*holder.getUserInfo("7881000002")->firstname, "Bob");
    // The first with that extension, not the later one.
    EXPECT_EQ(*holder.getUserInfo("7")->firstname, "Bob");
    auto placeholder = holder.getUserInfo("7999");
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->lumUserId(), "7999");
    EXPECT_EQ(placeholder->getName(), "7999 ");
    EXPECT_TRUE(holder.getUserInfo("7880000000"));
    // Not every unknown number gets such a user: for this one and for an empty text the result is
    // null, so callers must check it.
    EXPECT_FALSE(holder.getUserInfo("1234567"));
    EXPECT_FALSE(holder.getUserInfo(""));

    // Held: no second request.
    service.clearRequests();
    done = false;
    holder.getCompanyDirectory([&](bool ok) { done = ok; });
    // No pumping in between: with a directory held, the callback runs within the call.
    EXPECT_TRUE(done);
    EXPECT_EQ(service.requestCount(), 0u);
    holder.clear();
    EXPECT_FALSE(holder.companyDirectory());
}

TEST_F(DirectoryServiceTest, AReplyWithoutResponseOrAFailureKeepsTheHeldDirectory) {
    PlainDirectoryHolder holder(api, [] { return std::optional<std::string>("7881000001"); }, nullptr);
    // An empty directory is enough, since the checks below compare the pointer: any replacement
    // would show, whatever it contained.
    auto held = std::make_shared<lumCompanyDirectory>();
    holder.setCompanyDirectory(held);
    service.reply("GET", "/php/CompanyDirectoryByLumoroId/7881000001/0", testsupport::Reply::json({{"error", 1}}));
    bool called = false;
    holder.refreshCompanyDirectory([&](bool) { called = true; });
    // The callback must stay silent, so there is nothing to wait for but the request. Once it has
    // arrived, a short pump gives a wrong callback time to run.
    ASSERT_TRUE(service.waitForRequest("GET", "/php/CompanyDirectoryByLumoroId/7881000001/0"));
    testsupport::pumpFor(0.3);
    EXPECT_FALSE(called);
    EXPECT_EQ(holder.companyDirectory(), held);
    // A body that is not JSON is treated like one without "response": no callback, and the held
    // directory stays.
    service.reply("GET", "/php/CompanyDirectoryByLumoroId/7881000001/0", testsupport::Reply::text("not json"));
    holder.refreshCompanyDirectory([&](bool) { called = true; });
    ASSERT_TRUE(service.waitForRequest("GET", "/php/CompanyDirectoryByLumoroId/7881000001/0", 5, 2));
    testsupport::pumpFor(0.3);
    EXPECT_FALSE(called);
    EXPECT_EQ(holder.companyDirectory(), held);
}

TEST_F(DirectoryServiceTest, GroupNamesAreAskedOncePerIdAndOddIdsNever) {
    PlainDirectoryHolder holder(api, {}, nullptr);
    // A group id of 32 characters, which is accepted and becomes the last part of the request
    // path.
    const std::string id(32, 'a');
    const std::string path = "/v1.4/instant/messaging/group/" + id;
    service.reply("GET", path, testsupport::Reply::json({{"name", "Team"}}));
    std::vector<std::string> names;
    // Each answer leaves one entry: the name, "?" for a reply without one, or "-" when the group
    // was not found.
    auto keep = [&](bool found, const Value& reply) { names.push_back(found ? reply.value("name", "?") : "-"); };
    holder.getGroupInfo(id, keep);
    // Asked again before the first reply is in. Both callers are answered, but the second joins
    // the open request and sends none of its own.
    holder.getGroupInfo(id, keep);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return names.size() == 2; }, 15));
    // The name is known by now, so the third answer comes within the call and the list can be
    // compared without pumping.
    holder.getGroupInfo(id, keep);
    EXPECT_EQ(names, (std::vector<std::string>{"Team", "Team", "Team"}));
    EXPECT_EQ(service.requestsTo("GET", path).size(), 1u);

    // The first two are 32 characters long as well, 3 plus 29 and 31 plus 1, so checking the
    // length alone would let them through. A slash, dots or a question mark would change the path
    // that is requested.
    for (const std::string& odd : std::vector<std::string>{"../" + std::string(29, 'b'), std::string(31, 'c') + "?", "a/b", "..", ""}) {
        names.clear();
        holder.getGroupInfo(odd, keep);
        EXPECT_EQ(names, (std::vector<std::string>{"-"})) << odd;
    }
    // Still the single request for the good id: the odd ones were turned down before anything was
    // sent.
    EXPECT_EQ(service.requestCount(), 1u);

    // A failure is an answer too: "not found", not asked again.
    const std::string missing(32, 'd');
    names.clear();
    holder.getGroupInfo(missing, keep);
    // No reply was set for this id, so the request fails, and that answer has to be waited for.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return names.size() == 1; }, 15));
    holder.getGroupInfo(missing, keep);
    // The second "not found" is there without pumping, so the failure itself was remembered.
    EXPECT_EQ(names.size(), 2u);
}

// The shared search, as the holder of each session feeds it: every fetched
// directory replaces what it answers from, and logout leaves it nothing.
TEST_F(DirectoryServiceTest, TheSharedSearchAnswersFromTheDirectoryTheHolderTookLast) {
    PlainDirectoryHolder holder(api, [] { return std::optional<std::string>("7881000001"); }, nullptr);
    // Runs one search and waits for its answer. The list is created inside the callback, so an
    // answer without hits still ends the wait, and a hit without an id is recorded as "group".
    auto found = [](const std::string& text) {
        std::optional<std::vector<std::string>> ids;
        DDSearch::instance().searchContent(text, [&](std::vector<SearchHit> hits, std::optional<std::string>) {
            ids.emplace();
            for (const SearchHit& hit : hits) ids->push_back(hit.id().value_or("group"));
        });
        EXPECT_TRUE(testsupport::pumpUntil([&] { return ids.has_value(); }, 15)) << text;
        // If no answer came, the expectation above has already failed and an empty list is
        // returned, so the test can go on.
        return ids.value_or(std::vector<std::string>{});
    };
    // Serves a directory of one user whose account id is first and last name joined, "ka" and "mi"
    // giving "kami", so that a hit tells which directory it came from.
    auto fetch = [&](const std::string& first, const std::string& last) {
        service.reply("GET", "/php/CompanyDirectoryByLumoroId/7881000001/0",
                      testsupport::Reply::json({{"response", {{"users", Value::array({{{"id", 1}, {"userid", first + last},
                                                                                       {"firstname", first},
                                                                                       {"lastname", last}}})}}}}));
        std::optional<bool> done;
        holder.refreshCompanyDirectory([&](bool ok) { done = ok; });
        // A failed assertion leaves only this lambda, which is why each call is wrapped in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(testsupport::pumpUntil([&] { return done.has_value(); }, 15));
        ASSERT_TRUE(*done);
    };
    using Ids = std::vector<std::string>;
    ASSERT_NO_FATAL_FAILURE(fetch("ka", "mi"));
    // "km" matches the initials of "ka" and "mi". The next user, "ken" "mo", has the same
    // initials, so the same search shows whether the directory was exchanged.
    EXPECT_EQ(found("km"), Ids{"kami"});
    ASSERT_NO_FATAL_FAILURE(fetch("ken", "mo"));  // a refresh brings another directory
    EXPECT_EQ(found("km"), Ids{"kenmo"});
    // The first directory is gone altogether: even the full old name finds nothing.
    EXPECT_EQ(found("kami"), Ids{});
    holder.clear();  // logout
    // The search object is shared and outlives the session, so clearing the holder has to empty it
    // too, or the next account would find the previous one's colleagues.
    EXPECT_EQ(found("km"), Ids{});
    ASSERT_NO_FATAL_FAILURE(fetch("长卿", ""));  // the next sign-in's directory
    // Chinese names are found by the initials of their pinyin: chang and qing give "cq".
    EXPECT_EQ(found("cq"), Ids{"长卿"});
}

}  // namespace
