#pragma once
// What the application does once a sign-in has succeeded, each subsystem's
// step set where that subsystem is wired and run in the fixed order below,
// whatever the order they were set in. An unset step is skipped.

#include <array>
#include <cstddef>
#include <functional>

namespace lumoro {

class SignInSteps {
public:
    enum class Step : std::size_t {
        OpenChatStore,         // the account's chat store, before the main window shows
        LookUpWaitingGroups,   // the groups whose messages wait, asked again
        ShowMainWindow,
        PrepareVideoWindow,    // the shared video window's set-up, on the next turn
        FetchCompanyDirectory, // the lists show its names once it is here
        FetchOwnRecord,        // the own-profile form's record
        ReportLinks,           // the census line, on the next turn
        Count
    };

    void set(Step step, std::function<void()> work);
    void run() const;
    // Runs the steps; the steps must outlive it.
    std::function<void()> runner() const;

private:
    std::array<std::function<void()>, static_cast<std::size_t>(Step::Count)> steps_;
};

}  // namespace lumoro
