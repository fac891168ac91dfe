#include "sipengine/engine/RTSPStream.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/core/ThreadName.h"
#include "platform/core/UserDefaults.h"
#include "sipengine/engine/DebugLog.h"

namespace lumoro {
namespace {

std::atomic<FILE*> streamOutput{nullptr};

void streamPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void streamPrint(const char* format, ...)
{
    FILE* out = streamOutput.load();
    if (!out) out = stdout;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(out, format, arguments);
    va_end(arguments);
    std::fflush(out);
}

struct StreamModule {
    std::mutex stopLock;  // one start or stop at a time: the writer a stop cancels stays alive
    std::mutex lock;      // the writer and the threads
    std::atomic<bool> stop{true};
    std::unique_ptr<CRTSPStream> writer;
    std::atomic<CRTSPStream*> active{nullptr};
    std::vector<std::thread> threads;
};

StreamModule& streamModule()
{
    static auto* m = new StreamModule;
    return *m;
}

void sleepStreamMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A write that a reader gone away answers with EPIPE, not with the signal.
ssize_t writeWithoutSignal(int fd, const uint8_t* data, size_t length)
{
    sigset_t pipe, previous;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    const ssize_t written = ::write(fd, data, length);
    if (written < 0 && errno == EPIPE) {
        const int saved = errno;
        timespec none{0, 0};
        sigtimedwait(&pipe, nullptr, &none);
        errno = saved;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

// Writes one piece, waiting a bounded time while the FIFO is full; -1 on failure, a stall or a stop.
ssize_t writePiece(int fd, const uint8_t* data, size_t length, const std::atomic<bool>& cancelled)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRtspStreamStallMs);
    for (;;) {
        const ssize_t written = writeWithoutSignal(fd, data, length);
        if (written >= 0 || (errno != EAGAIN && errno != EINTR)) return written;
        if (cancelled.load() || std::chrono::steady_clock::now() >= deadline) {
            streamPrint("[RTSPStream] reader stalled, write abandoned\n");
            return -1;
        }
        pollfd waiting{fd, POLLOUT, 0};
        ::poll(&waiting, 1, 2);
    }
}

void runStreamingThread()
{
    plat::setCurrentThreadName("rtspstreamingthread");
    StreamModule& m = streamModule();
    while (!m.stop.load()) {
        CRTSPStream* writer = m.active.load();
        if (!writer || !writer->sendDataThread()) sleepStreamMs(2);
    }
    printfTrace("rtspDataThread, stop streaming thread.\n");
}

void startStreamingThreadLocked(StreamModule& m)
{
    m.stop = false;
    printfTrace("startDataThread, start streaming thread.\n");
    m.threads.emplace_back(runStreamingThread);
}

}  // namespace

CRTSPStream::CRTSPStream(std::string fifoPath) : fifoPath_(std::move(fifoPath))
{
    buffers_[0].resize(kRtspStreamPacketMax);
    buffers_[1].resize(kRtspStreamPacketMax);
}

bool CRTSPStream::Init()
{
    playingFile_ = false;
    return true;
}

int CRTSPStream::SendH264Data3(const uint8_t* data, int length)
{
    if (!data || length <= 0) return 1;
    if (length > kRtspStreamPacketMax) {
        streamPrint("[RTSPStream] packet of %d bytes refused, the largest is %d\n", length, kRtspStreamPacketMax);
        return 1;
    }
    std::lock_guard guard(buffersLock_);
    // Never the buffer being written: the other one, which may hold a packet not written yet.
    const int target = writing_ >= 0 ? 1 - writing_ : (current_ + 1) % 2;
    std::memcpy(buffers_[target].data(), data, size_t(length));
    lengths_[target] = length;
    current_ = target;
    newPacket_ = true;
    return 0;
}

bool CRTSPStream::sendDataThread()
{
    if (playingFile_.load()) return false;
    int index = 0;
    {
        std::lock_guard guard(buffersLock_);
        if (!newPacket_) return false;
        newPacket_ = false;
        index = writing_ = current_;
    }
    streamPrint("CRTSPStream::sendDataThread, index: %d, size: %d\n", index, lengths_[index]);
    SendH264Data2(buffers_[index].data(), lengths_[index], 0);
    std::lock_guard guard(buffersLock_);
    writing_ = -1;
    return true;
}

int CRTSPStream::openFifo()
{
    // A reader must hold the FIFO open: the open fails at once without one.
    const int flags = O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(fifoPath_.c_str(), flags);
    for (int retry = 0; fd < 0 && errno != ELOOP && retry < 9 && !cancelled_.load(); ++retry) {
        sleepStreamMs(1);
        fd = ::open(fifoPath_.c_str(), flags);
        streamPrint("[RTSPStream] open fifo result = [%d]\n", fd);
    }
    if (fd < 0) {
        if (errno == ELOOP) {
            streamPrint("[RTSPStream] %s is a link, refused\n", fifoPath_.c_str());
            return -1;
        }
        sleepStreamMs(1);
        streamPrint("[RTSPStream] open non block failed!\n");
        return -1;
    }
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
        streamPrint("[RTSPStream] %s is not a FIFO, refused\n", fifoPath_.c_str());
        ::close(fd);
        return -1;
    }
    return fd;
}

