// The built screen: its window, the top bar's controls and captions, the
// microphone-device button, the keypad's keys, the stored microphone level,
// and the panels opening and closing at their frames.

#include "CallScreenFixture.h"
#include "calls/KeypadNumberField.h"
#include "foundation/NotificationNames.h"
#include "platform/ui/Slider.h"
#include "sipengine/engine/SoundDevices.h"
#include "uikit/controls/OVButton.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/text/OVTextField.h"
#include "uitest/UiTestEnvironment.h"

using namespace calltest;
using lumoro::CallViewController;
using plat::Rect;

namespace {

// Adds one duty to the shared fixture: these tests replace the engine's sound device catalog,
// which would otherwise stay in force for the tests that follow.
class CallScreenLayoutTest : public CallScreenTest {
protected:
    void TearDown() override {
        // The base runs first, so the screens are closed before the device list changes under
        // them.
        CallScreenTest::TearDown();
        lumoro::engine_set_sound_device_catalog({});
    }
};

}  // namespace

TEST_F(CallScreenLayoutTest, TheBuiltScreenHasItsWindowControlsCaptionsAndKeypad) {
    // Four is the smallest number of devices at which the microphone-device button appears, as the
    // test after this one shows from the other side.
    installSoundDevices(4);
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    uitest::pumpFor(0.05);
    EXPECT_EQ(screen->windowFrame().size, (plat::Size{600, 140}));
    EXPECT_EQ(screen->containerView()->frame(), Rect(0, 0, 600, 140));
    EXPECT_EQ(screen->containerView()->autoresizingMask(), 13u);
    EXPECT_EQ(screen->topBarView()->autoresizingMask(), 45u);
    EXPECT_DOUBLE_EQ(screen->containerView()->alphaValue(), 0.9);
    EXPECT_EQ(screen->exitButton()->frame(), Rect(500, 30, 90, 40));
    EXPECT_EQ(screen->holdButton()->frame(), Rect(260, 40, 40, 40));
    EXPECT_EQ(screen->micButton()->frame(), Rect(140, 40, 40, 40));
    EXPECT_EQ(screen->muteSelf()->frame(), Rect(200, 40, 40, 40));
    EXPECT_EQ(screen->headImageView()->frame(), Rect(20, 40, 60, 60));
    EXPECT_TRUE(screen->layoutButton()->isHidden());
    EXPECT_EQ(screen->layoutButton()->tag(), 1000);
    EXPECT_EQ(screen->layoutButton()->frame(), Rect(320, 40, 40, 40));
    ASSERT_TRUE(screen->micSettingButton()) << "four devices: the device button is there";
    EXPECT_EQ(screen->micSettingButton()->frame(), Rect(142, 82, 35, 35));
    EXPECT_EQ(engine->count("devices 0 0"), 1u) << "device 0 records and plays: chosen for both at view loading";

    // Each caption sits 5 points left of and 30 points below its button.
    const std::vector<std::pair<lumoro::OVImageButton*, lumoro::OVTextField*>> captioned = {
        {screen->micButton().get(), screen->micphoneTextField().get()},
        {screen->muteSelf().get(), screen->muteSelfField().get()},
        {screen->holdButton().get(), screen->holdonTextField().get()},
        {screen->layoutButton().get(), screen->layerTextField().get()}};
    // For the microphone button at (140, 40) the caption has to start at (135, 10). Comparing with
    // the button's own frame keeps the rule valid if the bar is rearranged.
    for (const auto& [button, caption] : captioned) {
        EXPECT_EQ(caption->frame().origin.x, button->frame().origin.x - 5);
        EXPECT_EQ(caption->frame().origin.y, button->frame().origin.y - 30);
    }
    EXPECT_EQ(screen->holdonTextField()->stringValue(), "Hold On");
    EXPECT_EQ(screen->muteSelfField()->stringValue(), "Mute Self");
    EXPECT_EQ(screen->statusTextField()->frame().origin, (plat::Point{20, 10}));

    // The keypad grid: tags 10..18 are 1..9, 19 "*", 20 "0", 21 "#".
    EXPECT_EQ(screen->keypadSubview()->frame(), Rect(190, -5, 220, 360));
    // Keys are 46 wide with columns 66 apart (20, 86, 152) and rows 52 apart (70, 122, 174, 226).
    // The origin is at the bottom left, so the row with 1, 2 and 3 has the largest y.
    const std::map<long, Rect> grid = {{19, Rect(20, 70, 46, 46)},   {20, Rect(86, 70, 46, 46)},
                                       {21, Rect(152, 70, 46, 46)},  {16, Rect(20, 122, 46, 46)},
                                       {17, Rect(86, 122, 46, 46)},  {18, Rect(152, 122, 46, 46)},
                                       {13, Rect(20, 174, 46, 46)},  {14, Rect(86, 174, 46, 46)},
                                       {15, Rect(152, 174, 46, 46)}, {10, Rect(20, 226, 46, 46)},
                                       {11, Rect(86, 226, 46, 46)},  {12, Rect(152, 226, 46, 46)}};
    ASSERT_EQ(screen->keypadKeys().size(), 12u);
    // at() throws for a tag outside the table, so a key with an unexpected tag fails the test
    // instead of being skipped.
    for (const auto& key : screen->keypadKeys()) EXPECT_EQ(key->frame(), grid.at(key->tag())) << key->tag();
    EXPECT_EQ(screen->phoneNumber()->frame(), Rect(20, 294, 180, 35));
    EXPECT_EQ(screen->videoButton()->frame(), Rect(70, 10, 80, 47));
    EXPECT_EQ(screen->micSlider()->frame(), Rect(170, 15, 210, 20));
    // Both panels are already built when the screen opens, but stay hidden until their load method
    // is called.
    EXPECT_TRUE(screen->micView()->isHidden());
    EXPECT_TRUE(screen->keypadView()->isHidden());

    ASSERT_TRUE(screen->callWindow()->snapshot()->writePNG(screenshotFolder() / "1-call-screen.png"));
    // Passing the layout button as sender opens the keypad in its calling form, with the video
    // button; a null sender hides that button.
    screen->loadKeypadView(screen->layoutButton().get());
    uitest::pumpFor(0.05);
    ASSERT_TRUE(screen->callWindow()->snapshot()->writePNG(screenshotFolder() / "1-call-screen-keypad.png"));
}

