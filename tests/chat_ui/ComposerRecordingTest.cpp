// The composer's voice recording on a real window, the microphone fed from
// a file and the one-second tick on the test's own clock: the running time
// and one typing notice a tick; a release over the composer bar hands the
// recording over as a 48 kHz mono WAV, a release elsewhere, a short press
// or a change of conversation drops it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chat/ui/messagelist/MessagesBottomView.h"
#include "foundation/LocalizedStringTable.h"
#include "foundation/SVTimer.h"
#include "media/voice/OVAudioRecorder.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowOrdering.h"
#include "uikit/screens/BlockAlert.h"
#include "sipengine/media/FileSoundDevice.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/views/OVView.h"

namespace {

namespace fs = std::filesystem;
using namespace lumoro;
using testsupport::pumpUntil;

void writeTone(const fs::path& path, int seconds) {
    std::vector<int16_t> samples(size_t(48000) * seconds);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(std::sin(double(i) * 0.0576) * 12000);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(uint32_t(36 + samples.size() * 2));
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(48000);
    u32(96000);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(uint32_t(samples.size() * 2));
    out.write(reinterpret_cast<const char*>(samples.data()), long(samples.size() * 2));
}

std::string soxi(const std::string& option, const std::string& file) {
    std::string out = testsupport::runCommand("soxi " + option + " '" + file + "'").output;
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

class ComposerRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeTone(tone, 6);
        OVAudioRecorder& recorder = OVAudioRecorder::sharedInstance();
        recorder.setDeviceFactory([tone = tone] { return std::make_unique<media::FileSoundDevice>(tone, "", true); });
        recorder.setSendAudio([this](const std::string& path) { handed.push_back(path); });
        window = std::make_unique<plat::Window>(plat::Rect(100, 100, 600, 200));
        bar = OVView::make<MessagesBottomView>(plat::Rect{{0, 0}, {600, 60}});
        bar->setTypingCallback([this] { ++typingNotices; });
        // The tick is the test's: a timer that never fires by itself.
        bar->setRecordTimerMaker([this](std::function<void()> tick) {
            this->tick = tick;
            return SVTimer::create(1e6, true, tick, plat::DispatchQueue::main());
        });
        window->contentView()->addSubview(bar);
        window->makeKeyAndOrderFront();
    }
    void TearDown() override {
        OVAudioRecorder::sharedInstance().setSendAudio(nullptr);
        OVAudioRecorder::sharedInstance().setDeviceFactory(&OVAudioRecorder::defaultDevice);
    }
    plat::Point buttonCentre() const {
        const auto& button = *bar->recordButton();
        return button.convertPointToWindow({button.frame().size.width / 2, button.frame().size.height / 2});
    }
    void pressRecord() { plat::synth::mouseDown(*window, buttonCentre()); }
    bool recordedFor(double seconds) {
        OVAudioRecorder& recorder = OVAudioRecorder::sharedInstance();
        return pumpUntil([&] { return recorder.recorder() && recorder.recorder()->currentTime() >= seconds; });
    }
    // The release goes to the button wherever the pointer is, as the toolkit's
    // grab of a pressed widget delivers it (synthesized releases go to the
    // widget under the point instead).
    void release(plat::Point inWindow) {
        plat::Event e;
        e.type = plat::EventType::LeftMouseUp;
        e.locationInWindow = inWindow;
        e.window = window.get();
        bar->recordButton()->mouseUp(e);
    }
    void drainMainQueue() {
        bool ran = false;
        plat::dispatchMain([&] { ran = true; });
        pumpUntil([&] { return ran; });
    }
    testsupport::TempDir dir;
    fs::path tone = dir / "tone.wav";
    std::vector<std::string> handed;
    std::unique_ptr<plat::Window> window;
    std::shared_ptr<MessagesBottomView> bar;
    std::function<void()> tick;
    int typingNotices = 0;
};

