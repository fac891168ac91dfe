#pragma once
// The H.264 stream writer: hands an elementary stream to a local reader
// through a named FIFO (the setting "RtspStreamFifoPath", "/tmp/H264_fifo"
// unless changed). A producer gives it packets or a whole file; the
// streaming thread ("rtspstreamingthread") writes the newest packet into
// the FIFO whenever a reader has it open, in pieces of at most 512 bytes.
// Only the newest packet is kept: a slow reader loses packets, never delays
// the producer. The FIFO is its reader's: the writer never creates or
// removes it, opens nothing else at its path (no link is followed, only a
// FIFO is written) and never blocks on it: a reader that stops reading ends
// the packet's write after a bounded wait, and a stop ends it at once.
// The engine stops the writer at every call's end.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace lumoro {

inline constexpr const char* kRtspStreamFifoKey = "RtspStreamFifoPath";
inline constexpr const char* kRtspStreamFifoDefault = "/tmp/H264_fifo";
inline constexpr int kRtspStreamPacketMax = 100000;
inline constexpr int kRtspStreamFileMax = 1048576;
inline constexpr int kRtspStreamPieceMax = 512;
// How long one piece may wait for a reader that has stopped reading.
inline constexpr int kRtspStreamStallMs = 50;

class CRTSPStream {
public:
    explicit CRTSPStream(std::string fifoPath);

    bool Init();
    void Uninit() {}
    bool IsPlayingFile() const { return playingFile_.load(); }
    void StopPlayFile() { playingFile_ = false; }
    bool SendH264File(const char* path, int chunks);
    void SendH264Data(const uint8_t* data, int length) { SendH264Data2(data, length, 0); }
    // One write into the FIFO: the stored file data first when still owed, then the data.
    void SendH264Data2(const uint8_t* data, int length, int chunks);
    // Keeps the packet as the newest, in the buffer that is not being written. 1 when too long.
    int SendH264Data3(const uint8_t* data, int length);
    // One step of the streaming thread: true when a packet was written.
    bool sendDataThread();
    // Ends a write under way and every later one at once (the stop).
    void cancel() { cancelled_ = true; }

private:
    int openFifo();
    // Writes `length` bytes in pieces; false when a write failed or stalled.
    bool writePieces(int fd, const uint8_t* data, int length, int chunks, bool fileData);

    std::string fifoPath_;
    std::atomic<bool> playingFile_{false};
    std::atomic<bool> cancelled_{false};
    std::mutex buffersLock_;  // the buffers, their lengths, the indexes and the flag
    std::vector<uint8_t> buffers_[2];
    int lengths_[2] = {0, 0};
    int current_ = 0;
    int writing_ = -1;  // the buffer the streaming thread writes, -1 while none
    bool newPacket_ = false;
    bool storedFirst_ = true;
    int storedChunks_ = 0;
    std::vector<uint8_t> stored_;
};

// 0 started, 1 when a writer exists.
int startRTSPStream();
void startDataThread();
// Ends the streaming thread (within a few milliseconds, whatever the reader does) and the writer.
void stopRTSPStream();
// 0 kept; 1 without a writer, while stopping, while a file is written, or for a packet over 100,000 bytes.
int rtspSendData(const uint8_t* data, int length);
// 0 after writing the file, 1 without a writer.
int rtspSendFile(const char* path, int chunks);
// Where the writer's lines go (standard output unless changed; tests point it at a file).
void setRtspStreamOutput(FILE* output);

}  // namespace lumoro
