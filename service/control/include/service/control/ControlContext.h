#pragma once
// Everything a control-interface connection acts on. The application hands
// in the shared instances; tests hand in their own store, REST client and
// recording neighbours. Nothing here is owned: each object must outlive the
// server.

#include <chrono>

namespace plat {
class UserDefaults;
}

namespace lumoro {

class lumRestfulAPI;
class sqlBase;
class LocalFolderSet;
class ControlTelephony;
class ControlScreens;
class ControlAccountLinks;

// The fixed waits of the interface. The CRM clients are written against
// these values; tests shorten them.
struct ControlTimings {
    std::chrono::milliseconds loginWait{3000};      // "/login", after the chain started
    std::chrono::milliseconds logoutWait{5000};     // "/login" for another account, after the logout
    std::chrono::milliseconds callWait{2000};       // "/outbound" and "/conference"; "/transfer" until a call takes it
    std::chrono::milliseconds transferWait{30000};  // "/transfer", for the far side's final answer
    std::chrono::milliseconds guestJoinDelay{2000}; // guest join: least time from login start to meeting information
    std::chrono::milliseconds loginNoticeDelay{5000};
};

struct ControlContext {
    lumRestfulAPI* api = nullptr;
    sqlBase* store = nullptr;
    const LocalFolderSet* folders = nullptr;  // kind 1 receives "last_successful_user_info.json"
    plat::UserDefaults* defaults = nullptr;
    ControlTelephony* telephony = nullptr;
    ControlScreens* screens = nullptr;
    ControlAccountLinks* links = nullptr;
    ControlTimings timings;
};

}  // namespace lumoro
