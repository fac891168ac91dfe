// An agent's queue status kept by the organisation: alice sets her queue
// "Returns" Available from the account tab's call-queue list; the list,
// opened again, reads Available, and so does it after her client starts
// again with its stored account. A change to a queue the service no longer
// has is refused with the service's message.

#include <gtest/gtest.h>

#include "JourneyFixture.h"

namespace apptest {
namespace {

using testsupport::waitFor;

// In the queue list's sheet, the second row ("Returns"); in the status
// window, "Available" (the second radio button of the first line) and Done.
constexpr int kReturnsRowX = 100, kReturnsRowY = 32 + 46 + 22;
constexpr int kAvailableX = 315, kAvailableY = 94 - 36;
constexpr int kStatusDoneX = 370, kStatusDoneY = 270;

class QueueStatusJourneyTest : public JourneyTest {
protected:
    // Opens the call-queue list from the account tab; its sheet's geometry.
    std::array<int, 4> openQueueList(AppRun& app) {
        const size_t listed = testsupport::occurrences(app.log(), "call queues: 2 rows");
        EXPECT_TRUE(openCallQueues(app)) << app.log();
        EXPECT_TRUE(waitFor([&] { return testsupport::occurrences(app.log(), "call queues: 2 rows") > listed; }, 15))
            << app.log();
        std::optional<std::array<int, 4>> sheet;
        EXPECT_TRUE(waitFor([&] { return firstShownWindow("^Call Queue$", sheet); }, 10)) << app.log();
        return sheet.value_or(std::array<int, 4>{});
    }
    // Signs alice in and opens her queue list: the sheet's geometry.
    std::array<int, 4> signInAndOpenQueueList(AppRun& alice) {
        std::array<int, 4> window{};
        signInWithDirectory(alice, kAlice, window);
        if (HasFatalFailure()) return {};
        return openQueueList(alice);
    }
    void closeQueueList(const std::array<int, 4>& sheet) {
        xdotool("key Escape");
        if (!waitFor([&] { return windowGeometries("^Call Queue$").empty(); }, 5))
            clickInWindow(sheet, sheet[2] - 60, sheet[3] - 26);
        EXPECT_TRUE(waitFor([&] { return windowGeometries("^Call Queue$").empty(); }, 10));
    }
};

TEST_F(QueueStatusJourneyTest, ReturnsSetAvailableReadsAvailableAfterReopeningAndAfterARestart) {
    const std::string listedAvailable = "call queues: 2 rows (Front desk: Available, Returns: Available)";
    const auto aliceHome = homeFor();
    {
        AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
        const auto sheet = signInAndOpenQueueList(alice);
        ASSERT_NE(sheet[2], 0) << alice.log();
        ASSERT_TRUE(alice.waitForLog("call queues: 2 rows (Front desk: Available, Returns: Logged Out)")) << alice.log();
        clickInWindow(sheet, kReturnsRowX, kReturnsRowY);
        ASSERT_TRUE(alice.waitForLog("queue status window for queue 12", 10)) << alice.log();
        std::optional<std::array<int, 4>> status;
        ASSERT_TRUE(waitFor([&] { return firstShownWindow("^Update Call Queue Status$", status); }, 10)) << alice.log();
        clickInWindow(*status, kAvailableX, kAvailableY);
        clickInWindow(*status, kStatusDoneX, kStatusDoneY);
        ASSERT_TRUE(org.service.waitForRequest("POST", "/php/UpdateCallQueueStatus", 15)) << alice.log();
        // The accepted change closes the list; opened again, it reads Available.
        ASSERT_TRUE(waitFor([&] { return windowGeometries("^Call Queue$").empty(); }, 15)) << alice.log();
        const auto again = openQueueList(alice);
        EXPECT_TRUE(alice.waitForLog(listedAvailable, 10)) << alice.log();
        ASSERT_TRUE(shoot("journey-queue-reopened.png"));
        closeQueueList(again);
        EXPECT_EQ(alice.stop(), 0) << alice.log();
    }
    AppRun restarted(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    ASSERT_TRUE(restarted.waitForLog(kDirectoryLoaded, 60)) << restarted.log();
    openQueueList(restarted);
    EXPECT_TRUE(restarted.waitForLog(listedAvailable, 10)) << restarted.log();
    ASSERT_TRUE(shoot("journey-queue-restarted.png"));
    EXPECT_EQ(restarted.stop(), 0) << restarted.log();
}

// A queue taken away at the service while alice's list still shows it: her
// change is refused with the service's code and message, which her client
// logs, and the list closes without asking again.
TEST_F(QueueStatusJourneyTest, AChangeToAQueueTheServiceNoLongerHasIsRefusedWithItsMessage) {
    const auto aliceHome = homeFor();
    AppRun alice(LUMORO_APP_PATH, {}, *aliceHome, x.display());
    const auto sheet = signInAndOpenQueueList(alice);
    ASSERT_NE(sheet[2], 0) << alice.log();
    plat::Value frontDeskOnly = org.organisation->callQueueProjects();
    frontDeskOnly[0]["call_queue"].erase(1);
    org.organisation->setCallQueueProjects(frontDeskOnly);
    clickInWindow(sheet, kReturnsRowX, kReturnsRowY);
    std::optional<std::array<int, 4>> status;
    ASSERT_TRUE(waitFor([&] { return firstShownWindow("^Update Call Queue Status$", status); }, 10)) << alice.log();
    clickInWindow(*status, kAvailableX, kAvailableY);
    const size_t listed = org.service.requestsTo("GET", "/php/CallQueueList/" + kAlice.phone + "/0").size();
    clickInWindow(*status, kStatusDoneX, kStatusDoneY);
    EXPECT_TRUE(alice.waitForLog("UpdateCallQueueStatus refused: No queue has this id", 15)) << alice.log();
    EXPECT_TRUE(waitFor([&] { return windowGeometries("^Call Queue$").empty(); }, 15)) << alice.log();
    EXPECT_EQ(org.service.requestsTo("GET", "/php/CallQueueList/" + kAlice.phone + "/0").size(), listed);
    EXPECT_EQ(alice.stop(), 0) << alice.log();
}

}  // namespace
}  // namespace apptest
