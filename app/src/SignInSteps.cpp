/*
 * Keeps one piece of work per step and runs them in step order, whatever order they were set in,
 * skipping empty ones.
 */
#include "app/SignInSteps.h"

namespace lumoro {

void SignInSteps::set(Step step, std::function<void()> work) { steps_.at(static_cast<std::size_t>(step)) = std::move(work); }

void SignInSteps::run() const {
    for (const auto& step : steps_)
        if (step) step();
}

std::function<void()> SignInSteps::runner() const {
    return [this] { run(); };
}

}  // namespace lumoro