bool CRTSPStream::writePieces(int fd, const uint8_t* data, int length, int chunks, bool fileData)
{
    int remain = length;
    int piece = 0;
    while (remain > 0) {
        const int size = remain < kRtspStreamPieceMax ? remain : kRtspStreamPieceMax;
        const ssize_t written = writePiece(fd, data + (length - remain), size_t(size), cancelled_);
        if (written < 0) {
            streamPrint(fileData ? "[RTSPStream] file write data len: -1, return\n"
                                 : "[RTSPStream] write data len: -1, return\n");
            return false;
        }
        remain -= int(written);
        ++piece;
        streamPrint(fileData ? "[RTSPStream] write file data len: %d, remain: %d\n"
                             : "[RTSPStream] write data len: %d, remain: %d\n",
                    int(written), remain);
        if (chunks > 0 && piece >= chunks + 1 && remain > 0) {
            streamPrint(fileData ? "[RTSPStream] write file reach chunk count: %d, chunk: %d\n"
                                 : "[RTSPStream] write reach chunk count: %d, chunk: %d\n",
                        piece, chunks);
            return true;
        }
        if (fileData && remain > 0) sleepStreamMs(1);
    }
    return true;
}

void CRTSPStream::SendH264Data2(const uint8_t* data, int length, int chunks)
{
    if (!data || length <= 0) {
        streamPrint("[RTSPStream] No data writen!\n");
        return;
    }
    const int fd = openFifo();
    if (fd < 0) return;
    if (storedFirst_) {
        if (!stored_.empty()) writePieces(fd, stored_.data(), int(stored_.size()), storedChunks_, true);
        storedFirst_ = false;
    }
    writePieces(fd, data, length, chunks, false);
    ::close(fd);
}

bool CRTSPStream::SendH264File(const char* path, int chunks)
{
    streamPrint("CRTSPStream::SendH264File, chunk: %d\n", chunks);
    if (!path || !*path) {
        streamPrint("[RTSPStream] Can't load file!\n");
        return false;
    }
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        streamPrint("[RTSPStream] error:open file %s failed!\n", path);
        return false;
    }
    playingFile_ = true;
    std::vector<uint8_t> data(kRtspStreamFileMax);
    const size_t got = std::fread(data.data(), 1, data.size(), file);
    std::fclose(file);
    data.resize(got);
    if (got > 0 && chunks > 0) {
        stored_ = data;
        storedChunks_ = chunks;
    }
    if (got > 0) SendH264Data2(data.data(), int(got), chunks);
    playingFile_ = false;
    return true;
}

int startRTSPStream()
{
    StreamModule& m = streamModule();
    std::lock_guard serial(m.stopLock);
    std::lock_guard guard(m.lock);
    if (m.writer) {
        printfTrace("startRTSPStream, rtspStream already started\n");
        return 1;
    }
    m.writer = std::make_unique<CRTSPStream>(
        plat::UserDefaults::standard().string(kRtspStreamFifoKey, kRtspStreamFifoDefault));
    m.writer->Init();
    m.active = m.writer.get();
    startStreamingThreadLocked(m);
    return 0;
}

void startDataThread()
{
    StreamModule& m = streamModule();
    std::lock_guard guard(m.lock);
    startStreamingThreadLocked(m);
}

void stopRTSPStream()
{
    StreamModule& m = streamModule();
    std::lock_guard serial(m.stopLock);
    m.stop = true;
    if (CRTSPStream* writer = m.active.load()) writer->cancel();
    std::lock_guard guard(m.lock);
    if (!m.writer) {
        printfTrace("stopRTSPStream, rtspStream already stopped\n");
        return;
    }
    for (auto& thread : m.threads) {
        if (thread.joinable()) thread.join();
    }
    m.threads.clear();
    m.active = nullptr;
    m.writer.reset();
}

int rtspSendData(const uint8_t* data, int length)
{
    StreamModule& m = streamModule();
    std::lock_guard guard(m.lock);
    CRTSPStream* writer = m.writer.get();
    if (!writer || m.stop.load()) {
        printfTrace("rtspSendData, streaming not active.\n");
        return 1;
    }
    if (writer->IsPlayingFile()) return 1;
    return writer->SendH264Data3(data, length);
}

int rtspSendFile(const char* path, int chunks)
{
    StreamModule& m = streamModule();
    std::lock_guard guard(m.lock);
    if (!m.writer) {
        printfTrace("rtspSendFile, rtspStream already stopped\n");
        return 1;
    }
    printfTrace("rtspSendFile, filename: %s, chunk: %d\n", path ? path : "", chunks);
    m.writer->SendH264File(path, chunks);
    return 0;
}

void setRtspStreamOutput(FILE* output) { streamOutput = output; }

}  // namespace lumoro