TEST_F(CallScreenLayoutTest, TheDeviceButtonNeedsMoreThanThreeAudioDevices) {
    // Exactly three, the largest number that still gives no button.
    installSoundDevices(3);
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    EXPECT_FALSE(screen->micSettingButton());
    // Device 1 has no inputs here, so it must not be chosen for recording.
    EXPECT_EQ(engine->count("devices 1 0"), 0u);
}

TEST_F(CallScreenLayoutTest, TheDefaultDevicesAreTheFirstThatRecordAndTheFirstThatPlays) {
    struct Case {
        std::vector<std::pair<int, int>> channels;  // inputs, outputs
        std::string chosen;                         // capture, playback
    };
    // Capture and playback are searched separately. In the first row device 2 is the first with an
    // input and device 0 the first with an output, giving "devices 2 0"; in the second, device 0
    // cannot play, so playback moves on to device 1.
    const Case cases[] = {
        {{{0, 2}, {0, 2}, {1, 0}, {1, 2}}, "devices 2 0"},  // outputs listed first
        {{{1, 0}, {0, 2}, {1, 2}, {0, 2}}, "devices 0 1"},
        {{{2, 2}, {2, 2}, {2, 2}, {2, 2}}, "devices 0 0"},  // every device does both
    };
    for (const Case& c : cases) {
        installSoundDevices(c.channels);
        // All screens of a test share one engine, so the previous round's choice has to be wiped
        // before counting.
        engine->notes.clear();
        auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
        EXPECT_EQ(engine->count(c.chosen), 1u) << c.chosen;
        // Together with the exact count above, this proves that opening a screen makes one choice
        // and does not correct it afterwards.
        EXPECT_EQ(engine->countStartingWith("devices "), 1u) << c.chosen;
    }
}

