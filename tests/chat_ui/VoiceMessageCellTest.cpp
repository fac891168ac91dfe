// The voice message cell on real Ogg Opus files, decoded by opusfile through
// the players, with an output unit whose buffers the test pulls itself: the
// sound advances only when the test says so. Starting a second message
// resets the first one's cell, seeking by a press on the bar, the bar's
// width by length, a reused cell with a message that ends after it moved on,
// and files that hold no sound.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "chat/ui/messagecells/MessageTableCellAudioView.h"
#include "chat/ui/messagelist/MessageTableItemAudio.h"
#include "media/voice/AudioOutputUnit.h"
#include "media/voice/SVAudioPlayer.h"
#include "schema/local/LocalMessages.h"
#include "store/CardFolders.h"
#include "testsupport/TestEnvironment.h"
#include "uikit/controls/OVImageButton.h"
#include "uikit/text/OVTextField.h"

namespace chatuitest {
namespace {
namespace voicecelltest {

using namespace lumoro;
namespace fs = std::filesystem;
using testsupport::pumpUntil;

// What an output unit was given, kept past the unit's own end.
struct SinkState {
    std::mutex mutex;
    AudioRenderCallback callback = nullptr;
    void* context = nullptr;
    bool running = false;
};

// The units the players made, the newest last.
struct Sinks {
    std::mutex mutex;
    std::vector<std::shared_ptr<SinkState>> made;
    std::shared_ptr<SinkState> running() {
        std::lock_guard lock(mutex);
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            std::lock_guard inner((*it)->mutex);
            if ((*it)->running) return *it;
        }
        return nullptr;
    }
};

class ManualUnit : public AudioOutputUnit {
public:
    explicit ManualUnit(std::shared_ptr<SinkState> state) : state_(std::move(state)) {}
    ~ManualUnit() override { stop(); }
    int enableOutput() override { return 0; }
    int setStreamFormat(unsigned rate, unsigned channels, unsigned bits) override {
        return rate == 48000 && channels == 1 && bits == 16 ? 0 : -1;
    }
    int setRenderCallback(AudioRenderCallback callback, void* context) override {
        std::lock_guard lock(state_->mutex);
        state_->callback = callback;
        state_->context = context;
        return 0;
    }
    int initialize() override { return 0; }
    int start() override {
        std::lock_guard lock(state_->mutex);
        state_->running = true;
        return 0;
    }
    int stop() override {
        std::lock_guard lock(state_->mutex);
        state_->running = false;
        return 0;
    }

private:
    std::shared_ptr<SinkState> state_;
};

class VoiceMessageCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_DATA_HOME")) oldDataHome_ = old;
        setenv("XDG_DATA_HOME", data_.path().c_str(), 1);
        fs::create_directories(card_folders::getFolderPathForFileType(MessageTableItemMedia::kVoiceFolder));
        AudioOutputUnit::setFactory([sinks = sinks_] {
            auto state = std::make_shared<SinkState>();
            {
                std::lock_guard lock(sinks->mutex);
                sinks->made.push_back(state);
            }
            return std::make_unique<ManualUnit>(state);
        });
    }
    void TearDown() override {
        MessageTableCellAudioView::stop();
        AudioOutputUnit::setFactory(nullptr);
        if (oldDataHome_) setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
    }

    static fs::path voiceFolder() { return card_folders::getFolderPathForFileType(MessageTableItemMedia::kVoiceFolder); }

    // An Ogg Opus tone of that length in the voice folder.
    static std::string opusFile(const std::string& name, double seconds) {
        const fs::path path = voiceFolder() / name;
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=d=" +
                                    std::to_string(seconds) + " -ac 1 -c:a libopus '" + path.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return name;
    }

    static std::shared_ptr<MessageTableItemAudio> serviceVoice(const std::string& name) {
        lumMessage message;
        message.mType = 1;
        message.mFilename = name;
        message.mCreateTime = 1500000000000;
        return std::dynamic_pointer_cast<MessageTableItemAudio>(MessageTableItem::messageItemFromObject1(message));
    }

    static std::shared_ptr<MessageTableCellAudioView> cellFor(const std::shared_ptr<MessageTableItemAudio>& item) {
        auto cell = OVView::make<MessageTableCellAudioView>(plat::Rect(0, 0, 500, item->viewSize().height));
        cell->setItem(item);
        return cell;
    }

    // Plays `seconds` of sound: the output unit asks for 10 ms buffers.
    bool pull(double seconds) {
        auto sink = sinks_->running();
        if (!sink) return false;
        std::vector<int16_t> frame(480);
        for (int i = 0; i < int(seconds * 100); ++i) {
            AudioBufferList list;
            list.count = 1;
            list.buffers[0] = {1, 960, frame.data()};
            uint32_t flags = 0;
            AudioRenderCallback callback;
            void* context;
            {
                std::lock_guard lock(sink->mutex);
                callback = sink->callback;
                context = sink->context;
            }
            if (callback) callback(context, &flags, nullptr, 0, 480, &list);
            // The players' queue refills the ring between two buffers.
            if (i % 20 == 19) testsupport::pumpFor(0.005);
        }
        return true;
    }
    // Pulls sound until the condition holds.
    bool playUntil(const std::function<bool()>& condition, double step = 0.1) {
        return pumpUntil([&] {
            if (condition()) return true;
            pull(step);
            return false;
        });
    }
    // Pulls until the cell shows at least that position.
    bool playTo(const std::shared_ptr<MessageTableCellAudioView>& cell, double seconds) {
        return playUntil([&] { return cell->currentTime() >= seconds; });
    }
    bool waitForSink() { return pumpUntil([&] { return sinks_->running() != nullptr; }); }

    static plat::Event mouse(plat::EventType type, plat::Point at) {
        plat::Event e;
        e.type = type;
        e.locationInWindow = at;
        e.clickCount = 1;
        return e;
    }

    testsupport::TempDir data_;
    std::optional<std::string> oldDataHome_;
    std::shared_ptr<Sinks> sinks_ = std::make_shared<Sinks>();
};

TEST_F(VoiceMessageCellTest, StartingASecondMessageResetsTheFirstOnesCellBeforeItPlays) {
    auto a = serviceVoice(opusFile("a.ogg", 3));
    auto b = serviceVoice(opusFile("b.ogg", 6));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->duration(), "00:03");
    auto cellA = cellFor(a);
    auto cellB = cellFor(b);
    EXPECT_EQ(cellA->durationView()->stringValue(), "00:03");

    cellA->playerButton()->click();
    EXPECT_EQ(a->state(), MessageTableItemAudio::Playing);
    EXPECT_TRUE(cellA->hasTimer());
    ASSERT_TRUE(waitForSink());
    ASSERT_TRUE(playTo(cellA, 1.0)) << cellA->currentTime();
    ASSERT_TRUE(cellA->snapshot());
    EXPECT_EQ(cellA->durationView()->stringValue(), "00:01 / 00:03");
    const auto playerA = MessageTableCellAudioView::currentPlayer();

    // B's click stops A first: A's cell is back at its duration, stopped,
    // before B's player exists; then B plays.
    cellB->playerButton()->click();
    EXPECT_EQ(a->state(), MessageTableItemAudio::Stopped);
    EXPECT_EQ(a->player(), nullptr);
    EXPECT_FALSE(cellA->hasTimer());
    EXPECT_EQ(cellA->durationView()->stringValue(), "00:03");
    EXPECT_EQ(cellA->buttonImage(), "VoiceMessagePlay");
    EXPECT_EQ(b->state(), MessageTableItemAudio::Playing);
    EXPECT_NE(MessageTableCellAudioView::currentPlayer(), playerA);
    EXPECT_EQ(b->player(), MessageTableCellAudioView::currentPlayer());
    EXPECT_EQ(cellB->buttonImage(), "VoiceMessagePause");

    // Opening a conversation stops it too.
    MessageTableCellAudioView::stop();
    EXPECT_EQ(b->state(), MessageTableItemAudio::Stopped);
    EXPECT_FALSE(cellB->hasTimer());
    EXPECT_EQ(MessageTableCellAudioView::currentPlayer(), nullptr);
}

TEST_F(VoiceMessageCellTest, APressThreePointsBelowTheBarSeeksAndThreeAboveDoesNot) {
    auto a = serviceVoice(opusFile("seek.ogg", 6));
    auto cell = cellFor(a);
    const plat::Rect bar = cell->progressRect();
    EXPECT_EQ(bar.width(), 160);
    EXPECT_EQ(bar.minX(), 79 + cell->playerButton()->frame().width() + 10);

    // Not playing: a press on the bar does not seek.
    cell->mouseDown(mouse(plat::EventType::LeftMouseDown, {bar.minX() + 80, bar.minY()}));
    EXPECT_FALSE(cell->acceptTimeChanger());
    EXPECT_EQ(a->state(), MessageTableItemAudio::Stopped);

    cell->playerButton()->click();
    ASSERT_TRUE(waitForSink());
    ASSERT_TRUE(playTo(cell, 0.5));
    // bar y + 3 lies outside the press area.
    cell->mouseDown(mouse(plat::EventType::LeftMouseDown, {bar.minX() + 80, bar.minY() + 3}));
    EXPECT_FALSE(cell->acceptTimeChanger());
    cell->mouseUp(mouse(plat::EventType::LeftMouseUp, {bar.minX() + 80, bar.minY() + 3}));
    EXPECT_EQ(a->state(), MessageTableItemAudio::Playing);

    // bar y - 3, half way: the voice restarts at 3 s and waits paused.
    cell->mouseDown(mouse(plat::EventType::LeftMouseDown, {bar.minX() + 80, bar.minY() - 3}));
    EXPECT_TRUE(cell->acceptTimeChanger());
    EXPECT_NEAR(cell->currentTime(), 3.0, 0.05);
    EXPECT_FALSE(cell->hasTimer());
    // A drag far to the left seeks to the start.
    cell->mouseDragged(mouse(plat::EventType::LeftMouseDragged, {bar.minX() - 200, bar.minY() + 40}));
    EXPECT_EQ(cell->currentTime(), 0);
    // The release far from the bar still ends the seek at its x, and it plays on.
    cell->mouseUp(mouse(plat::EventType::LeftMouseUp, {bar.minX() + 40, bar.minY() + 60}));
    EXPECT_FALSE(cell->acceptTimeChanger());
    EXPECT_NEAR(cell->currentTime(), 1.5, 0.05);
    EXPECT_TRUE(cell->hasTimer());
    EXPECT_EQ(a->state(), MessageTableItemAudio::Playing);
    ASSERT_TRUE(waitForSink());
    ASSERT_TRUE(playTo(cell, 1.8)) << cell->currentTime();
}

TEST_F(VoiceMessageCellTest, SchemaMessagesOfThreeSixAndTenSecondsGiveBarsOf160_180And205) {
    struct Case {
        int32_t seconds;
        double bar;
    };
    for (const Case& c : {Case{3, 160}, Case{6, 180}, Case{10, 205}, Case{40, 205}}) {
        auto audio = TL_audio::create(11, 12, 0, 0, c.seconds, "audio/ogg", 1000, 1);
        auto message = TL_localMessage::create(1, 7, TL_peerUser::create(8), false, false, 1500000000, "",
                                               TL_messageMediaAudio::create(audio), 0, 0, TL_localMessage::kDelivered);
        auto item = std::dynamic_pointer_cast<MessageTableItemAudio>(MessageTableItem::messageItemFromObject(message));
        ASSERT_TRUE(item);
        EXPECT_EQ(cellFor(item)->progressWidth(), c.bar) << c.seconds << " s";
    }
    // A service message has no length of its own to widen the bar.
    EXPECT_EQ(cellFor(serviceVoice(opusFile("ten.ogg", 10)))->progressWidth(), 160);
}

TEST_F(VoiceMessageCellTest, AReusedCellLeavesItsNewMessageAloneWhenTheOldOneEnds) {
    // A lasts long enough to be still playing when the cell is reused, even
    // when the pulled sound runs ahead of the cell's timer on a loaded machine.
    auto a = serviceVoice(opusFile("old.ogg", 3));
    auto b = serviceVoice(opusFile("new.ogg", 1));
    auto cell = cellFor(a);
    cell->playerButton()->click();
    ASSERT_TRUE(waitForSink());
    ASSERT_TRUE(playTo(cell, 0.3));
    const auto playerA = a->player();
    ASSERT_TRUE(playerA);

    // The list scrolls: the cell now shows B while A plays on.
    cell->setItem(b);
    EXPECT_EQ(b->state(), MessageTableItemAudio::Stopped);
    EXPECT_FALSE(cell->hasTimer());
    EXPECT_EQ(a->state(), MessageTableItemAudio::Playing);
    EXPECT_EQ(cell->durationView()->stringValue(), "00:01");

    // B starts in the reused cell; a late end notice of A's player changes nothing.
    cell->playerButton()->click();
    EXPECT_EQ(a->state(), MessageTableItemAudio::Stopped);
    EXPECT_EQ(b->state(), MessageTableItemAudio::Playing);
    a->audioPlayerDidFinishPlaying(*playerA);
    b->audioPlayerDidFinishPlaying(*playerA);
    EXPECT_EQ(b->state(), MessageTableItemAudio::Playing);
    EXPECT_TRUE(cell->hasTimer());

    // B plays to its end: B and its cell end right.
    ASSERT_TRUE(waitForSink());
    ASSERT_TRUE(playUntil([&] { return b->state() == MessageTableItemAudio::Stopped; }, 0.2)) << "B never ended";
    EXPECT_FALSE(cell->hasTimer());
    EXPECT_EQ(cell->durationView()->stringValue(), "00:01");
    EXPECT_EQ(MessageTableCellAudioView::currentPlayer(), nullptr);
    EXPECT_EQ(a->state(), MessageTableItemAudio::Stopped);
}

TEST_F(VoiceMessageCellTest, AnOldMessageThatEndsInAReusedCellResetsItselfOnly) {
    auto a = serviceVoice(opusFile("ends.ogg", 1));
    auto b = serviceVoice(opusFile("waits.ogg", 2));
    auto cell = cellFor(a);
    cell->playerButton()->click();
    ASSERT_TRUE(waitForSink());
    cell->setItem(b);
    ASSERT_TRUE(playUntil([&] { return a->state() == MessageTableItemAudio::Stopped; }, 0.2)) << "A never ended";
    EXPECT_EQ(b->state(), MessageTableItemAudio::Stopped);
    EXPECT_EQ(cell->item(), b);
    EXPECT_EQ(cell->durationView()->stringValue(), "00:02");
    EXPECT_EQ(MessageTableCellAudioView::currentPlayer(), nullptr);
    // And the cell still plays its own message.
    cell->playerButton()->click();
    EXPECT_EQ(b->state(), MessageTableItemAudio::Playing);
}

TEST_F(VoiceMessageCellTest, AFileThatHoldsNoSoundLeavesTheMessageStopped) {
    for (const std::string& bytes : {std::string("OggS not really an ogg page"), std::string(4096, '\x7f'),
                                     std::string()}) {
        const std::string name = "noise" + std::to_string(bytes.size()) + ".m4a";
        std::ofstream(voiceFolder() / name, std::ios::binary) << bytes;
        auto item = serviceVoice(name);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->duration(), "00:00");
        auto cell = cellFor(item);
        cell->playerButton()->click();
        EXPECT_TRUE(pumpUntil([&] { return item->state() == MessageTableItemAudio::Stopped; })) << name;
        EXPECT_FALSE(cell->hasTimer()) << name;
        EXPECT_EQ(MessageTableCellAudioView::currentPlayer(), nullptr) << name;
    }
    // A name that leaves the folder gives no file, so nothing plays.
    auto outside = serviceVoice("../msgfile/x.ogg");
    auto cell = cellFor(outside);
    cell->playerButton()->click();
    EXPECT_EQ(outside->state(), MessageTableItemAudio::Stopped);
    EXPECT_EQ(MessageTableCellAudioView::currentPlayer(), nullptr);
}

}  // namespace voicecelltest
}  // namespace
}  // namespace chatuitest
