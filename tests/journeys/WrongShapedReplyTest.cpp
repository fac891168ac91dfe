// Replies of the wrong shape, in the running program: alice signs in once
// as usual (her account, the directory and a text from bob are stored),
// then the organisation answers one operation in a wrong shape (its probe
// mode) and her client starts again with the stored account and goes to
// the screen that asks for it. The client says in its log what it could not
// read, keeps running, ends with 0, and what it had stored is still there.

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;
using Shape = testsupport::OrganisationService::ReplyShape;

// Where the asking request is sent from.
enum class Screen { SignIn, CallQueues, MeetingPanel };

struct ProbeCase {
    const char* operation;
    Shape shape;
    Screen screen;
    const char* logged;  // the client's line for the reply it could not read
};

std::string nameOf(Shape shape) {
    switch (shape) {
    case Shape::WrongTypes: return "WrongTypes";
    case Shape::MissingField: return "MissingField";
    case Shape::ArrayForObject: return "ArrayForObject";
    case Shape::NotJson: return "NotJson";
    }
    return "";
}

void PrintTo(const ProbeCase& probe, std::ostream* out) { *out << probe.operation << " " << nameOf(probe.shape); }

constexpr const char* kNoDomain = "failed to fetch domain info...";
constexpr const char* kNoToken = "the token reply holds no access token";
constexpr const char* kNoSipAccount = "the provisioning reply names no SIP account; nothing is stored";
constexpr const char* kUserInfoNotOk = "the user information reply is not ok; the session keeps its values";
constexpr const char* kNoOfflineList = "getOfflineMessageerror return nil";
constexpr const char* kOfflineSkipped = "An offline message without content is skipped";
constexpr const char* kQueuesUnread = "the call queue list reply is not one the list reads: the list stays as it was";
constexpr const char* kMeetingKeysNotOk = "the meeting keys reply is not ok";
constexpr const char* kUnknownConference = "a conference invitation for a conference the service does not know is dropped";

// Each operation in the four shapes: wrong types, a missing field, arrays for objects, not JSON.
std::vector<ProbeCase> probeCases() {
    struct Operation {
        const char* name;
        Screen screen;
        std::array<const char*, 4> logged;
    };
    const Operation operations[] = {
        {"domain", Screen::SignIn,
         {kNoDomain, "the data-centre lookup offered 0 domains and no saved choice", kNoDomain, kNoDomain}},
        {"token", Screen::SignIn, {kNoToken, kNoToken, "the token reply is no dictionary", "the token reply is no dictionary"}},
        {"provisioning", Screen::SignIn, {kNoSipAccount, kNoSipAccount, kNoSipAccount, kNoSipAccount}},
        {"user-info", Screen::SignIn,
         {kUserInfoNotOk, "the user information holds no user object; the session keeps its values", kUserInfoNotOk,
          kUserInfoNotOk}},
        {"directory", Screen::SignIn,
         {"the company directory holds 6 entries without a user id",
          "the company directory reply holds no list of users: the held directory stays",
          "the company directory reply reports a failure: the held directory stays",
          "the company directory reply has no response: the held directory stays"}},
        {"offline-messages", Screen::SignIn, {kOfflineSkipped, kNoOfflineList, kOfflineSkipped, kNoOfflineList}},
        {"queues", Screen::CallQueues,
         {kQueuesUnread, kQueuesUnread, "the call queue list reply holds 1 entries that are no projects; they are left out",
          kQueuesUnread}},
        {"meeting-keys", Screen::MeetingPanel,
         {kMeetingKeysNotOk, "the meeting keys reply holds no list of keys: the panel stays as it is",
          "a meeting keys entry without its key is left out", kMeetingKeysNotOk}},
        {"conference", Screen::SignIn, {kUnknownConference, kUnknownConference, kUnknownConference, kUnknownConference}},
    };
    const Shape shapes[] = {Shape::WrongTypes, Shape::MissingField, Shape::ArrayForObject, Shape::NotJson};
    std::vector<ProbeCase> cases;
    for (const Operation& operation : operations)
        for (size_t i = 0; i < 4; ++i) cases.push_back({operation.name, shapes[i], operation.screen, operation.logged[i]});
    return cases;
}

