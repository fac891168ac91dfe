#include "ControlTestSupport.h"
#include "service/control/LumoroConnection.h"

using namespace controltest;
using lumoro::ResponseAgentStatus;
using testsupport::Reply;

class CallsTest : public ControlTest {};

// Follows one call through to its event. The first getMessage hands out the queued number with
// header 102; the second finds the queue empty and answers header 300 with no value.
TEST_F(CallsTest, OutboundPlacesTheCallAndQueuesItsEvent) {
    startServer();
    EXPECT_EQ(get("/outbound?dst=1001").body, utf16(R"({"header":300,"value":"Success","code":0})"));
    EXPECT_EQ(ResponseAgentStatus::shareInstance().getCurrentStatus(), "Out_Calling");
    ASSERT_EQ(telephony.calls.size(), 1u);
    EXPECT_EQ(telephony.calls[0].number, "1001");
    EXPECT_FALSE(telephony.calls[0].video);
    EXPECT_EQ(telephony.queueLengthAtCall, 1u) << "the event is queued before the call is placed";
    ASSERT_EQ(screens.windows.size(), 1u);
    EXPECT_EQ(screens.windows[0].number, "1001");
    EXPECT_EQ(screens.windows[0].callId, 7);
    EXPECT_TRUE(screens.windows[0].centred);

    EXPECT_EQ(get("/getMessage?").body, utf16(R"({"header":102,"value":"1001","code":0})"));
    EXPECT_EQ(get("/getMessage?").body, utf16(R"({"header":300,"value":"","code":0})"));
}

TEST_F(CallsTest, CallThatDidNotStartAnswersFailureAndOpensNothing) {
    telephony.nextCallId = lumoro::ControlTelephony::kCallFailed;
    startServer();
    EXPECT_EQ(get("/outbound?dst=1002").body, utf16(R"({"header":301,"value":"Fail","code":0})"));
    EXPECT_TRUE(screens.windows.empty());
}

// A bare interface (the control benchmark's serve mode) has neither a
// telephony service nor screens: a call fails as one that did not start.
TEST_F(CallsTest, WithoutATelephonyServiceACallAnswersFailure) {
    // Replaces the whole context, timings included, so the short wait has to be set after this
    // line.
    context = lumoro::ControlContext{};
    context.timings.callWait = std::chrono::milliseconds(300);
    startServer();
    plat::log::Capture log;
    EXPECT_EQ(get("/outbound?dst=1001").body, utf16(R"({"header":301,"value":"Fail","code":0})"));
    EXPECT_TRUE(log.contains("no telephony service to place the call to 1001")) << log.joined();
    EXPECT_EQ(get("/agentStatus?").status, 200) << "the interface still answers";
}

// A stored call id makes the user count as signed in. The meeting's resolution picks the video
// size: 720p gives 1280 by 720, while an unknown name such as 4K, or none at all, falls back to
// 640 by 480.
TEST_F(CallsTest, SignedInJoinUsesTheResolutionAndRemembersTheMeeting) {
    store.setMCallId(std::string("1001"));
    api.setMNewWebRoot(service.url("/new/"));
    struct Case {
        const char* resolution;
        std::pair<int, int> size;
    };
    for (const Case& c : {Case{"QVGA", {320, 240}}, Case{"VGA", {640, 480}}, Case{"720p", {1280, 720}},
                          Case{"4K", {640, 480}}, Case{nullptr, {640, 480}}}) {
        // A null pointer cannot be turned into a string, so the case without a resolution needs a
        // name of its own.
        SCOPED_TRACE(c.resolution ? c.resolution : "none");
        plat::Value results = {{"join_host", "8888"}, {"origin_host", "9999"}};
        // Leaves the key out altogether in the last case, which tests a missing resolution and not
        // an empty one.
        if (c.resolution) results["resolution"] = c.resolution;
        service.reply("POST", "/new/rest/app/token/meeting/getJoinMeetingInfo",
                      Reply::json({{"status", "ok"}, {"results", results}}));
        // The wait below ends as soon as any window is recorded, so one left from the previous
        // case would end it before this join had done anything.
        screens.windows.clear();
        telephony.videoSizes.clear();
        auto connection = std::make_shared<lumoro::LumoroConnection>(context, nullptr);
        connection->actionJoinMeetingKey("123456789");
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !screens.windows.empty(); }, 5));
        ASSERT_EQ(telephony.videoSizes.size(), 1u);
        EXPECT_EQ(telephony.videoSizes[0], c.size);
        // The window gets "join_host", not "origin_host"; the two differ in the reply so that a
        // mix-up shows.
        EXPECT_EQ(screens.windows[0].meetingHostId, "8888");
    }
    EXPECT_EQ(defaults.string("meetingkey"), "123456789");
    EXPECT_EQ(defaults.string("origin_host"), "9999");
    EXPECT_EQ(defaults.string("join_host"), "8888");
    // Every join remembers its meeting at the service; all five have to be in
    // before the count below starts from nothing.
    ASSERT_TRUE(service.waitForRequest("POST", "/new/rest/app/token/meeting/updateJoinMeetingInfo", 15, 5));

    // While a meeting of this user is open, the join only alerts.
    service.clearRequests();
    // Marks a meeting as open, which has to stop the join before it asks the service anything.
    defaults.set("StartMeetingKey", "1");
    auto connection = std::make_shared<lumoro::LumoroConnection>(context, nullptr);
    connection->actionJoinMeetingKey("123456789");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !screens.alerts.empty(); }));
    // The alert alone does not prove that no request follows, so the queue runs a little longer
    // before the count is checked.
    testsupport::pumpFor(0.2);
    EXPECT_EQ(service.requestCount(), 0u);
    ASSERT_EQ(screens.alerts.size(), 1u);
    EXPECT_EQ(screens.alerts[0].second, "会议已开启");
}

