#pragma once
// A timer on the main queue. Below a second it keeps to the millisecond.

#include <functional>
#include <memory>

namespace plat {

class Timer {
public:
    using Handler = std::function<void(Timer&)>;
    static std::shared_ptr<Timer> scheduled(double seconds, bool repeats, Handler handler);
    ~Timer();

    void invalidate();
    bool isValid() const;
    void fire();
    double interval() const { return interval_; }

    struct Impl;

private:
    Timer(double seconds, bool repeats, Handler handler);
    double interval_;
    bool repeats_;
    Handler handler_;
    std::unique_ptr<Impl> impl_;
};
using TimerPtr = std::shared_ptr<Timer>;

}  // namespace plat
