#pragma once
// The timing of the keep-alive thread. Its rounds keep the rhythm of a
// 200 ms tick (the automatic keep-alive flag after 1,000,000 ms, the talker
// switch every 10th tick and the conference refresh every 40th while a video
// call lasts, the camera probe's end after the 20th), but the thread sleeps
// until one of them is due: with no video call and no probe running that is
// the automatic keep-alive's deadline. `wake` (a keep-alive request, a video
// call or a probe starting, a call ending) runs a round at once.
//
// Ticks are counted by time from the last change in the number of video
// calls, so a round woken between two ticks neither adds a tick nor moves
// the 2 s and 8 s steps.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>

namespace lumoro::engine {

class KeepAliveLoop {
public:
    static constexpr int64_t kTickMs = 200;
    static constexpr int64_t kAutoAfterMs = 1000000;   // the flag is raised once more than this has passed
    static constexpr int64_t kAutoUntilMs = 5000000;   // and less than this
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

    // What a round asks of the engine and does in it.
    class Work {
    public:
        virtual ~Work() = default;
        virtual void begin(int64_t nowMs) = 0;  // the first round follows
        virtual bool agentSetUp() = 0;
        virtual bool callLive() = 0;
        virtual bool flagRaised() = 0;
        virtual void raiseFlag() = 0;
        virtual void handleFlag() = 0;  // the flag with the agent set up and no call: clears it
        virtual int videoSessions() = 0;
        virtual bool followTalker() = 0;
        virtual void switchTalker(int64_t nowMs) = 0;
        virtual void refreshConference() = 0;
        virtual bool probing() = 0;
        virtual void stopProbe() = 0;
    };

    // Milliseconds on a steady scale, and the wait for a deadline on it.
    class Clock {
    public:
        virtual ~Clock() = default;
        virtual int64_t nowMs() const = 0;
        // Waits on `wake` until `done` holds; a deadline of kNever has none.
        virtual void wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake, int64_t deadlineMs,
                          const std::function<bool()>& done) = 0;
    };
    static Clock& steadyClock();

    KeepAliveLoop(Work& work, Clock& clock) : work_(work), clock_(clock) {}
    KeepAliveLoop(const KeepAliveLoop&) = delete;
    KeepAliveLoop& operator=(const KeepAliveLoop&) = delete;

    // Arms the loop for a thread about to call `pause` or `run`.
    void arm();
    // Sleeps `ms`; false when a stop came first.
    bool pause(int64_t ms);
    // Rounds on the calling thread until `stop`.
    void run();
    void stop();
    // Something became due: a round now (or at the start of `run`).
    void wake();
    // The clock's time moved by other means than its own passing: look at the deadline again.
    void clockMoved();

    uint64_t rounds() const { return rounds_; }
    // When the sleeping loop wakes by itself; kNever without a deadline.
    int64_t deadline() const { return deadline_; }

private:
    int64_t round(int64_t nowMs);
    int64_t nextDeadline(int64_t nowMs, int64_t tick, int videos);

    Work& work_;
    Clock& clock_;
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    bool stopWanted_ = false;
    bool wakeWanted_ = false;
    std::atomic<uint64_t> rounds_{0};
    std::atomic<int64_t> deadline_{kNever};
    // Kept by the looping thread alone.
    int64_t lastAutoMs_ = 0;
    int64_t countFromMs_ = 0;  // tick 1 starts here
    int64_t lastTick_ = 0;
    int videoSessions_ = 0;
};

}  // namespace lumoro::engine
