#include "sipengine/engine/FileTransfer.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "EngineHooks.h"
#include "platform/core/StandardFolders.h"
#include "platform/core/ThreadName.h"
#include "sipengine/engine/BufferRing.h"
#include "sipengine/engine/CallSessionTable.h"
#include "sipengine/engine/CallVideo.h"
#include "sipengine/engine/DebugLog.h"
#include "sipengine/engine/EngineEvents.h"
#include "sipengine/video/DataChannelRecord.h"

namespace lumoro {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr int kChunkBytes = 1000;
constexpr size_t kStartTextMax = 999;
constexpr int kRingBuffers = 20;
constexpr int kRingBufferBytes = 2000;
// The sender's bounds: the user on the other side has a minute to answer.
constexpr int kStartPolls = 900;        // x 100 ms
constexpr int kChunkAckPolls = 1000;    // x 30 ms
constexpr int kStopAckPolls = 200;      // x 30 ms
// The receiver's bounds.
constexpr int kOtherTransferWaits = 2000;  // x 50 ms
constexpr auto kAnswerWait = std::chrono::seconds(60);
constexpr int kIdlePolls = 600;            // x 50 ms without data

void sleepMs(int ms) { std::this_thread::sleep_for(milliseconds(ms)); }

struct Outgoing {
    int callId = -1;
    uint32_t transferId = 0;
    std::string source;
    std::string destination;
    uint32_t fileSize = 0;
    int32_t bytesSent = 0;
    std::atomic<int32_t> lastChunkSent{0};
    std::atomic<int32_t> lastChunkAcked{0};
    std::atomic<bool> endAcked{false};
    std::atomic<int> endResult{1};
    std::atomic<bool> answered{false};
    std::atomic<int> answer{0};
};

struct Incoming {
    int callId = -1;
    uint32_t transferId = 0;
    std::string source;
    std::string name;
    std::atomic<bool> endReceived{false};
    std::atomic<int32_t> endLastChunk{0};
    std::atomic<bool> receiving{false};  // accepted and the temporary file is open
    int32_t receiveSequence = 0;         // the dispatcher's alone
    std::mutex answerLock;
    std::condition_variable answerSignal;
    int answer = -1;  // -1 none yet, 0 refused, 1 accepted
};

struct Transfers {
    std::mutex outLock;
    std::shared_ptr<Outgoing> outgoing;
    std::atomic<uint32_t> counter{1};

    std::mutex inLock;
    std::shared_ptr<Incoming> current;
    std::vector<std::shared_ptr<Incoming>> known;  // every incoming record, current or waiting
    // The last finished transfer, to answer its sender's repeated end frames.
    int finishedCall = -1;
    uint32_t finishedTransfer = 0;
    int finishedResult = 0;

