// In-call features of the call screen, offscreen: the participant list and
// its rows, member calls from the keypad, the camera list and camera share,
// the speaker-screen menu, remote commands and who may send them, and the
// video snapshot with its face boxes.

#include <fstream>

#include "CallScreenFixture.h"
#include "calls/CallScreenNames.h"
#include "calls/KeypadNumberField.h"
#include "foundation/NotificationNames.h"
#include "foundation/NotificationCenter.h"
#include "platform/ui/Image.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TableView.h"
#include "telephony/CallRecord.h"
#include "telephony/RemoteControlSenders.h"
#include "telephony/TelephonyNames.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/screens/BlockAlert.h"
#include "uitest/UiTestEnvironment.h"

using namespace calltest;
using lumoro::CallViewController;
using plat::Rect;

namespace {

class CallInCallFeaturesTest : public CallScreenTest {
protected:
    // A video screen on call 5 to "bob" with a second member, call 6 to "carol".
    std::shared_ptr<CallViewController> twoMemberScreen() {
        auto screen = openScreen(CallViewController::kOutgoing, "bob", 5, true, {100, 600});
        postStateChange(lumoro::CALL_STATE_CHANGE, 5, "bob");
        lumoro::NotificationCenter::defaultCenter().post(lumoro::ADDMUTILVIDEOCALL, {},
                                                         lumoro::CallLegEntry::forCall(6, "carol").toUserInfo());
        uitest::pumpUntil([&] { return screen->callIdArray().size() == 2; }, 5);
        return screen;
    }
    static void postRemote(const plat::Value& command) {
        lumoro::NotificationCenter::defaultCenter().post(lumoro::REMOTECONTROLHANDLE, {},
                                                         lumoro::UserInfo::fromValue(command));
    }
    static plat::Value command(const std::string& word, const std::string& sender,
                               plat::Value info = plat::Value::object()) {
        return {{"handle_type", word}, {"handle_info", info}, {lumoro::kRemoteControlSenderKey, sender}};
    }
};

// The buttons of a participant row as the table builds it, in the order mute, share.
std::vector<std::shared_ptr<lumoro::OVImageButton>> rowButtons(plat::TableView& table, size_t row) {
    std::vector<std::shared_ptr<lumoro::OVImageButton>> buttons;
    plat::ViewPtr view = table.dataSource()->viewForRow(table, row);
    for (const auto& sub : view->subviews())
        if (auto button = std::dynamic_pointer_cast<lumoro::OVImageButton>(sub)) buttons.push_back(button);
    return buttons;
}

}  // namespace

TEST_F(CallInCallFeaturesTest, TheParticipantPanelListsTheMembersAndEachRowMutesOnItsOwn) {
    auto screen = twoMemberScreen();
    ASSERT_TRUE(screen->userDetailButton());
    screen->userDetailButton()->press();
    EXPECT_TRUE(screen->mIsShowAllUser());
    EXPECT_EQ(screen->windowFrame(), Rect(100, 290, 600, 450));
    ASSERT_EQ(screen->allUserTableView()->numberOfRows(), 2u);
    uitest::pumpFor(0.05);
    ASSERT_TRUE(screen->callWindow()->snapshot()->writePNG(screenshotFolder() / "6-participants.png"));

    auto bobRow = rowButtons(*screen->allUserTableView(), 0);
    ASSERT_EQ(bobRow.size(), 2u);
    EXPECT_EQ(bobRow[0]->frame(), Rect(252, 10, 30, 30));
    EXPECT_EQ(bobRow[1]->frame(), Rect(302, 10, 30, 30));
    screen->micSlider()->setIntValue(17);
    bobRow[0]->press();
    rowButtons(*screen->allUserTableView(), 1)[0]->press();
    EXPECT_EQ(screen->callIdArray()[0].isMute, "1");
    EXPECT_EQ(screen->callIdArray()[1].isMute, "1");
    rowButtons(*screen->allUserTableView(), 0)[0]->press();
    EXPECT_EQ(screen->callIdArray()[0].isMute, "0");
    EXPECT_EQ(screen->callIdArray()[1].isMute, "1") << "each row keeps its own state";
    EXPECT_EQ(screen->userDetailDict()->callphone, "bob");

    // A tag beyond the list does nothing; the button closes the panel again.
    screen->doUserDetailMuteUnmute(7);
    screen->doUserDetailShareDesktop(-1);
    EXPECT_EQ(engine->countStartingWith("start-share"), 0u);
    screen->userDetailButton()->press();
    EXPECT_FALSE(screen->mIsShowAllUser());
    EXPECT_EQ(screen->windowFrame(), Rect(100, 600, 600, 140));
}

