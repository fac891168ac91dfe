// The H.264 stream writer against a real FIFO in a temporary folder with
// `cat` as its reader: pieces of 512 bytes, only the newest packet kept, no
// reader or a planted file or link refused, over-long packets refused, and a
// reader that stops reading never holding up the stop.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TraceCapture.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/engine/RTSPStream.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TestEnvironment.h"

using namespace lumoro;

namespace {

namespace fs = std::filesystem;

// The writer's own lines, caught in a file.
class StreamLines {
public:
    StreamLines() : file_(std::tmpfile()) { setRtspStreamOutput(file_); }
    ~StreamLines()
    {
        setRtspStreamOutput(nullptr);
        std::fclose(file_);
    }
    std::string text()
    {
        std::fflush(file_);
        std::rewind(file_);
        std::string out;
        char buffer[4096];
        while (size_t got = std::fread(buffer, 1, sizeof buffer, file_)) out.append(buffer, got);
        std::fseek(file_, 0, SEEK_END);
        return out;
    }

private:
    FILE* file_;
};

class RtspStreamTest : public ::testing::Test {
protected:
    void SetUp() override { plat::UserDefaults::standard().set(kRtspStreamFifoKey, fifo().string()); }
    void TearDown() override
    {
        stopRTSPStream();
        stopReader();
        plat::UserDefaults::standard().remove(kRtspStreamFifoKey);
    }

    fs::path fifo() const { return dir / "H264_fifo"; }
    fs::path received() const { return dir / "received.h264"; }

    // `cat` reading the FIFO into a file. The test's own descriptor (read and
    // write) lets cat's open return and keeps cat from seeing the end of the
    // stream between the writer's opens.
    void startReader()
    {
        ASSERT_EQ(::mkfifo(fifo().c_str(), 0600), 0);
        holder = ::open(fifo().c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        std::string error;
        ASSERT_TRUE(reader.start({.argv = {"cat", fifo().string()}, .logFile = received()}, error)) << error;
        // cat is reading once its descriptor of the FIFO is open.
        ASSERT_TRUE(testsupport::waitFor([&] {
            std::error_code ignored;
            for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(reader.pid()) + "/fd", ignored))
                if (fs::read_symlink(fd.path(), ignored) == fifo()) return true;
            return false;
        }, 15));
    }
    void stopReader()
    {
        if (holder >= 0) ::close(holder);
        holder = -1;
        reader.stop();
    }
    uintmax_t receivedBytes() const
    {
        std::error_code ignored;
        const auto size = fs::file_size(received(), ignored);
        return ignored ? 0 : size;
    }
    static std::vector<uint8_t> packet(size_t size, uint8_t fill) { return std::vector<uint8_t>(size, fill); }

    testsupport::TempDir dir;
    testsupport::ChildProcess reader;
    int holder = -1;
};

TEST_F(RtspStreamTest, APacketArrivesInPiecesOfAtMost512Bytes)
{
    ASSERT_NO_FATAL_FAILURE(startReader());
    StreamLines lines;
    CRTSPStream writer(fifo().string());
    const auto data = packet(1300, 0x41);
    writer.SendH264Data(data.data(), int(data.size()));
    ASSERT_TRUE(testsupport::waitFor([&] { return receivedBytes() == 1300; }, 15)) << lines.text();
    const std::string text = lines.text();
    const size_t first = text.find("write data len: 512, remain: 788");
    const size_t second = text.find("write data len: 512, remain: 276");
    const size_t third = text.find("write data len: 276, remain: 0");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_TRUE(first < second && second < third && third != std::string::npos) << text;
}

TEST_F(RtspStreamTest, OnlyTheNewestOfTwoWaitingPacketsIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(startReader());
    StreamLines lines;
    CRTSPStream writer(fifo().string());
    const auto older = packet(700, 'a');
    const auto newer = packet(300, 'b');
    ASSERT_EQ(writer.SendH264Data3(older.data(), int(older.size())), 0);
    ASSERT_EQ(writer.SendH264Data3(newer.data(), int(newer.size())), 0);
    EXPECT_TRUE(writer.sendDataThread());
    EXPECT_FALSE(writer.sendDataThread()) << "the older packet was kept too";
    ASSERT_TRUE(testsupport::waitFor([&] { return receivedBytes() == 300; }, 15));
    EXPECT_EQ(testsupport::readFile(received()), std::string(300, 'b'));
}

