#pragma once
// Alice signed in through kamailio and the test service (with its chat
// service), bob and carol in her directory, and user 42 (bob's number,
// never seen online) in her chat store: the set-up of the tests that open
// bob's page from his conversation.

#include <gtest/gtest.h>

#include "ChatStoreFiles.h"
#include "ProcessFixture.h"

namespace apptest {

class BobsPageTest : public ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        if (IsSkipped()) return;
        if (!testsupport::Kamailio::available() || !hasTool("sqlite3"))
            GTEST_SKIP() << "kamailio or sqlite3 is not installed";
        ASSERT_TRUE(org.start()) << org.kamailio.error();
        org.organisation->setCompanyDirectory(aliceBobAndCarol());
        useOrganisation(home, *org.organisation);
        ASSERT_NO_FATAL_FAILURE(makeAlicesChatStore(org, home, t70));
        chatStoreQuery(t70, "insert or replace into users (n_id, type, first_name, last_name, phone, access_hash, "
                            "lastseen, lastseen_update) values (42, 0, 'Bob', 'Builder', '7881000002', 0, 0, 0)");
    }
    // His page, from his conversation (Right Arrow there), standing still.
    void openBobsPage(AppRun& app) {
        ASSERT_NO_FATAL_FAILURE(openBobsPageByMsgLink(app, home));
        ASSERT_TRUE(app.waitForLog("the page's picture is at", 20)) << app.log();
    }
    AliceOrganisation org{true};
    Home home;
    fs::path t70;
};

}  // namespace apptest