    std::mutex ringLock;  // filling and emptying a buffer are whole steps
    BufferPool pool;
    gqueue ring;
    bool ringReady = false;
};

// Never destroyed: transfer threads may outlive static destruction at exit.
Transfers& transfers()
{
    static auto* state = new Transfers;
    return *state;
}

std::shared_ptr<Outgoing> currentOutgoing()
{
    std::lock_guard guard(transfers().outLock);
    return transfers().outgoing;
}

std::shared_ptr<Incoming> currentIncoming()
{
    std::lock_guard guard(transfers().inLock);
    return transfers().current;
}

video::CustomerDataFrame fileFrame(int command, int32_t sequence, int32_t value1 = 0)
{
    video::CustomerDataFrame frame;
    frame.type = video::kFileTransferType;
    frame.command = command;
    frame.sequence = sequence;
    frame.value1 = value1;
    frame.callId = 0;
    return frame;
}

void reportEnd(int callId, uint32_t transferId, const char* direction, bool success, const std::string& detail)
{
    post_ui_message("onFileTransferEnd", std::to_string(callId).c_str(), std::to_string(transferId).c_str(),
                    direction, success ? "1" : "0", detail.c_str());
}

// ---- Sending ---------------------------------------------------------------

bool callAlive(int callId) { return get_session(callId) != nullptr; }

// Waits for the peer's answer to the start request, resending it now and then.
bool waitForAcceptance(Outgoing& out, std::string& why)
{
    for (int poll = 1; poll <= kStartPolls; ++poll) {
        if (out.answered.load()) {
            if (out.answer.load() == 1) return true;
            why = "refused by the peer";
            return false;
        }
        if (!callAlive(out.callId)) {
            why = "the call ended";
            return false;
        }
        sleepMs(100);
        if (poll > 200 && poll % 30 == 29) {
            printfTrace("start_send_file: file transfer wait 200, resent\n");
            send_start_file_transfer(out.callId, out.source.c_str(), out.destination.c_str());
        }
    }
    why = "no answer from the peer";
    return false;
}

bool waitForChunkAck(Outgoing& out, const uint8_t* bytes, int count, int chunk)
{
    for (int poll = 0; poll < kChunkAckPolls; ++poll) {
        if (out.lastChunkAcked.load() == out.lastChunkSent.load()) return true;
        if (!callAlive(out.callId)) return false;
        sleepMs(30);
        if (poll % 10 == 9) {
            send_file_data(out.callId, bytes, count, chunk);
            printfTrace("start_send_file_thread: resending the data\n");
        }
    }
    return false;
}

// 1 acknowledged complete, 0 acknowledged incomplete, -1 no acknowledgement.
int waitForStopAck(Outgoing& out)
{
    for (int poll = 0; poll < kStopAckPolls; ++poll) {
        if (out.endAcked.load()) return out.endResult.load() == 1 ? 1 : 0;
        sleepMs(30);
        if (poll % 10 == 9) {
            send_stop_file_transfer(out.callId);
            printfTrace("start_send_file_thread: resending the stop signal\n");
        }
    }
    printfTrace("start_send_file_thread: waiting stop ack failed\n");
    return -1;
}

// Sends the file's chunks; false with the reason when the peer stops answering.
bool sendChunks(Outgoing& out, FILE* file, std::string& why)
{
    uint8_t buffer[kChunkBytes];
    int chunk = 0;
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, file);
        if (got == 0) break;
        ++chunk;
        out.lastChunkSent = chunk;
        send_file_data(out.callId, buffer, int(got), chunk);
        out.bytesSent += int32_t(got);
        if (!waitForChunkAck(out, buffer, int(got), chunk)) {
            why = "chunk " + std::to_string(chunk) + " was not acknowledged";
            return false;
        }
    }
    if (std::ferror(file)) {
        why = "the file could not be read";
        return false;
    }
    return true;
}

void runSendThread(std::shared_ptr<Outgoing> out)
{
    plat::setCurrentThreadName("sendfilethread");
    threadCheck();
    printfTrace("start_send_file: calling send_start_file_transfer\n");
    send_start_file_transfer(out->callId, out->source.c_str(), out->destination.c_str());
    std::string why;
    bool sent = false;
    if (waitForAcceptance(*out, why)) {
        printfTrace("start_send_file: file transfer accepted\n");
        FILE* file = std::fopen(out->source.c_str(), "rb");
        if (!file) {
            printfTrace("start_send_file_thread, Error opening file %s\n", out->source.c_str());
            why = "the file could not be opened";
        } else {
            sent = sendChunks(*out, file, why);
            std::fclose(file);
        }
        if (sent) {
            printfTrace("start_send_file_thread: sending completed, total_size: %d\n", out->bytesSent);
            send_stop_file_transfer(out->callId);
            const int acknowledged = waitForStopAck(*out);
            if (acknowledged == 1) printfTrace("start_send_file_thread: sending completed, successfully\n");
            sent = acknowledged == 1;
            if (!sent) why = acknowledged == 0 ? "the peer received the file incomplete" : "the end was not acknowledged";
        }
    } else {
        printfTrace("start_send_file: file transfer not started: %s\n", why.c_str());
    }
    {
        std::lock_guard guard(transfers().outLock);
        if (transfers().outgoing == out) transfers().outgoing.reset();
    }
    reportEnd(out->callId, out->transferId, "send", sent, sent ? out->destination : why);
}

void onSenderAnswer(const video::CustomerDataFrame& frame)
{
    auto out = currentOutgoing();
    switch (frame.command) {
    case 3:
        printfTrace("onCustomerDataCallback, Received file transfer request response\n");
        if (out && out->callId == frame.callId && uint32_t(frame.sequence) == out->transferId) {
            out->answer = frame.value1;
            out->answered = true;
        }
        break;
    case 8:
        printfTrace("onCustomerDataCallback, Received stop response\n");
        if (out && out->callId == frame.callId) {
            out->endResult = frame.value1;
            out->endAcked = true;
        }
        break;
    case 6:
        printfTrace("onCustomerDataCallback, Received data ack seq: %d\n", frame.sequence);
        if (out && out->callId == frame.callId) out->lastChunkAcked = frame.sequence;
        break;
    default: break;
    }
}

// ---- Receiving -------------------------------------------------------------

void forget(const std::shared_ptr<Incoming>& in)
{
    std::lock_guard guard(transfers().inLock);
    auto& known = transfers().known;
    std::erase(known, in);
    if (transfers().current == in) transfers().current.reset();
}