TEST_F(RtspStreamTest, WithoutAReaderThePacketIsDroppedAfterTenTries)
{
    ASSERT_EQ(::mkfifo(fifo().c_str(), 0600), 0);
    StreamLines lines;
    CRTSPStream writer(fifo().string());
    const auto data = packet(1000, 1);
    const auto before = std::chrono::steady_clock::now();
    writer.SendH264Data(data.data(), int(data.size()));
    const auto spent = std::chrono::steady_clock::now() - before;
    const std::string text = lines.text();
    EXPECT_EQ(testsupport::occurrences(text, "open fifo result = [-1]"), 9u) << text;
    EXPECT_NE(text.find("open non block failed!"), std::string::npos) << text;
    EXPECT_EQ(text.find("write data len"), std::string::npos) << text;
    // Ten tries a millisecond apart, never a wait on a reader.
    EXPECT_GE(spent, std::chrono::milliseconds(9));
}

TEST_F(RtspStreamTest, AFileOrALinkPlantedAtThePathIsNotWritten)
{
    const fs::path target = dir / "victim";
    std::ofstream(target) << "kept";
    struct Case {
        const char* what;
        const char* line;
    } cases[] = {{"a link", "is a link, refused"}, {"a plain file", "is not a FIFO, refused"}};
    for (const auto& c : cases) {
        fs::remove(fifo());
        if (std::string(c.what) == "a link") fs::create_symlink(target, fifo());
        else std::ofstream(fifo()) << "";
        StreamLines lines;
        CRTSPStream writer(fifo().string());
        const auto data = packet(600, 'x');
        writer.SendH264Data(data.data(), int(data.size()));
        EXPECT_NE(lines.text().find(c.line), std::string::npos) << c.what << ": " << lines.text();
        EXPECT_EQ(testsupport::readFile(target), "kept") << c.what;
        EXPECT_EQ(fs::file_size(fifo()), std::string(c.what) == "a link" ? 4u : 0u) << c.what;
    }
}

TEST_F(RtspStreamTest, TheEntryPointsRefuseWhatTheyCannotKeep)
{
    const auto data = packet(size_t(kRtspStreamPacketMax) + 1, 2);
    StreamLines lines;
    {
        enginetest::TraceCapture trace;
        EXPECT_EQ(rtspSendData(data.data(), 10), 1);
        EXPECT_NE(trace.text().find("rtspSendData, streaming not active."), std::string::npos);
        EXPECT_EQ(rtspSendFile("/nonexistent", 0), 1);
    }
    ASSERT_EQ(startRTSPStream(), 0);
    EXPECT_EQ(startRTSPStream(), 1) << "a second writer";
    EXPECT_EQ(rtspSendData(data.data(), int(data.size())), 1) << "over 100,000 bytes";
    EXPECT_EQ(rtspSendData(data.data(), kRtspStreamPacketMax), 0);
    EXPECT_EQ(rtspSendData(nullptr, 0), 1);
    stopRTSPStream();
    EXPECT_EQ(rtspSendData(data.data(), 10), 1) << "after the stop";
}

TEST_F(RtspStreamTest, AStoredFileGoesFirstInItsChunkCount)
{
    ASSERT_NO_FATAL_FAILURE(startReader());
    const fs::path file = dir / "clip.h264";
    std::ofstream(file, std::ios::binary) << std::string(4096, 'f');
    StreamLines lines;
    ASSERT_EQ(startRTSPStream(), 0);
    ASSERT_EQ(rtspSendFile(file.c_str(), 2), 0);
    // The stored copy and then the file itself, three pieces each.
    ASSERT_TRUE(testsupport::waitFor([&] { return receivedBytes() == 3072; }, 15)) << lines.text();
    const std::string text = lines.text();
    EXPECT_EQ(testsupport::occurrences(text, "write file data len: 512"), 3u) << text;
    EXPECT_EQ(testsupport::occurrences(text, "] write data len: 512"), 3u) << text;
    EXPECT_NE(text.find("write file reach chunk count: 3, chunk: 2"), std::string::npos) << text;
    // Later packets go through the thread, without the stored copy.
    const auto data = packet(100, 'p');
    ASSERT_EQ(rtspSendData(data.data(), int(data.size())), 0);
    ASSERT_TRUE(testsupport::waitFor([&] { return receivedBytes() == 3172; }, 15)) << lines.text();
}

TEST_F(RtspStreamTest, AReaderThatStopsReadingDoesNotHoldTheStop)
{
    // The test's descriptor is the only reader, and it never reads.
    ASSERT_EQ(::mkfifo(fifo().c_str(), 0600), 0);
    holder = ::open(fifo().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    StreamLines lines;
    ASSERT_EQ(startRTSPStream(), 0);
    const auto data = packet(size_t(kRtspStreamPacketMax), 's');
    ASSERT_TRUE(testsupport::waitFor([&] {
        rtspSendData(data.data(), int(data.size()));
        int queued = 0;
        ::ioctl(holder, FIONREAD, &queued);
        return queued >= ::fcntl(holder, F_GETPIPE_SZ);
    }, 15)) << "the FIFO never filled";
    const auto before = std::chrono::steady_clock::now();
    stopRTSPStream();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(100));
}

}  // namespace
