// The capture-camera chooser of a video call: the cameras it lists out of
// the video devices, and what a choice does when it places a call and when
// it answers one.

#include <gtest/gtest.h>

#include "CameraTelephony.h"
#include "monitoring/SwicthCameraController.h"

namespace monitoringtest {
namespace {

using lumoro::SwicthCameraController;

// One call of the openCallWindow link, copied so that a test can check what the chooser handed
// over once the choice has returned.
struct Opened {
    lumoro::CallWindowSetup setup;
    bool incoming = false;
};

class SwicthCameraControllerTest : public ::testing::Test {
protected:
    // Can be called repeatedly within a test, because the device list is emptied and refilled with
    // "Camera 0", "Camera 1" and so on. The links point back into the fixture, so windows opened
    // and dismissals from each chooser add up in the same two members.
    std::shared_ptr<SwicthCameraController> makeChooser(int devices)
    {
        telephony.devices.clear();
        for (int i = 0; i < devices; ++i) telephony.devices.push_back("Camera " + std::to_string(i));
        SwicthCameraController::Links links;
        links.telephony = &telephony;
        links.openCallWindow = [this](const lumoro::CallWindowSetup& setup, bool incoming) {
            opened.push_back({setup, incoming});
        };
        links.dismiss = [this] { ++dismissed; };
        auto chooser = lumoro::OVViewController::make<SwicthCameraController>(plat::Rect{0, 0, 400, 300}, links);
        chooser->view();
        return chooser;
    }

    CameraTelephony telephony;
    std::vector<Opened> opened;
    int dismissed = 0;
};

TEST_F(SwicthCameraControllerTest, TheCapturesCamerasAreTheDevicesButTheLastFour)
{
    // The last four devices are left out: 6 devices list 2 cameras and 5 list 1. With 4 or 0 the
    // list is empty, so the subtraction must not run below zero.
    struct Case {
        int devices;
        std::vector<std::string> listed;
    } cases[] = {{6, {"Camera 0", "Camera 1"}}, {5, {"Camera 0"}}, {4, {}}, {0, {}}};
    for (const auto& c : cases) {
        auto chooser = makeChooser(c.devices);
        EXPECT_EQ(chooser->cameraArray(), c.listed) << c.devices << " devices";
        EXPECT_EQ(chooser->tableView()->numberOfRows(), c.listed.size());
    }
    EXPECT_EQ(makeChooser(6)->title(), "Select Camera");
}

TEST_F(SwicthCameraControllerTest, ChoosingTheSecondCameraSelectsItBeforeTheCall)
{
    auto chooser = makeChooser(6);
    chooser->setPhoneNumber("7881000002");
    chooser->tableView()->selectRow(1);
    // Comparing the whole list checks the order as well as the content: the device is selected
    // first, then the call is placed, and nothing else reaches telephony.
    EXPECT_EQ(telephony.events, (std::vector<std::string>{"device 1", "call 7881000002 video header"}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].setup.callId, 7);
    EXPECT_EQ(opened[0].setup.number, "7881000002");
    EXPECT_TRUE(opened[0].setup.hasVideo);
    EXPECT_FALSE(opened[0].incoming);
    EXPECT_EQ(dismissed, 1);
    // A second choice while the window closes places nothing more.
    chooser->chooseCamera(0);
    // The two events are those of the first choice; the repeated choice does not even select a
    // device.
    EXPECT_EQ(telephony.events.size(), 2u);
}

TEST_F(SwicthCameraControllerTest, AnsweringModeAnswersTheCallWithVideo)
{
    auto chooser = makeChooser(6);
    chooser->setPhoneNumber("7881000003");
    // The call id is what turns the choice into an answer: the previous test sets only a number
    // and gets a call placed. The number set here does not show up in the events.
    chooser->setMCallid(12);
    chooser->setMHasIncomingVideo(true);
    chooser->chooseCamera(0);
    EXPECT_EQ(telephony.events, (std::vector<std::string>{"device 0", "answer 12 200 video"}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].setup.callId, 12);
    EXPECT_TRUE(opened[0].incoming);
}

TEST_F(SwicthCameraControllerTest, ACallThatCannotBePlacedStillOpensItsWindow)
{
    auto chooser = makeChooser(5);
    // Set after the chooser is made, so the id is taken when the call is placed. The -1 is passed
    // on to the window unchanged.
    telephony.nextCallId = -1;
    chooser->setPhoneNumber("55");
    chooser->chooseCamera(0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].setup.callId, -1);
}

}  // namespace
}  // namespace monitoringtest
