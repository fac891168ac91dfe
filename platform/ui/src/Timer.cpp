#include "platform/ui/Timer.h"

#include <QTimer>
#include <cmath>
#include <set>

namespace plat {

namespace {
// Scheduled timers stay alive until they are invalidated, as run-loop timers do.
std::set<std::shared_ptr<Timer>>& liveTimers() {
    static std::set<std::shared_ptr<Timer>> timers;
    return timers;
}
}  // namespace

struct Timer::Impl {
    QTimer timer;
    bool valid = true;
};

Timer::Timer(double seconds, bool repeats, Handler handler)
    : interval_(seconds), repeats_(repeats), handler_(std::move(handler)), impl_(std::make_unique<Impl>()) {}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduled(double seconds, bool repeats, Handler handler) {
    std::shared_ptr<Timer> timer(new Timer(seconds, repeats, std::move(handler)));
    Impl& impl = *timer->impl_;
    impl.timer.setTimerType(seconds < 1.0 ? Qt::PreciseTimer : Qt::CoarseTimer);
    impl.timer.setSingleShot(!repeats);
    impl.timer.setInterval(std::max(0, int(std::lround(seconds * 1000))));
    Timer* raw = timer.get();
    QObject::connect(&impl.timer, &QTimer::timeout, [raw] { raw->fire(); });
    impl.timer.start();
    liveTimers().insert(timer);
    return timer;
}

void Timer::fire() {
    if (!impl_->valid) return;
    std::shared_ptr<Timer> keep;
    for (const auto& t : liveTimers())
        if (t.get() == this) keep = t;
    // A copy: a handler that invalidates its timer must not free itself mid-run.
    auto handler = handler_;
    if (handler) handler(*this);
    if (!repeats_) invalidate();
}

void Timer::invalidate() {
    if (!impl_->valid) return;
    impl_->valid = false;
    impl_->timer.stop();
    handler_ = nullptr;
    for (auto it = liveTimers().begin(); it != liveTimers().end(); ++it)
        if (it->get() == this) {
            // Erasing may destroy this timer: keep it until we return.
            auto keep = *it;
            liveTimers().erase(it);
            return;
        }
}

bool Timer::isValid() const { return impl_->valid; }

}  // namespace plat