TEST_F(CallsTest, RefusedTemporaryAccountNeitherSignsInNorCalls) {
    service.reply("POST", "/pbx/rest/app/basic/user/getTemporaryUser", Reply::json({{"status", "fail"}, {"code", "2"}}));
    plat::log::Capture log;
    auto connection = std::make_shared<lumoro::LumoroConnection>(context, nullptr);
    connection->doJoinMeetingKey("123456789");
    // The log line shows that the refusal has been handled. The pumping after it leaves time for a
    // sign-in or a call that should not happen.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return log.contains("meeting no available."); }, 5));
    testsupport::pumpFor(0.4);
    // The one request is the one for the temporary account; a sign-in would have added another.
    EXPECT_EQ(service.requestCount(), 1u);
    EXPECT_TRUE(telephony.calls.empty());
    EXPECT_FALSE(store.IsTemporaryLogin()) << "the next sign-in is the user's own, not a guest's";
}

// "/transfer" answers with what came of the transfer: a call screen takes
// the request (or none is there), then the far side's final answer; the
// agent status is left to the call. The stand-in screen answers as the
// call screens do, on the main thread.
TEST_F(CallsTest, TransferAnswersWhatCameOfIt) {
    // Bounds the case that is still ringing, where no final answer ever comes and the reply has to
    // wait for this time to pass.
    context.timings.transferWait = std::chrono::milliseconds(600);
    startServer();
    struct Case {
        const char* name;
        std::vector<plat::Value> answers;  // each {"taken", "final", "code", "reason"}
        const char* reply;
    };
    // The first and last cases both lack a final answer. What separates "No call" from "Transfer
    // under way" is whether a screen reported the request as taken. A final code of 200 gives
    // "Success", while 404 with "Not Found" is put into the failure text.
    const Case cases[] = {
        {"no call", {}, R"({"header":301,"value":"No call","code":0})"},
        {"no call screen takes it", {{{"taken", false}, {"final", true}, {"code", 0}, {"reason", "No call"}}},
         R"({"header":301,"value":"No call","code":0})"},
        {"the target answered",
         {{{"taken", true}, {"final", false}, {"code", 0}, {"reason", ""}},
          {{"taken", true}, {"final", true}, {"code", 200}, {"reason", "OK"}}},
         R"({"header":300,"value":"Success","code":0})"},
        {"nobody has the number",
         {{{"taken", true}, {"final", false}, {"code", 0}, {"reason", ""}},
          {{"taken", true}, {"final", true}, {"code", 404}, {"reason", "Not Found"}}},
         R"({"header":301,"value":"Transfer failed: 404 Not Found","code":0})"},
        {"still ringing", {{{"taken", true}, {"final", false}, {"code", 0}, {"reason", ""}}},
         R"({"header":300,"value":"Transfer under way","code":0})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets a known status, so that the check at the end of the loop can tell whether the
        // transfer changed it.
        ResponseAgentStatus::shareInstance().updateCurrentStatus("Out_Talk");
        // Serves just as the observer's identity: it is registered here and removed by the same
        // address below.
        auto screen = std::make_shared<int>(0);
        std::vector<std::string> asked;
        lumoro::Notification::addObserver(screen, "httpServerTransferCall", [&](const lumoro::NotificationEvent& event) {
            const plat::Value* number = event.userInfo->get<plat::Value>("transferNum");
            const plat::Value* id = event.userInfo->get<plat::Value>("transferId");
            // Inside this lambda a failed assertion leaves the lambda alone; the test itself goes
            // on and then fails on the reply as well.
            ASSERT_TRUE(number && id);
            asked.push_back(number->get<std::string>());
            // Copied on purpose, because the id is added to each answer and the cases are
            // constant.
            for (plat::Value answer : c.answers) {
                // The id comes from the request and goes back with each answer, which ties the
                // result to the transfer that is waiting for it.
                answer["transferId"] = *id;
                lumoro::Notification::performData("httpServerTransferResult", lumoro::UserInfo::fromValue(answer));
            }
        });
        EXPECT_EQ(get("/transfer?transferNum=7881000003").body, utf16(c.reply));
        // The observer refers to locals of this pass through the loop, so it has to be gone before
        // they are. Left in place, it would also answer the next case with the wrong results.
        lumoro::Notification::removeObserver(screen.get());
        // Comparing the whole list shows that the screen was asked exactly once and with the
        // number from the query.
        EXPECT_EQ(asked, std::vector<std::string>{"7881000003"});
        EXPECT_EQ(ResponseAgentStatus::shareInstance().getCurrentStatus(), "Out_Talk");
    }
}
