// The key-frame status callback's events and their effects on the call
// sessions (sessions made by hand; no user agent is needed).

#include <gtest/gtest.h>

#include "EngineRecorder.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/ConferenceMedia.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;
using namespace enginetest;

namespace {

class ConferenceMediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineRecorder::shared().install();
        EngineRecorder::shared().clear();
    }
    void TearDown() override
    {
        set_is_video_pbx_support_mode(0);
        reset_all_sessions();
    }
};

TEST_F(ConferenceMediaTest, KeyFrameStatusRaisesItsEvents)
{
    struct Case {
        int status;
        const char* event;  // null: nothing raised
        const char* second;
    } cases[] = {
        {10000, "onReceivedFirstSceen", "10000"},
        {99999, "onActiveTalkerChanged", "-1"},
        {100007, "onActiveTalkerChanged", "7"},
        {200003, "onActiveTalkerChanged", "3"},
        {20, nullptr, nullptr},
        {0, nullptr, nullptr},
        {45, "onVideoReceiveTimeout", "45"},
    };
    for (const auto& c : cases) {
        EngineRecorder::shared().clear();
        keyframe_waiting_cb(12, c.status);
        const auto events = EngineRecorder::shared().events();
        if (!c.event) {
            EXPECT_TRUE(events.empty()) << c.status;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << c.status;
        EXPECT_EQ(events[0].name, c.event) << c.status;
        EXPECT_EQ(events[0].params[0], "12");
        EXPECT_EQ(events[0].params[1], c.second) << c.status;
    }
}

TEST_F(ConferenceMediaTest, ReceiveTimeoutHangsTheCallUp)
{
    ASSERT_NE(start_session(31), nullptr);
    keyframe_waiting_cb(31, 31);
    EXPECT_TRUE(EngineRecorder::shared().waitFor("onVideoReceiveTimeout", 1, "31", nullptr, 2));
    EXPECT_TRUE(testsupport::pumpUntil([] { return get_session(31) == nullptr; }, 5));
}

TEST_F(ConferenceMediaTest, NewActiveTalkerBecomesTheActiveSessionInVideoPbxMode)
{
    set_is_video_pbx_support_mode(1);
    CallSession* first = start_session(3);
    CallSession* second = start_session(7);
    ASSERT_TRUE(first && second);
    first->active = 0;
    second->active = 1;
    keyframe_waiting_cb(3, 100007);
    EXPECT_EQ(first->active, 1);
    EXPECT_EQ(second->active, 0);
    // Outside that mode the flags stay.
    set_is_video_pbx_support_mode(0);
    keyframe_waiting_cb(7, 100003);
    EXPECT_EQ(first->active, 1);
    EXPECT_EQ(second->active, 0);
}

}  // namespace
