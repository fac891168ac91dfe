// The composer's record button on a real window: a press records from the
// (file-fed) microphone; a release over the composer bar hands the
// recording over, a release elsewhere or a change of conversation drops it.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chat/ui/messagelist/MessagesBottomView.h"
#include "media/voice/OVAudioRecorder.h"
#include "platform/core/MainQueue.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventSynthesis.h"
#include "platform/ui/Window.h"
#include "sipengine/media/FileSoundDevice.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/views/OVView.h"

namespace {

namespace fs = std::filesystem;
using namespace lumoro;
using testsupport::pumpUntil;

// A generated tone is played into the shared recorder through a file-backed sound device, while
// the tests press and release the record button of a composer bar in a window. The outcome is read
// in two places: the paths collected by the send handler, and whether the recording's file still
// exists. The recorder outlives each test, so the fixture installs its device factory and handler
// before a test and replaces both afterwards. Handing over may take turns of the main loop, so
// tests pump it before they count paths.
void writeTone(const fs::path& path) {
    std::vector<int16_t> samples(48000);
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

class VoiceRecordButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeTone(tone);
        OVAudioRecorder& recorder = OVAudioRecorder::sharedInstance();
        // The path is captured by value, so the factory does not depend on the fixture; the send
        // handler below does, through `this`.
        recorder.setDeviceFactory([tone = tone] { return std::make_unique<media::FileSoundDevice>(tone, "", true); });
        recorder.setSendAudio([this](const std::string& path) { handed.push_back(path); });
        window = std::make_unique<plat::Window>(plat::Rect(100, 100, 600, 200));
        bar = OVView::make<MessagesBottomView>(plat::Rect{{0, 0}, {600, MessagesBottomView::kHeight}});
        window->contentView()->addSubview(bar);
        window->makeKeyAndOrderFront();
    }
    void TearDown() override {
        // The handler writes into this fixture's vector, so it must be gone before the fixture is
        // destroyed.
        OVAudioRecorder::sharedInstance().setSendAudio(nullptr);
        OVAudioRecorder::sharedInstance().setDeviceFactory(&OVAudioRecorder::defaultDevice);
    }
    // Half the width and height is the centre in the button's own coordinates, which are then
    // converted for the window event.
    plat::Point buttonCentre() const {
        const auto& button = *bar->recordButton();
        return button.convertPointToWindow({button.frame().size.width / 2, button.frame().size.height / 2});
    }
    bool pressAndRecord(double seconds) {
        plat::synth::mouseDown(*window, buttonCentre());
        OVAudioRecorder& recorder = OVAudioRecorder::sharedInstance();
        // The recorder may not exist yet right after the press, so it is tested before its time is
        // read. A false result means that much sound was never reached.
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
    // Queues a block behind those already waiting; once it has run, so have they, and a late
    // handover would have shown up.
    void drainMainQueue() {
        bool ran = false;
        plat::dispatchMain([&] { ran = true; });
        pumpUntil([&] { return ran; });
    }
    testsupport::TempDir dir;
    // Initialized from `dir`, so it has to stay declared after it.
    fs::path tone = dir / "tone.wav";
    std::vector<std::string> handed;
    std::unique_ptr<plat::Window> window;
    std::shared_ptr<MessagesBottomView> bar;
};

TEST_F(VoiceRecordButtonTest, AReleaseOverTheComposerBarSendsTheRecording) {
    ASSERT_TRUE(pressAndRecord(0.6));
    EXPECT_TRUE(bar->recordButton()->isRecording());
    // Over the input, not the button: the whole bar counts.
    release(bar->input()->convertPointToWindow({10, 10}));
    ASSERT_TRUE(pumpUntil([&] { return !handed.empty(); }));
    // The first path is already here; draining gives a second, unwanted handover the chance to
    // break the count of one.
    drainMainQueue();
    EXPECT_EQ(handed.size(), 1u);
    EXPECT_FALSE(bar->recordButton()->isRecording());
    EXPECT_TRUE(fs::exists(handed.front()));
}

TEST_F(VoiceRecordButtonTest, AReleaseOutsideTheBarOrAChangeOfConversationDropsIt) {
    ASSERT_TRUE(pressAndRecord(0.6));
    // Read while the recording runs, so that its file can still be looked up after the drop.
    const std::string first = OVAudioRecorder::sharedInstance().filePath();
    // The x of 300 lies within the 600-point bar; only the height, 60 points beyond it, puts the
    // release outside.
    release(bar->convertPointToWindow({300, MessagesBottomView::kHeight + 60}));
    EXPECT_FALSE(fs::exists(first));

    ASSERT_TRUE(pressAndRecord(0.6));
    const std::string second = OVAudioRecorder::sharedInstance().filePath();
    bar->setDialog(TL_conversation::create(TL_peerUser::create(0), 0, 0, 0, nullptr, 0, 0, 0));
    EXPECT_FALSE(bar->recordButton()->isRecording());
    EXPECT_FALSE(OVAudioRecorder::sharedInstance().isRecording());
    EXPECT_FALSE(fs::exists(second));
    // The button is still held when the conversation changes. This release lands on the bar, where
    // it would normally send, yet with the recording dropped nothing may be handed over.
    release(buttonCentre());
    drainMainQueue();
    EXPECT_TRUE(handed.empty());
}

}  // namespace
