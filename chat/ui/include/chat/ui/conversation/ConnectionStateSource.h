#pragma once
// What the phone's connection is doing, as the conversation screen's banner
// tells it whenever no call speaks there: "Connecting.Connected" while the
// phone is registered and the service reachable, "Connecting.Connecting"
// while a registration is under way, "Connecting.WaitingNetwork" while
// nothing is registered or the service connection is down.

#include <cstdint>
#include <functional>
#include <memory>

namespace lumoro {

class ConnectionStateSource {
public:
    virtual ~ConnectionStateSource() = default;
    // ConnectionStatusViewControllerView::Connected, Connecting or WaitingNetwork.
    virtual int32_t bannerState() const = 0;
    // `changed` runs on the main thread after each change, for as long as
    // the token returned is held.
    virtual std::shared_ptr<void> watch(std::function<void()> changed) = 0;
};

}  // namespace lumoro
