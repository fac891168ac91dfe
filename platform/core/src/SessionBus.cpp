#include "platform/core/SessionBus.h"

#include <cstdlib>
#include <cstring>

#include "platform/core/Log.h"

namespace plat {

namespace {

// A socket path no bus listens on: a connection to it fails at once.
constexpr const char* kRefusingAddress = "unix:path=/nonexistent/lumoro-no-session-bus";

}  // namespace

void refuseAbsentSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return;
    LUM_LOG_INFO("no session bus: desktop notices go to the log and the secret store is not used");
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kRefusingAddress, 1);
}

bool hasSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address && std::strcmp(address, kRefusingAddress) != 0;
}

}  // namespace plat