class WrongShapedReplyTest : public JourneyTest, public ::testing::WithParamInterface<ProbeCase> {
protected:
    // The stored account of the first run.
    std::string storedAccount(const Home& home) const { return storeQuery(home, "select User_Name, Phone from UserInfoTab"); }
    // Whether bob's text of the first run is still stored.
    static bool keepsBobsText(const Home& home) {
        const auto texts = storedTextsWith(home, kBob.phone);
        return std::find(texts.begin(), texts.end(), "before the probe") != texts.end();
    }
};

TEST_P(WrongShapedReplyTest, IsLoggedAndLosesNothingStored) {
    const ProbeCase& probe = GetParam();
    const auto home = homeFor();
    {
        AppRun first(LUMORO_APP_PATH, {}, *home, x.display());
        std::array<int, 4> window{};
        ASSERT_NO_FATAL_FAILURE(signInWithDirectory(first, kAlice, window));
        ASSERT_TRUE(org.chat().push(kAlice.phone, pushedText(kBob.phone, kAlice.phone, "before the probe", "bob-1")));
        ASSERT_TRUE(waitFor([&] { return storedTextsWith(*home, kBob.phone).size() == 1; }, 20)) << first.log();
        ASSERT_EQ(quitWithCtrlQ(first), 0) << first.log();
    }
    const std::string account = storedAccount(*home);
    ASSERT_FALSE(account.empty());

    // What the probed replies carry: a text kept for alice while she was away,
    // a meeting key of hers, bob's conference whose invitation waits for her.
    const std::string operation = probe.operation;
    if (operation == "offline-messages")
        ASSERT_TRUE(org.chat().postToUser(kBob.phone, kAlice.phone, pushedText(kBob.phone, kAlice.phone, "while away", "bob-2")));
    if (operation == "meeting-keys") org.organisation->addMeetingKey(kAlice.phone, "Walk");
    if (operation == "conference") {
        const std::string group = "0000000000000000000000000000c0f1";
        org.organisation->addConference({{"lumoro_id", kBob.phone}, {"group_uuid", group}, {"conf_name", "Probe"},
                                         {"password", "pw"}, {"has_video", "0"}});
        lumoro::lumMessage invite = lumoro::lumMessage::initConferenceInviteMessage(
            {{"group_uuid", group}, {"password", "pw"}, {"remotecontact", kBob.phone}});
        invite.mFromUserId = kBob.phone;
        ASSERT_TRUE(org.chat().postToUser(kBob.phone, kAlice.phone, invite.encodeToString().value()));
        ASSERT_EQ(org.chat().keptMessages(kAlice.phone), 1u);
    }
    org.organisation->probeReplies(testsupport::OrganisationService::ReplyProbe{probe.operation, probe.shape});
    AppRun probed(LUMORO_APP_PATH, {}, *home, x.display());
    if (probe.screen != Screen::SignIn) {
        ASSERT_TRUE(probed.waitForLog(kDirectoryLoaded, 60)) << probed.log();
        if (probe.screen == Screen::CallQueues) ASSERT_TRUE(openCallQueues(probed)) << probed.log();
        if (probe.screen == Screen::MeetingPanel) ASSERT_TRUE(openMeetingPanel()) << probed.log();
    }
    EXPECT_TRUE(probed.waitForLog(probe.logged, 40)) << probed.log();
    ASSERT_TRUE(shoot("journey-wrong-shape-" + std::string(probe.operation) + "-" + nameOf(probe.shape) + ".png"));
    EXPECT_FALSE(probed.wait(0).has_value()) << "the program ended by itself\n" << probed.log();
    EXPECT_EQ(probed.stop(), 0) << probed.log();
    EXPECT_EQ(storedAccount(*home), account);
    EXPECT_TRUE(keepsBobsText(*home)) << storeQuery(*home, "select Message_Content from MessagesTab");
}

INSTANTIATE_TEST_SUITE_P(Operations, WrongShapedReplyTest, ::testing::ValuesIn(probeCases()),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) {
                             std::string name;
                             for (const char* c = info.param.operation; *c; ++c)
                                 if (*c != '-') name += *c;
                             return name + "_" + nameOf(info.param.shape);
                         });

}  // namespace
}  // namespace apptest
