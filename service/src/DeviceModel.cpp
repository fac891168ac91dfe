/*
 * Names the hardware through uname, with "Simulator" as the fallback.
 */
#include "service/DeviceModel.h"

#include <sys/utsname.h>

namespace lumoro::detail {

std::string deviceModel() {
    utsname name{};
    if (uname(&name) != 0) return "Simulator";
    std::string machine = name.machine;
    // Only these exact names are replaced; "arm64" is returned unchanged.
    if (machine == "i386" || machine == "x86_64") return "Simulator";
    return machine;
}

}  // namespace lumoro::detail