TEST_F(ComposerRecordingTest, HoldingThreeSecondsCountsTheTimeAndAReleaseOverTheBarSendsThreeSecondsOfWav) {
    pressRecord();
    ASSERT_TRUE(bar->isRecording());
    EXPECT_EQ(bar->recordDurationLayer()->string(), "00:00");
    EXPECT_TRUE(bar->input()->containerView()->superview() == nullptr) << "the input gives way";
    EXPECT_TRUE(bar->attachButton()->isHidden());
    EXPECT_TRUE(bar->recordButton()->isSelected());
    ASSERT_TRUE(tick);
    const char* shown[] = {"00:01", "00:02", "00:03"};
    for (int second = 1; second <= 3; ++second) {
        ASSERT_TRUE(recordedFor(second));
        tick();
        EXPECT_EQ(bar->recordDurationLayer()->string(), shown[second - 1]);
        EXPECT_EQ(typingNotices, second);
    }
    // Over the input's place, not the button: the whole bar counts.
    release(bar->convertPointToWindow({200, 20}));
    ASSERT_TRUE(pumpUntil([&] { return !handed.empty(); }));
    drainMainQueue();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_FALSE(bar->isRecording());
    EXPECT_FALSE(bar->recordTimer()->isScheduled());
    EXPECT_EQ(bar->input()->containerView()->superview(), bar->normalView().get());
    EXPECT_FALSE(bar->attachButton()->isHidden());
    EXPECT_EQ(window->firstResponder(), bar->input().get());
    ASSERT_TRUE(fs::exists(handed.front()));
    if (testsupport::runCommand("command -v soxi").status != 0) GTEST_SKIP() << "soxi is not installed";
    EXPECT_EQ(soxi("-r", handed.front()), "48000");
    EXPECT_EQ(soxi("-c", handed.front()), "1");
    const double seconds = std::stod(soxi("-D", handed.front()));
    EXPECT_GE(seconds, 2.9);
    EXPECT_LT(seconds, 3.6);
}

TEST_F(ComposerRecordingTest, LeavingTheBarWarnsInRedAndComingBackTurnsItGrey) {
    pressRecord();
    ASSERT_TRUE(bar->isRecording());
    EXPECT_EQ(bar->recordHelpLayer()->textColor(), plat::Color::rgb255(155, 155, 155));
    bar->mouseExited(plat::Event{});
    EXPECT_EQ(bar->recordHelpLayer()->textColor(), plat::Color::rgb255(238, 99, 99));
    EXPECT_FALSE(bar->recordButton()->isSelected());
    bar->mouseEntered(plat::Event{});
    EXPECT_EQ(bar->recordHelpLayer()->textColor(), plat::Color::rgb255(155, 155, 155));
    EXPECT_TRUE(bar->recordButton()->isSelected());
    release(buttonCentre());
    drainMainQueue();
}

TEST_F(ComposerRecordingTest, AReleaseOutsideTheBarAShortPressOrAChangeOfConversationSendsNothing) {
    pressRecord();
    ASSERT_TRUE(recordedFor(0.6));
    const std::string outside = OVAudioRecorder::sharedInstance().filePath();
    release(bar->convertPointToWindow({300, 60 + 60}));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_FALSE(bar->isRecording());

    // Released after 0.3 s, over the button.
    pressRecord();
    ASSERT_TRUE(recordedFor(0.3));
    const std::string shortOne = OVAudioRecorder::sharedInstance().filePath();
    release(buttonCentre());
    EXPECT_FALSE(fs::exists(shortOne));

    pressRecord();
    ASSERT_TRUE(recordedFor(0.6));
    const std::string changed = OVAudioRecorder::sharedInstance().filePath();
    bar->setDialog(TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0));
    EXPECT_FALSE(bar->isRecording());
    EXPECT_FALSE(OVAudioRecorder::sharedInstance().isRecording());
    EXPECT_FALSE(fs::exists(changed));
    release(buttonCentre());
    drainMainQueue();
    EXPECT_TRUE(handed.empty());
}

// With no sound device the press records nothing: the composer comes back
// at once and a sheet tells the user why.
TEST_F(ComposerRecordingTest, APressWithNoSoundDeviceTellsTheUserAndBringsTheComposerBack) {
    OVAudioRecorder::sharedInstance().setDeviceFactory([] { return std::unique_ptr<media::SoundDevice>(); });
    plat::setMainWindow(window.get());
    pressRecord();
    EXPECT_FALSE(bar->isRecording());
    EXPECT_FALSE(OVAudioRecorder::sharedInstance().isRecording());
    EXPECT_EQ(bar->input()->containerView()->superview(), bar->normalView().get());
    EXPECT_FALSE(bar->attachButton()->isHidden());
    ASSERT_TRUE(bar->noMicrophoneAlert());
    EXPECT_TRUE(bar->noMicrophoneAlert()->isShowing());
    EXPECT_EQ(bar->noMicrophoneAlert()->messageText(), LocalizedStringTable::lookup("Audio.NoMicrophone"));
    bar->noMicrophoneAlert()->pressButton(0);
    EXPECT_FALSE(bar->noMicrophoneAlert()->isShowing());
    release(buttonCentre());
    drainMainQueue();
    EXPECT_TRUE(handed.empty());
    plat::setMainWindow(nullptr);
}

}  // namespace