TEST_F(CallScreenLayoutTest, TheDeviceMenuListsTheDevicesAndChoosesOne) {
    // Of the five, devices 0, 2 and 4 can record and play, while 1 and 3 can just play.
    installSoundDevices(5);
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    plat::MenuPtr menu = screen->attachMicMenu();
    ASSERT_EQ(menu->itemCount(), 5);
    EXPECT_EQ(menu->itemAtIndex(2)->title(), "Device 2");
    menu->itemAtIndex(2)->perform(menu->itemAtIndex(2));  // inputs and outputs
    EXPECT_EQ(screen->inputDev(), 2);
    EXPECT_EQ(screen->outputDev(), 2);
    // Device 3 has no inputs, so choosing it moves playback alone and capture stays on device 2,
    // which the engine sees as "devices 2 3".
    menu->itemAtIndex(3)->perform(menu->itemAtIndex(3));  // outputs only
    EXPECT_EQ(screen->inputDev(), 2);
    EXPECT_EQ(screen->outputDev(), 3);
    EXPECT_EQ(engine->notes.back(), "devices 2 3");

    // Another conferencing program's virtual device is left out; the others keep their indexes.
    installSoundDevices({{1, 2}, {1, 2}, {1, 2}}, {"Desk", "ZoomAudioDevice", "Headset"});
    // The menu is built anew from the catalog just installed, although the screen was opened with
    // the old one.
    menu = screen->attachMicMenu();
    ASSERT_EQ(menu->itemCount(), 2);
    EXPECT_EQ(menu->itemAtIndex(0)->title(), "Desk");
    EXPECT_EQ(menu->itemAtIndex(1)->title(), "Headset");
    // Row 1 of the menu is device 2, because the middle device was left out. Using the row number
    // as device index would give "devices 1 1".
    menu->itemAtIndex(1)->perform(menu->itemAtIndex(1));
    EXPECT_EQ(engine->notes.back(), "devices 2 2");
}

TEST_F(CallScreenLayoutTest, TheStoredMicrophoneLevelSetsTheSlider) {
    struct Case {
        plat::Value stored;
        int slider;
    };
    // A missing level and a stored zero both fall back to 15, half of the slider's 30. The text
    // "22.700000" gives 22, cut off and not rounded, and a plain number is accepted as well as
    // text.
    const std::vector<Case> cases = {{nullptr, 15}, {"0.000000", 15}, {"22.700000", 22}, {7.0, 7}};
    for (const Case& c : cases) {
        // Null stands for a level that was never stored, so the key is removed instead of being
        // set to null.
        if (c.stored.is_null()) defaults->remove("miclevel");
        else defaults->set("miclevel", c.stored);
        // A new screen for each case, since the stored level is expected to be on the slider as
        // soon as the screen is open.
        auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
        EXPECT_EQ(screen->micSlider()->intValue(), c.slider) << plat::writeJson(c.stored);
        EXPECT_EQ(screen->micSlider()->maxValue(), 30);
    }
}

