#pragma once
// Network reachability from the kernel's routing messages (rtnetlink): a
// thread listens for link, address and route changes; each burst of them
// (messages within kSettleMs of each other) is one change. The status is
// then read from the default routes, and the change handler runs on the main
// queue with it.
//
// Status: reachable when a default route (IPv4 or IPv6) leaves through an
// interface that is up; "mobile" when that interface is a cellular one
// (wwan*, ppp*, rmnet*, or of a cellular device type), "Wi-Fi" for any other,
// wired included, as the design knows only those two kinds.

#include <functional>
#include <memory>
#include <string>

namespace plat {

enum class ReachabilityStatus { NotDetermined = -1, NotReachable = 0, ViaMobile = 1, ViaWiFi = 2 };

class NetworkReachability {
public:
    static constexpr int kSettleMs = 200;
    using Handler = std::function<void(ReachabilityStatus)>;

    static NetworkReachability& shared();

    NetworkReachability();
    ~NetworkReachability();
    NetworkReachability(const NetworkReachability&) = delete;
    NetworkReachability& operator=(const NetworkReachability&) = delete;

    // Runs on the main queue after every change.
    void setChangeHandler(Handler handler);
    // Opens the routing socket and starts the thread; false (logged) when the
    // socket cannot be opened. Starting twice does nothing more.
    bool startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const;

    // The status as the routes stand now.
    ReachabilityStatus currentStatus() const;
    // What the status would be for these route tables (the contents of
    // /proc/net/route and /proc/net/ipv6_route) and interface kinds.
    static ReachabilityStatus statusFromRoutes(const std::string& ipv4Routes, const std::string& ipv6Routes,
                                               const std::function<bool(const std::string&)>& isUp,
                                               const std::function<bool(const std::string&)>& isCellular);

    // A change as the routing thread reports one, for tests: from the calling
    // thread, through the same settle and hand-off to the main queue.
    void noteChange();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat
