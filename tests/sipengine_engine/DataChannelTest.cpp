// The receive dispatcher of the in-call data channel: which frame raises
// which event with which texts, what is ignored, and the file-transfer
// rules that need no call (answers without a transfer, offered names).

#include <gtest/gtest.h>

#include "EngineRecorder.h"
#include "sipengine/engine/DataChannel.h"
#include "sipengine/engine/FileTransfer.h"

using namespace lumoro;
using namespace enginetest;

namespace {

video::CustomerDataFrame frameOf(int type, int command, int value1, int value2, const std::string& data,
                                 int sequence = 0)
{
    video::CustomerDataFrame f;
    f.type = type;
    f.command = command;
    f.value1 = value1;
    f.value2 = value2;
    f.sequence = sequence;
    f.callId = 5;
    f.data.assign(data.begin(), data.end());
    return f;
}

class DataChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EngineRecorder::shared().install();
        EngineRecorder::shared().clear();
    }
};

TEST_F(DataChannelTest, FramesRaiseTheirEvents)
{
    const std::string longText(300, 'u');
    struct Case {
        video::CustomerDataFrame frame;
        const char* event;  // null: nothing
        std::vector<std::string> params;
    } cases[] = {
        {frameOf(1, 0, 7, 8, ""), "onRemoteControlReq", {"5", "7", "8", ""}},
        {frameOf(1, 1, 1, 0, "ignored"), "onRemoteControlRsp", {"5", "1", "0", ""}},
        {frameOf(1, 2, 3, 4, "move 10 20"), "onRemoteControlMouse", {"5", "3", "4", "move 10 20"}},
        {frameOf(1, 3, 0, 0, "key 65"), "onRemoteControlKey", {"5", "0", "0", "key 65"}},
        {frameOf(1, 4, 0, 0, ""), nullptr, {}},
        {frameOf(0, 4, 3, 100, "three streams"), "onVidStreamInfoRsp", {"5", "3", "100", "three streams"}},
        {frameOf(0, 15, 0, 0, std::string(25, 'p')), "onUpStreamSwitchReq", {"5", std::string(19, 'p'), "", ""}},
        {frameOf(0, 23, 2, 9, "all"), "onVidStreamActionReq", {"5", "2", "9", "all"}},
        {frameOf(0, 3, 0, 0, ""), nullptr, {}},
        {frameOf(0, 5, 101, 1, ""), nullptr, {}},
        {frameOf(7, 0, 0, 0, longText, 42), "onUserData", {"7", "42", "300", std::string(199, 'u')}},
        // File-transfer answers while nothing is being sent change nothing.
        {frameOf(2, 3, 1, 0, "", 1), nullptr, {}},
        {frameOf(2, 6, 0, 0, "", 1), nullptr, {}},
        {frameOf(2, 8, 1, 0, "", 1), nullptr, {}},
        // Data and end frames without a transfer being received.
        {frameOf(2, 5, 0, 0, "bytes", 1), nullptr, {}},
        {frameOf(2, 7, 1, 0, "", 1), nullptr, {}},
        {frameOf(2, 99, 0, 0, ""), nullptr, {}},
    };
    for (const auto& c : cases) {
        EngineRecorder::shared().clear();
        onCustomerDataCallback(c.frame);
        const auto events = EngineRecorder::shared().events();
        const std::string what = std::to_string(c.frame.type) + "/" + std::to_string(c.frame.command);
        if (!c.event) {
            EXPECT_TRUE(events.empty()) << what << " raised " << (events.empty() ? "" : events[0].name);
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << what;
        EXPECT_EQ(events[0].name, c.event) << what;
        EXPECT_EQ(std::vector<std::string>(events[0].params.begin(), events[0].params.begin() + 4), c.params)
            << what;
        for (size_t i = 4; i < 8; ++i) EXPECT_EQ(events[0].params[i], "") << what;
    }
}

TEST_F(DataChannelTest, StartsThatCannotBeSavedAreRefusedAtOnce)
{
    // No bar, a folder, a parent: refused without asking anyone (no request event).
    for (const char* text : {"no-bar-here", "src|dir/name.txt", "src|..", "src|", "src|a\\b.txt"}) {
        EngineRecorder::shared().clear();
        onCustomerDataCallback(frameOf(2, 2, 0, 0, text, 77));
        EXPECT_EQ(EngineRecorder::shared().count("onFileTransferRequest"), 0u) << text;
    }
    // An answer to a transfer nobody asked about is not taken.
    EXPECT_EQ(answer_file_transfer(5, 77, 1), 0);
}

TEST(FileNames, OnlyBareNamesAreUsable)
{
    struct Case {
        const char* name;
        bool bare;
    } cases[] = {
        {"report.pdf", true}, {"tempfile.dat", true}, {"a b (1).txt", true}, {".hidden", true},
        {"", false}, {".", false}, {"..", false}, {"../x", false}, {"/etc/passwd", false},
        {"dir/x", false}, {"dir\\x", false}, {"line\nbreak", false}, {nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(isBareFileName(c.name), c.bare) << (c.name ? c.name : "null");
    EXPECT_FALSE(isBareFileName(std::string(300, 'n').c_str()));
}

}  // namespace