TEST_F(CallScreenLayoutTest, PanelsOpenAndCloseAtTheirFrames) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, true, {100, 500});
    EXPECT_EQ(screen->windowFrame(), Rect(100, 500, 600, 140));

    screen->loadMicView();
    // Panels grow the window downwards: 60 more in height takes y from 500 to 440, and the top
    // edge stays at 640.
    EXPECT_EQ(screen->windowFrame(), Rect(100, 440, 600, 200));
    EXPECT_FALSE(screen->micView()->isHidden());
    EXPECT_EQ(screen->containerView()->frame().origin.y, 60) << "the bar keeps its distance from the top";
    screen->loadMicView();
    EXPECT_EQ(screen->windowFrame(), Rect(100, 500, 600, 140));
    EXPECT_TRUE(screen->micView()->isHidden());

    screen->loadKeypadView(nullptr);
    // The keypad adds 350: the height goes from 140 to 490 and y from 500 to 150, again with the
    // top at 640.
    EXPECT_EQ(screen->windowFrame(), Rect(100, 150, 600, 490));
    EXPECT_EQ(screen->phoneNumber()->placeholderTitle(), " ");
    EXPECT_TRUE(screen->videoButton()->isHidden());
    screen->loadMicView();  // closes the keypad first
    EXPECT_FALSE(screen->showKeypadView());
    // The extra height is 60, not 350 plus 60, so the keypad's share was given back before the
    // microphone panel took its own.
    EXPECT_EQ(screen->windowFrame(), Rect(100, 440, 600, 200));
    screen->loadMicView();
    // The same panel with another sender: the placeholder and the video button change, as the next
    // two checks show.
    screen->loadKeypadView(screen->layoutButton().get());
    EXPECT_EQ(screen->phoneNumber()->placeholderTitle(), "Call anyone");
    EXPECT_FALSE(screen->videoButton()->isHidden());
    screen->loadKeypadView(nullptr);
    EXPECT_EQ(screen->windowFrame(), Rect(100, 500, 600, 140));

    // The share picker exists from the first state change of a video call.
    postStateChange(lumoro::CALL_STATE_CHANGE, 3, "bob");
    ASSERT_TRUE(screen->shareDesktopButton());
    EXPECT_EQ(screen->shareDesktopButton()->frame(), Rect(380, 40, 40, 40));
    EXPECT_FALSE(screen->layoutButton()->isHidden());
    // Moves the top edge to 740, so the picker's frame must follow from the window's present
    // place: 740 less 450 gives y 290.
    screen->setWindowFrame(Rect(100, 600, 600, 140));
    screen->loadShareDesktopView();
    EXPECT_EQ(screen->windowFrame(), Rect(100, 290, 600, 450));
    // The height is also written to the store, and closing the picker has to put 140 back there.
    EXPECT_EQ(store->windowSize().height, 450);
    EXPECT_FALSE(screen->shareView()->isHidden());
    screen->loadShareDesktopView();
    EXPECT_EQ(screen->windowFrame(), Rect(100, 600, 600, 140));
    EXPECT_EQ(store->windowSize().height, 140);

    // The microphone panel leaves an open picker open, in a window of 600 by 200.
    screen->loadShareDesktopView();
    // Opened over the picker, the microphone panel does not add to the 450: the window shrinks to
    // 200 while the sharing flag stays set.
    screen->loadMicView();
    EXPECT_TRUE(screen->mIsShareDesktop());
    EXPECT_EQ(screen->windowFrame().size, (plat::Size{600, 200}));
    ASSERT_TRUE(screen->callWindow()->snapshot()->writePNG(screenshotFolder() / "2-mic-panel.png"));
}

TEST_F(CallScreenLayoutTest, KeypadKeysTypeTheirTextAndPlayTheirTone) {
    auto screen = openScreen(CallViewController::kOutgoing, "bob", 3, false);
    EXPECT_EQ(screen->mToneDictionary().size(), 12u) << "every key has its tone file";
    EXPECT_EQ(engine->count("tones 12"), 1u);
    screen->loadKeypadView(nullptr);
    // Returns an empty pointer for an unknown tag. The type is spelled out in the last return
    // because both returns must agree for the lambda's type to be deduced.
    auto keyWithTag = [&](long tag) {
        for (const auto& key : screen->keypadKeys())
            if (key->tag() == tag) return key;
        return std::shared_ptr<lumoro::OVImageButton>();
    };
    keyWithTag(21)->press();
    keyWithTag(20)->press();
    keyWithTag(10)->press();
    // Tags 21, 20 and 10 stand for "#", "0" and "1", and the field collects them in the order
    // pressed.
    EXPECT_EQ(screen->phoneNumber()->stringValue(), "#01");
    EXPECT_EQ(engine->count("tone dtmf_#.wav"), 1u);
    lumoro::OVImageButton stray;
    stray.setTag(22);
    // The handler is called directly with a button that belongs to no keypad, to show that it goes
    // by the tag and ignores one past 21.
    screen->doHitKeyBoard(stray);
    EXPECT_EQ(screen->phoneNumber()->stringValue(), "#01") << "tag 22 is no key";
    // The keypad is open at this point, so the first call closes it and the second opens it again.
    screen->loadKeypadView(nullptr);
    screen->loadKeypadView(nullptr);
    EXPECT_EQ(screen->phoneNumber()->stringValue(), "") << "opening clears the field";
}