TEST_F(CallInCallFeaturesTest, AKeypadCallThatCannotBePlacedAddsNoMemberAndClosesTheKeypad) {
    auto screen = twoMemberScreen();
    screen->loadKeypadView(screen->layoutButton().get());
    ASSERT_TRUE(screen->showKeypadView());
    screen->phoneNumber()->setStringValue("7001");
    // No user agent runs here: the engine refuses the call.
    screen->actionVideoCall();
    EXPECT_EQ(screen->callIdArray().size(), 2u);
    EXPECT_FALSE(screen->showKeypadView());
    EXPECT_EQ(screen->windowFrame(), Rect(100, 600, 600, 140));
}

TEST_F(CallInCallFeaturesTest, TheCameraListShowsOnlyStreamAddressesAndItsShareSwapsAndStops) {
    engine->cameraTexts = std::vector<std::string>{"0|main profile|IPCProfilesToken0|rtsp://127.0.0.1:8554/cam",
                                                   "", "1|main profile|Profile_2|http://no-stream/",
                                                   "2|second|tok|rtsp://user:pw@127.0.0.1:8555/live"};
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 5, true, {100, 600});
    postStateChange(lumoro::CALL_STATE_CHANGE, 5, "bob");
    ASSERT_TRUE(screen->onvifButton());
    screen->onvifButton()->press();
    EXPECT_EQ(CallViewController::onvifArray(),
              (std::vector<std::string>{"rtsp://127.0.0.1:8554/cam", "rtsp://user:pw@127.0.0.1:8555/live"}));
    EXPECT_EQ(screen->windowFrame(), Rect(100, 290, 600, 450));
    EXPECT_TRUE(screen->mIsSwapOnvif()) << "opening the list takes the swapped layout for the next share";
    uitest::pumpFor(0.05);
    ASSERT_TRUE(screen->callWindow()->snapshot()->writePNG(screenshotFolder() / "6-camera-list.png"));

    screen->onvifTableView()->selectRow(0);
    EXPECT_TRUE(screen->mIsOnvif());
    EXPECT_EQ(engine->count("camera 5 rtsp://127.0.0.1:8554/cam"), 1u);
    EXPECT_EQ(engine->notes.back(), "layout 7");
    ASSERT_TRUE(screen->stopOnvifView());
    EXPECT_EQ(screen->windowFrame(), Rect(100, 540, 600, 200));
    uitest::pumpFor(0.05);
    ASSERT_TRUE(screen->callWindow()->snapshot()->writePNG(screenshotFolder() / "6-camera-bar.png"));

    // While a camera is shared the other lists refuse, and the camera button hides and shows the bar.
    screen->loadAllUserDetailView();
    ASSERT_TRUE(screen->lastAlert());
    EXPECT_EQ(screen->lastAlert()->messageText(), "Alert");
    screen->lastAlert()->pressButton(0);
    screen->onvifButton()->press();
    EXPECT_FALSE(screen->stopOnvifView());
    EXPECT_EQ(screen->windowFrame(), Rect(100, 600, 600, 140));
    screen->onvifButton()->press();
    ASSERT_TRUE(screen->stopOnvifView());

    screen->swapOnvifShare();
    screen->swapOnvifShare();
    EXPECT_EQ(engine->countStartingWith("layout "), 3u);
    EXPECT_EQ(engine->notes[engine->notes.size() - 2], "layout 0");
    EXPECT_EQ(engine->notes.back(), "layout 7");
    screen->stopOnvifShare();
    EXPECT_FALSE(screen->mIsOnvif());
    EXPECT_EQ(engine->count("camera-stop 5"), 1u);
    EXPECT_FALSE(screen->stopOnvifView());
    EXPECT_EQ(screen->windowFrame(), Rect(100, 600, 600, 140));
}

TEST_F(CallInCallFeaturesTest, TheSpeakerScreenMenuPinsAMembersStreamOrTheUsersOwn) {
    auto screen = twoMemberScreen();
    plat::MenuPtr menu = screen->speakerScreenMenu();
    ASSERT_EQ(menu->itemCount(), 3);
    EXPECT_EQ(menu->itemAtIndex(0)->title(), "bob");
    EXPECT_EQ(menu->itemAtIndex(1)->title(), "carol");
    EXPECT_EQ(menu->itemAtIndex(2)->title(), "Myself");
    menu->itemAtIndex(1)->perform(menu->itemAtIndex(1));
    menu->itemAtIndex(2)->perform(menu->itemAtIndex(2));
    EXPECT_EQ(engine->count("speaker 6 16"), 1u) << "the member's own stream slot";
    EXPECT_EQ(engine->notes.back(), "speaker 5 0");
}

