// Reachability from the routing tables, and changes handed to the main queue.

#include <gtest/gtest.h>

#include <thread>

#include "platform/core/MainQueue.h"
#include "platform/core/NetworkReachability.h"
#include "testsupport/TestEnvironment.h"

namespace {

using plat::NetworkReachability;
using plat::ReachabilityStatus;

// A table with this header and no route is a readable, empty table. That differs from empty text:
// the last case below, with both texts empty, expects NotDetermined rather than NotReachable.
const std::string kIpv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Builds one line of the table. Only the interface, destination and mask vary; a default route is
// one where destination and mask are both zero.
std::string ipv4Route(const std::string& name, const std::string& destination, const std::string& mask) {
    return name + "\t" + destination + "\t0101A8C0\t0003\t0\t0\t100\t" + mask + "\t0\t0\t0\n";
}

TEST(NetworkReachability, StatusFromTheDefaultRoutes) {
    // Stand in for the system's view of the interfaces: all are up but "down0", and names
    // beginning with "wwan" count as cellular.
    auto up = [](const std::string& name) { return name != "down0"; };
    auto cellular = [](const std::string& name) { return name.rfind("wwan", 0) == 0; };
    struct Case {
        std::string ipv4;
        std::string ipv6;
        ReachabilityStatus status;
    };
    const std::string v6Default = std::string(32, '0') + " 00 " + std::string(32, '0') + " 00 " +
                                  std::string(32, '0') + " 00000400 00000001 00000000 00000003 eth1\n";
    // Has the same all-zero destination and prefix length as the line above, but a different
    // metric, flags and device. It must not be taken for a way out.
    const std::string v6Reject = std::string(32, '0') + " 00 " + std::string(32, '0') + " 00 " +
                                 std::string(32, '0') + " ffffffff 00000001 00000000 00200200 lo\n";
    // With a default route on both wwan0 and eth0 the result is WiFi, although the cellular line
    // comes first. A route to one network only, or a default route on an interface that is down,
    // leaves the status at NotReachable.
    const std::vector<Case> cases = {
        {kIpv4Header + ipv4Route("eth0", "00000000", "00000000"), "", ReachabilityStatus::ViaWiFi},
        {kIpv4Header + ipv4Route("wwan0", "00000000", "00000000"), "", ReachabilityStatus::ViaMobile},
        {kIpv4Header + ipv4Route("wwan0", "00000000", "00000000") + ipv4Route("eth0", "00000000", "00000000"), "",
         ReachabilityStatus::ViaWiFi},
        {kIpv4Header + ipv4Route("eth0", "0001A8C0", "00FFFFFF"), "", ReachabilityStatus::NotReachable},
        {kIpv4Header + ipv4Route("down0", "00000000", "00000000"), "", ReachabilityStatus::NotReachable},
        {kIpv4Header, v6Default, ReachabilityStatus::ViaWiFi},
        {kIpv4Header, v6Reject, ReachabilityStatus::NotReachable},
        {"", "", ReachabilityStatus::NotDetermined},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(NetworkReachability::statusFromRoutes(cases[i].ipv4, cases[i].ipv6, up, cellular), cases[i].status)
            << "case " << i;
}

TEST(NetworkReachability, ABurstOfChangesIsOneReportOnTheMainQueue) {
    NetworkReachability monitor;
    int reports = 0;
    bool onMain = false;
    monitor.setChangeHandler([&](ReachabilityStatus) {
        ++reports;
        onMain = plat::isMainThread();
    });
    // The thread is joined before the main loop is pumped, so all five changes are noted before a
    // report can be delivered.
    std::thread([&] {
        for (int i = 0; i < 5; ++i) monitor.noteChange();
    }).join();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return reports > 0; }));
    // The wait above ends at the first report. Pumping for three more settle times gives a surplus
    // second report the chance to arrive and be counted.
    testsupport::pumpFor(3 * NetworkReachability::kSettleMs / 1000.0);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(onMain);
    // The routing socket opens for an unprivileged user.
    EXPECT_TRUE(monitor.startMonitoring());
    monitor.stopMonitoring();
}

}  // namespace
