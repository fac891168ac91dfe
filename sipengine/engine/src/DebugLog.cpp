#include "sipengine/engine/DebugLog.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "sipengine/engine/BufferRing.h"

namespace lumoro {
namespace {

struct LogState {
    gqueue ring;
    std::atomic<int> running{0};
    std::atomic<bool> ringInited{false};
    std::thread writer;
    BufferPool* pool = nullptr;
    // The ring's buffers live as long as the process: the writer may be
    // restarted with another pool after the first one is gone.
    BufferPool ringPool;
    // One short lock per buffer: a line is never printed while it is being
    // copied in. Held only for one copy of at most 4000 bytes, never for output.
    std::atomic_flag slotBusy[kLogBufferCount] = {};
    FILE* output = nullptr;  // under outputLock
    // Held while a line is printed, so that once the output is changed
    // nothing writes to the previous one any more (it may be closed then).
    std::mutex outputLock;
    std::mutex startLock;
    // Held by a producer from filling its slot to queueing it: the writer
    // must never take a slot whose line is not copied in yet (it would print
    // the slot's old text, and the new line would be lost).
    std::mutex producerLock;
    // Lines put in the ring, and lines of the ring printed: drainTrace waits
    // for the second to reach the first.
    std::atomic<uint64_t> queued{0};
    std::atomic<uint64_t> printed{0};
    // The writer sleeps on `wakes` while the ring is empty; a producer that
    // finds it asleep (or a stop) moves it on and wakes it.
    std::atomic<uint32_t> wakes{0};
    std::atomic<bool> writerAsleep{false};
};

LogState& state()
{
    static LogState* s = new LogState();  // lives to the process end; the writer may outlast statics
    return *s;
}


int logSlotOf(const void* buffer)
{
    LogState& s = state();
    for (int i = 0; i < kLogBufferCount && i < s.ring.count; ++i) {
        if (s.ring.buffers[i] == buffer) return i;
    }
    return -1;
}

class SlotGuard {
public:
    explicit SlotGuard(int slot) : slot_(slot)
    {
        if (slot_ < 0) return;
        while (state().slotBusy[slot_].test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~SlotGuard()
    {
        if (slot_ >= 0) state().slotBusy[slot_].clear(std::memory_order_release);
    }

private:
    int slot_;
};

void writeLocked(const char* text)
{
    FILE* f = state().output ? state().output : stdout;
    std::fprintf(f, "pjsiplib: %s", text);
    std::fflush(f);
}

void printLine(const char* text)
{
    std::lock_guard guard(state().outputLock);
    writeLocked(text);
}

// Prints the oldest line of the ring; false when it is empty. The output
// lock is held from taking the line to printing it, so lines taken by the
// writer and by a producer emptying a full ring come out in ring order.
bool printOldest()
{
    std::lock_guard output(state().outputLock);
    auto* buffer = static_cast<char*>(gdequeue(&state().ring));
    if (!buffer) return false;
    char line[kLogBufferBytes];
    {
        // Copy before printing, so a producer reusing this slot never waits on output.
        SlotGuard guard(logSlotOf(buffer));
        std::memcpy(line, buffer, sizeof line);
    }
    line[kLogBufferBytes - 1] = '\0';
    writeLocked(line);
    ++state().printed;
    return true;
}

// Waits for a line (or a stop); no timer runs while the ring is empty.
void sleepUntilWoken()
{
    LogState& s = state();
    const uint32_t seen = s.wakes.load();
    s.writerAsleep = true;
    // A line queued before the flag was seen by its producer is found here.
    if (gqueue_has_data(&s.ring) == 0 && s.running.load()) s.wakes.wait(seen);
    s.writerAsleep = false;
}

void wakeWriter()
{
    LogState& s = state();
    ++s.wakes;
    s.wakes.notify_one();
}

void runLogWritterThread()
{
    printLine("runLogWritterThread, start\n");
    while (state().running.load()) {
        if (!printOldest()) sleepUntilWoken();
    }
    // A stop lets no producer queue any more: what the ring holds is the last.
    while (printOldest()) {
    }
    printLine("runLogWritterThread, exit\n");
}

}  // namespace

void setTraceOutput(FILE* output)
{
    std::lock_guard guard(state().outputLock);
    state().output = output;
}

int log_writter_thread_running() { return state().running.load(); }

void printTrace(const char* text)
{
    if (!text) return;
    LogState& s = state();
    // Taken before the check: a stop holds it until the writer has printed
    // the ring's last line, so a line printed directly never overtakes one queued.
    std::lock_guard producer(s.producerLock);
    if (!s.running.load()) {
        printLine(text);
        return;
    }
    // A ring filled to its last slot would look empty after one more line and
    // lose all it holds: the caller prints the backlog itself first.
    while (get_queue_count(&s.ring) >= kLogBufferCount - 1 && printOldest()) {
    }
    // The slot the ring hands out next; only producers move the write index,
    // and they hold the producer lock.
    auto* buffer = s.ring.count > 0 ? static_cast<char*>(s.ring.buffers[s.ring.writeIndex]) : nullptr;
    if (!buffer) {
        printLine(text);
        return;
    }
    {
        SlotGuard guard(logSlotOf(buffer));
        std::memset(buffer, 0, kLogBufferBytes);
        std::strncpy(buffer, text, kLogBufferBytes - 1);
    }
    ++s.queued;
    if (genqueue(&s.ring) != buffer) {
        --s.queued;
        printLine(text);
        return;
    }
    if (s.writerAsleep.load()) wakeWriter();
}

int printfTrace(const char* format, ...)
{
    char line[kTraceFormatBytes];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (needed >= kTraceFormatBytes) {
        std::vector<char> whole(size_t(needed) + 1);
        std::vsnprintf(whole.data(), whole.size(), format, again);
        printTrace(whole.data());
    } else if (needed >= 0) {
        printTrace(line);
    }
    va_end(again);
    return 1;
}

void startLogWritterThread(BufferPool* pool)
{
    LogState& s = state();
    if (!pool) {
        printTrace("startLogWritterThread, pool is null\n");
        return;
    }
    std::lock_guard guard(s.startLock);
    if (s.writer.joinable()) {
        printTrace("startLogWritterThread, logThread already running\n");
        return;
    }
    s.pool = pool;
    printTrace("startLogWritterThread,\n");
    if (!s.ringInited.exchange(true)) init_log_buf_queue(&s.ring, kLogBufferCount, &s.ringPool, kLogBufferBytes);
    s.running = 1;
    s.writer = std::thread([] {
        pthread_setname_np(pthread_self(), "keepalivethread");
        runLogWritterThread();
    });
}

void stopLogWritterThread()
{
    LogState& s = state();
    printTrace("stopLogWritterThread,\n");
    std::lock_guard guard(s.startLock);
    // Held until the writer has ended: producers print directly from then on.
    std::lock_guard producer(s.producerLock);
    s.running = 0;
    wakeWriter();
    if (s.writer.joinable()) s.writer.join();
}

bool drainTrace(double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const uint64_t target = state().queued.load();
    while (state().printed.load() < target) {
        if (!state().running.load()) {
            while (printOldest()) {
            }
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace lumoro