// The self-mute and the loudspeaker operations, which no control sends:
// each call turns its flag over; the self-mute button shows the muted
// microphone while muted, the other one in its other states, and the
// reverse once unmuted.
TEST_F(CallInCallFeaturesTest, SelfMuteAndTheLoudspeakerTurnTheirFlagsOverAndSwapTheMuteImages) {
    auto screen = twoMemberScreen();
    using State = lumoro::OVImageButton::State;
    const auto& button = *screen->muteSelf();
    screen->muteOrUnmuteSelf();
    EXPECT_TRUE(screen->isMuteSelf());
    const plat::ImagePtr muted = button.backgroundImage(State::Normal), other = button.backgroundImage(State::Hover);
    ASSERT_TRUE(muted && other);
    EXPECT_NE(muted, other);
    for (State state : {State::Pressed, State::Selected, State::SelectedHover})
        EXPECT_EQ(button.backgroundImage(state), other);
    screen->muteOrUnmuteSelf();
    EXPECT_FALSE(screen->isMuteSelf());
    EXPECT_EQ(button.backgroundImage(State::Normal), other);
    EXPECT_EQ(button.backgroundImage(State::Pressed), muted);
    for (bool on : {true, false}) {
        screen->doSpeakerPhone();
        EXPECT_EQ(screen->mIsSpeakerOn(), on);
    }
}

// The record operation, which no control sends: nothing without a recorder;
// with one it starts and stops it in turn, and its button shows the images
// of the step just taken.
TEST_F(CallInCallFeaturesTest, TheRecordOperationStartsAndStopsAGivenRecorderAndShowsItOnItsButton) {
    struct Recorder : lumoro::CallScreenRecording {
        bool isRecording() const override { return recording; }
        bool startRecording() override { return recording = true; }
        bool stopRecording() override { return !(recording = false); }
        bool recording = false;
    };
    using State = lumoro::OVImageButton::State;
    auto screen = twoMemberScreen();
    screen->recordScreenClick();  // no recorder: nothing to do
    auto recorder = std::make_shared<Recorder>();
    auto button = std::make_shared<lumoro::OVImageButton>(Rect(0, 0, 40, 40));
    screen->setRecorder(recorder, button);
    screen->recordScreenClick();
    EXPECT_TRUE(recorder->recording);
    const plat::ImagePtr begun = button->backgroundImage(State::Normal), begunPressed = button->backgroundImage(State::Hover);
    ASSERT_TRUE(begun && begunPressed);
    EXPECT_NE(begun, begunPressed);
    EXPECT_EQ(button->backgroundImage(State::SelectedHover), begunPressed);
    screen->recordScreenClick();
    EXPECT_FALSE(recorder->recording);
    ASSERT_TRUE(button->backgroundImage(State::Normal));
    EXPECT_NE(button->backgroundImage(State::Normal), begun);
    EXPECT_NE(button->backgroundImage(State::Pressed), begunPressed);
}

