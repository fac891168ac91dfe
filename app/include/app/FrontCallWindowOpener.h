#pragma once
// The call screens' opener of call windows for calls already placed (a
// meeting rejoined, a meeting joined again by key): the call screens' own
// `CallWindow` with a new screen set from the request, made key, in front
// and raised to the openers' level. The screens it makes have it as their
// opener too. Main thread only.

#include <memory>

#include "calls/CallScreenLinks.h"

namespace lumoro {

class FrontCallWindowOpener : public CallWindowOpener, public std::enable_shared_from_this<FrontCallWindowOpener> {
public:
    // `links` are those of the screens it makes, but for their opener (this one).
    static std::shared_ptr<FrontCallWindowOpener> make(CallScreenContext context, CallScreenLinks links);
    std::shared_ptr<CallViewController> openCallWindow(const CallWindowRequest& request) override;

private:
    FrontCallWindowOpener(CallScreenContext context, CallScreenLinks links)
        : context_(context), links_(std::move(links)) {}
    CallScreenContext context_;
    CallScreenLinks links_;
};

}  // namespace lumoro