void ensureRing()
{
    Transfers& t = transfers();
    std::lock_guard guard(t.ringLock);
    if (t.ringReady) {
        gresetqueue(&t.ring);
        return;
    }
    printfTrace("start_receive_file_thread, init file_transfer_data_queue queue\n");
    init_data_buf_queue(&t.ring, kRingBuffers, kRingBufferBytes, &t.pool);
    t.ringReady = true;
}

// Becomes the current incoming transfer once no other is; false after 100 s.
bool waitToBecomeCurrent(const std::shared_ptr<Incoming>& in)
{
    for (int waits = 0;; ++waits) {
        {
            std::lock_guard guard(transfers().inLock);
            if (!transfers().current) {
                transfers().current = in;
                return true;
            }
        }
        if (waits > kOtherTransferWaits) {
            printfTrace("start_receive_file_thread: last transfer no finished\n");
            return false;
        }
        sleepMs(50);
    }
}

// The user's answer, or a refusal when none comes in time or the call ends.
bool askUser(Incoming& in)
{
    post_ui_message("onFileTransferRequest", std::to_string(in.callId).c_str(),
                    std::to_string(in.transferId).c_str(), in.name.c_str());
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    std::unique_lock lock(in.answerLock);
    while (in.answer < 0 && std::chrono::steady_clock::now() < deadline) {
        in.answerSignal.wait_for(lock, milliseconds(100));
        if (!callAlive(in.callId)) break;
    }
    return in.answer == 1;
}

// A fresh temporary file in `folder`; -1 when none can be made.
int makeTemporary(const fs::path& folder, std::string& path)
{
    std::string pattern = (folder / ".lumoro-receive-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = mkstemp(buffer.data());
    if (fd >= 0) path = buffer.data();
    return fd;
}

// "name", then "name (1).ext", "name (2).ext", ... for a file that exists.
fs::path candidate(const fs::path& folder, const std::string& name, int attempt)
{
    if (attempt == 0) return folder / name;
    const fs::path bare(name);
    const std::string stem = bare.stem().string(), extension = bare.extension().string();
    return folder / (stem + " (" + std::to_string(attempt) + ")" + extension);
}

// Moves the temporary file under the name without replacing anything.
bool placeFile(const std::string& temporary, const fs::path& folder, const std::string& name, fs::path& placed)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path target = candidate(folder, name, attempt);
        if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            placed = target;
            return true;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return false;
        // A file system without exchange-free renames: link, then drop the temporary name.
        if (link(temporary.c_str(), target.c_str()) == 0) {
            unlink(temporary.c_str());
            placed = target;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool writeAll(int fd, const uint8_t* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

// Appends ring buffers to the file until the end frame came and the ring is empty.
bool receiveInto(Incoming& in, int fd, std::string& why)
{
    Transfers& t = transfers();
    uint8_t chunk[kRingBufferBytes];
    int idle = 0;
    for (;;) {
        // Read before looking at the ring: the last chunk is queued before the end frame comes.
        const bool ended = in.endReceived.load();
        int32_t length = 0;
        {
            std::lock_guard guard(t.ringLock);
            auto* buffer = static_cast<FrameBuffer*>(gdequeue(&t.ring));
            if (buffer && buffer->length > 0) {
                length = buffer->length;
                std::memcpy(chunk, buffer->data, size_t(length));
                buffer->length = 0;
            }
        }
        if (length > 0) {
            idle = 0;
            if (!writeAll(fd, chunk, size_t(length))) {
                why = std::string("writing failed: ") + std::strerror(errno);
                return false;
            }
            continue;
        }
        if (ended) return true;
        if (!callAlive(in.callId)) {
            why = "the call ended";
            return false;
        }
        sleepMs(50);
        ++idle;
        if (idle > 200 && idle % 20 == 19) printfTrace("start_send_file: file data receive timeout\n");
        if (idle > kIdlePolls) {
            why = "no data from the peer";
            return false;
        }
    }
}

void refuse(const std::shared_ptr<Incoming>& in, const std::string& why)
{
    send_receive_file_response(in->callId, int(in->transferId), 0);
    forget(in);
    reportEnd(in->callId, in->transferId, "receive", false, why);
}

void runReceiveThread(std::shared_ptr<Incoming> in)
{
    plat::setCurrentThreadName("receivefilethread");
    threadCheck();
    ensureRing();
    if (!waitToBecomeCurrent(in)) return refuse(in, "another transfer is still running");
    if (!askUser(*in)) return refuse(in, "refused");
    const fs::path folder = plat::folders::downloads();
    plat::folders::ensure(folder);
    std::string temporary;
    const int fd = makeTemporary(folder, temporary);
    if (fd < 0) {
        printfTrace("start_receive_file_thread, Error opening file %s\n", (folder / ".lumoro-receive-XXXXXX").c_str());
        return refuse(in, "no temporary file in the download folder");
    }
    in->receiving = true;
    send_receive_file_response(in->callId, int(in->transferId), 1);
    std::string why;
    bool complete = receiveInto(*in, fd, why);
    in->receiving = false;
    if (complete && in->endLastChunk.load() != in->receiveSequence) {
        complete = false;
        why = "the peer ended after chunk " + std::to_string(in->endLastChunk.load()) + ", " +
              std::to_string(in->receiveSequence) + " arrived";
    }
    fchmod(fd, 0644);
    complete = fsync(fd) == 0 && complete;
    close(fd);
    fs::path placed;
    if (complete && !placeFile(temporary, folder, in->name, placed)) {
        complete = false;
        why = std::string("the file could not be named: ") + std::strerror(errno);
    }
    if (!complete) unlink(temporary.c_str());
    if (in->endReceived.load()) send_stop_file_transfer_response(in->callId, complete ? 1 : 0);
    {
        std::lock_guard guard(transfers().inLock);
        transfers().finishedCall = in->callId;
        transfers().finishedTransfer = in->transferId;
        transfers().finishedResult = complete ? 1 : 0;
    }
    forget(in);
    reportEnd(in->callId, in->transferId, "receive", complete, complete ? placed.string() : why);
}

// A start frame of a transfer already known: its sender resends while the user decides.
bool isRepeatedStart(int callId, uint32_t transferId)
{
    std::lock_guard guard(transfers().inLock);
    for (const auto& in : transfers().known) {
        if (in->callId == callId && in->transferId == transferId) {
            // The answer was lost on the way: say it again.
            if (in->receiving.load()) send_receive_file_response(callId, int(transferId), 1);
            return true;
        }
    }
    return false;
}

// The end response of a finished transfer went missing: the sender asks again.
void answerRepeatedEnd(const video::CustomerDataFrame& frame)
{
    int result = -1;
    {
        std::lock_guard guard(transfers().inLock);
        Transfers& t = transfers();
        if (t.finishedCall == frame.callId && t.finishedTransfer == uint32_t(frame.sequence)) result = t.finishedResult;
    }
    if (result >= 0) {
        pjsua_vid_send_user_custom_data_frame(frame.callId, fileFrame(8, frame.sequence, result));
    }
}

}  // namespace

bool isBareFileName(const char* name)
{
    if (!name || !*name) return false;
    const std::string text(name);
    if (text == "." || text == "..") return false;
    for (unsigned char c : text) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return false;
    }
    return text.size() < 256;
}

int start_send_file(int callId, const char* sourcePath, const char* destinationName, int fileSize)
{
    printfTrace("start_send_file: call_id=%d, filename: %s, filesize: %d\n", callId, sourcePath ? sourcePath : "",
                fileSize);
    std::string destination = destinationName ? destinationName : "";
    if (destination.size() < 6) destination = "tempfile.dat";
    const std::string source = sourcePath ? sourcePath : "";
    if (source.empty() || source.size() + destination.size() + 1 > kStartTextMax) {
        printfTrace("start_send_file: failed, file names too long or missing\n");
        return 1;
    }
    auto out = std::make_shared<Outgoing>();
    {
        std::lock_guard guard(transfers().outLock);
        if (transfers().outgoing) {
            printfTrace("start_send_file: failed, sending file in progress\n");
            return 1;
        }
        out->callId = callId;
        out->transferId = transfers().counter++;
        out->source = source;
        out->destination = destination;
        out->fileSize = uint32_t(fileSize);
        transfers().outgoing = out;
    }
    std::thread(runSendThread, out).detach();
    return 0;
}

int answer_file_transfer(int callId, int transferId, int accept)
{
    std::shared_ptr<Incoming> in = currentIncoming();
    if (!in || in->callId != callId || in->transferId != uint32_t(transferId)) return 0;
    std::lock_guard guard(in->answerLock);
    if (in->answer >= 0) return 0;
    in->answer = accept ? 1 : 0;
    in->answerSignal.notify_all();
    return 1;
}

int send_start_file_transfer(int callId, const char* sourcePath, const char* destinationName)
{
    auto out = currentOutgoing();
    const std::string text = std::string(sourcePath ? sourcePath : "") + "|" + (destinationName ? destinationName : "");
    video::CustomerDataFrame frame = fileFrame(2, out ? int32_t(out->transferId) : 0);
    frame.callId = callId;
    frame.data.assign(text.begin(), text.end());
    frame.bufferSize = uint32_t(text.size() - 1 + 10);  // both names and 10 more
    return pjsua_vid_send_user_custom_data_frame(callId, frame);
}

int send_file_data(int callId, const uint8_t* bytes, int count, int chunk)
{
    video::CustomerDataFrame frame = fileFrame(5, chunk);
    if (bytes && count > 0) frame.data.assign(bytes, bytes + std::min(count, kChunkBytes));
    return pjsua_vid_send_user_custom_data_frame(callId, frame);
}

int send_stop_file_transfer(int callId)
{
    auto out = currentOutgoing();
    if (!out) return 0;
    video::CustomerDataFrame frame = fileFrame(7, int32_t(out->transferId), out->lastChunkSent.load());
    frame.callId = callId;
    return pjsua_vid_send_user_custom_data_frame(callId, frame);
}

int send_receive_file_response(int callId, int transferId, int accepted)
{
    return pjsua_vid_send_user_custom_data_frame(callId, fileFrame(3, transferId, accepted ? 1 : 0));
}

int send_stop_file_transfer_response(int callId, int result)
{
    auto in = currentIncoming();
    return pjsua_vid_send_user_custom_data_frame(callId, fileFrame(8, in ? int32_t(in->transferId) : 0, result));
}

void on_receive_file_transfer(const video::CustomerDataFrame& frame)
{
    const size_t length = std::min(frame.data.size(), kStartTextMax);
    std::string text(frame.data.begin(), frame.data.begin() + long(length));
    text = text.substr(0, text.find('\0'));
    const size_t bar = text.find('|');
    const std::string name = bar == std::string::npos ? std::string() : text.substr(bar + 1);
    if (frame.data.size() > kStartTextMax || bar == std::string::npos || !isBareFileName(name.c_str())) {
        printfTrace("on_receive_file_transfer, refused: the offered name is not a bare file name\n");
        send_receive_file_response(frame.callId, frame.sequence, 0);
        return;
    }
    if (isRepeatedStart(frame.callId, uint32_t(frame.sequence))) return;
    auto in = std::make_shared<Incoming>();
    in->callId = frame.callId;
    in->transferId = uint32_t(frame.sequence);
    in->source = text.substr(0, bar);
    in->name = name;
    {
        std::lock_guard guard(transfers().inLock);
        transfers().known.push_back(in);
    }
    std::thread(runReceiveThread, in).detach();
}

void on_receive_file_transfer_data(const video::CustomerDataFrame& frame)
{
    auto in = currentIncoming();
    if (!in || !in->receiving.load() || in->callId != frame.callId || in->endReceived.load()) return;
    if (frame.sequence == in->receiveSequence && frame.sequence > 0) {
        // A resend after a lost acknowledgement: the chunk is already kept.
        pjsua_vid_send_user_custom_data_frame(frame.callId, fileFrame(6, frame.sequence));
        return;
    }
    if (frame.sequence != in->receiveSequence + 1 || frame.data.size() > size_t(kRingBufferBytes)) {
        printfTrace("on_receive_file_transfer_data, invalid sec_seq: %d\n", frame.sequence);
        return;
    }
    Transfers& t = transfers();
    {
        std::lock_guard guard(t.ringLock);
        auto* buffer = static_cast<FrameBuffer*>(genqueue(&t.ring));
        if (!buffer) return;
        std::memcpy(buffer->data, frame.data.data(), frame.data.size());
        buffer->length = int32_t(frame.data.size());
    }
    in->receiveSequence = frame.sequence;
    pjsua_vid_send_user_custom_data_frame(frame.callId, fileFrame(6, frame.sequence));
}

void on_receive_file_transfer_end(const video::CustomerDataFrame& frame)
{
    auto in = currentIncoming();
    if (!in || !in->receiving.load() || in->callId != frame.callId ||
        uint32_t(frame.sequence) != in->transferId) {
        answerRepeatedEnd(frame);
        return;
    }
    printfTrace("on_receive_file_transfer_end, set complete\n");
    in->endLastChunk = frame.value1;
    in->endReceived = true;
}

namespace engine {

void onFileTransferFrame(const video::CustomerDataFrame& frame)
{
    switch (frame.command) {
    case 3:
    case 6:
    case 8: onSenderAnswer(frame); break;
    case 2: on_receive_file_transfer(frame); break;
    case 5: on_receive_file_transfer_data(frame); break;
    case 7: on_receive_file_transfer_end(frame); break;
    default: break;
    }
}

}  // namespace engine
}  // namespace lumoro