TEST_F(CallInCallFeaturesTest, RemoteCommandsFromAPermittedSenderSteerTheCall) {
    center->setAgentDeskNumbers({"desk"});
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    screen->micSlider()->setIntValue(18);

    postRemote(command("remote_control_mute", "desk"));
    EXPECT_TRUE(uitest::pumpUntil([&] { return screen->micSlider()->intValue() == 0; }, 5));
    EXPECT_EQ(screen->value(), 18);
    postRemote(command("remote_control_unmute", "desk"));
    EXPECT_TRUE(uitest::pumpUntil([&] { return screen->micSlider()->intValue() == 18; }, 5));

    postRemote(command("remote_control_holdon", "desk"));
    EXPECT_TRUE(uitest::pumpUntil([&] { return screen->mIsHold(); }, 5));
    postRemote(command("remote_control_holdon", "desk"));
    EXPECT_TRUE(uitest::pumpUntil([&] { return !screen->mIsHold(); }, 5)) << "both hold words toggle";
    postRemote(command("remote_control_unholdon", "desk"));
    EXPECT_TRUE(uitest::pumpUntil([&] { return screen->mIsHold(); }, 5));

    // Words that ask nothing, unknown words, missing arguments and other senders change nothing.
    const plat::Value nothing[] = {
        command("remote_control_up_volume", "desk"),
        command("remote_control_dtmf", "desk", {{"dtmf_number", "5"}}),
        command("remote_control_reboot", "desk"),
        command("remote_control_transfer", "desk"),
        command("remote_control_down_volume", "desk", {{"dtmf_number", 12}}),
        command("remote_control_down_volume", "desk", {{"dtmf_number", "1; rm"}}),
        command("remote_control_mute", "mallory"),
        command("remote_control_holdon", ""),
        plat::Value{{"handle_type", "remote_control_hangup_call"}},
        plat::Value{{"handle_type", 17}, {lumoro::kRemoteControlSenderKey, "desk"}},
    };
    for (const plat::Value& c : nothing) postRemote(c);
    lumoro::NotificationCenter::defaultCenter().post(lumoro::REMOTECONTROLHANDLE, {}, nullptr);
    uitest::pumpFor(0.1);
    EXPECT_EQ(screen->micSlider()->intValue(), 18);
    EXPECT_TRUE(screen->mIsHold());
    EXPECT_TRUE(screen->callWindow()->isVisible());

    // The user's own number may steer its calls too.
    postRemote(command("remote_control_hangup_call", "alice"));
    EXPECT_TRUE(uitest::pumpUntil([&] { return !screen->callWindow()->isVisible(); }, 5));
}

TEST_F(CallInCallFeaturesTest, ASnapshotOfTheDisplayIsAJpegOfItsSizeAndFaceBoxesGoOnAtHalfSize) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, true);
    // No composed picture: no file, no search.
    const std::filesystem::path folder = testsupport::sandboxHome() /
                                         std::filesystem::u8path(u8"Dokumente Ünïcødé 文件");
    screen->setSnapshotFolder(folder);
    EXPECT_FALSE(screen->getDisplayBuf());
    EXPECT_FALSE(std::filesystem::exists(folder / "face.jpg"));

    engine->displayWidth = 320;
    engine->displayHeight = 180;
    engine->displayPixels.assign(size_t(320) * 180 * 4, 0);
    for (size_t i = 0; i < engine->displayPixels.size(); i += 4) {
        engine->displayPixels[i] = 0x20;      // blue
        engine->displayPixels[i + 1] = 0x80;  // green
        engine->displayPixels[i + 2] = 0xE0;  // red
        engine->displayPixels[i + 3] = 0xFF;
    }
    lumoro::FaceBox face;
    face.x = 200;
    face.y = 100;
    face.width = 80;
    face.height = 60;
    face.fontcolor = 3;
    std::strcpy(face.name, "Zoë");
    engine->facesToFind = {face};
    ASSERT_TRUE(screen->getDisplayBuf());
    ASSERT_TRUE(uitest::pumpUntil([&] { return !screen->faceMarkingRunning(); }, 10));

    const std::filesystem::path file = folder / "face.jpg";
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF", 3)) << "a JPEG file";
    auto picture = plat::Image::fromData(bytes);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelWidth(), 320);
    EXPECT_EQ(picture->pixelHeight(), 180);
    const plat::Color middle = picture->pixelFromTop(160, 90);
    EXPECT_NEAR(middle.red, 0xE0 / 255.0, 0.05);
    EXPECT_NEAR(middle.green, 0x80 / 255.0, 0.05);
    EXPECT_NEAR(middle.blue, 0x20 / 255.0, 0.05);

    std::lock_guard lock(engine->faceMutex);
    ASSERT_EQ(engine->facePaths.size(), 1u);
    const std::u8string utf8 = file.u8string();
    EXPECT_EQ(engine->facePaths[0], std::string(utf8.begin(), utf8.end())) << "the path goes on as UTF-8";
    ASSERT_EQ(engine->drawnBoxes.size(), 1u);
    ASSERT_EQ(engine->drawnBoxes[0].size(), 1u);
    const lumoro::FaceBox& drawn = engine->drawnBoxes[0][0];
    EXPECT_EQ(Rect(drawn.x, drawn.y, drawn.width, drawn.height), Rect(100, 50, 40, 30));
    EXPECT_EQ(drawn.thickness, 2);
    EXPECT_EQ(drawn.fontcolor, 3);
    EXPECT_STREQ(drawn.name, "Zoë");
}
