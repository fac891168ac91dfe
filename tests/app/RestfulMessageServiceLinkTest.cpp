// The store's group look-up through the REST client: which answers are
// failures worth asking again (a transport error, a 5xx) and which are no
// group at all (an oversized reply is broken off, not read).

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/RestfulMessageServiceLink.h"
#include "platform/core/Log.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/TestService.h"

namespace {

struct Case {
    const char* what;
    testsupport::Reply reply;
    bool askAgain;           // an error is reported
    bool namesTheGroup;      // the reply holds the conference
    const char* logLine;     // the link's own line, or none
};

TEST(RestfulMessageServiceLinkTest, GroupLookUpAnswersAreJudged) {
    const std::string fiftyMegabytes = "{\"conference\":{\"conf_name\":\"" + std::string(50u << 20, 'x') + "\"}}";
    const Case cases[] = {
        {"the group", testsupport::Reply::json({{"conference", {{"group_uuid", "g-1"}}}}), false, true, nullptr},
        {"a busy service", testsupport::Reply::text("Service Unavailable", "text/plain", 503), true, false, nullptr},
        {"a broken transfer", testsupport::Reply::closedConnection(), true, false, nullptr},
        {"no such group", testsupport::Reply::json({{"status", "error"}}, 404), false, false, nullptr},
        {"fifty megabytes", testsupport::Reply::text(fiftyMegabytes, "application/json"), false, false,
         "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TestService service;
        service.reply("GET", "/php/Conference/g-1/0", c.reply);
        lumoro::lumRestfulAPI api;
        api.setMWebRoot(service.url("/php/"));
        lumoro::RestfulMessageServiceLink link(api);
        plat::log::Capture log;
        bool answered = false;
        plat::Value reply;
        std::optional<std::string> error;
        link.webGetConferenceInfo("g-1", "", "555", [&](const plat::Value& r, const std::optional<std::string>& e) {
            answered = true;
            reply = r;
            error = e;
        });
        ASSERT_TRUE(testsupport::pumpUntil([&] { return answered; }, 30));
        EXPECT_EQ(error.has_value(), c.askAgain) << error.value_or("");
        EXPECT_EQ(reply.is_object() && reply.contains("conference"), c.namesTheGroup);
        if (c.logLine) EXPECT_TRUE(log.contains(c.logLine)) << log.joined();
        ASSERT_EQ(service.requestsTo("GET", "/php/Conference/g-1/0").size(), 1u);
        EXPECT_EQ(service.requestsTo("GET", "/php/Conference/g-1/0").front().rawQuery, "lumoro_id=555&password=");
    }
}

}  // namespace
