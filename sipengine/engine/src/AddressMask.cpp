#include "EngineHooks.h"

namespace lumoro::engine {

std::string maskedAddress(const std::string& address)
{
    const size_t scheme = address.find("://");
    const size_t from = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t hostEnd = address.find_first_of("/?#", from);
    const size_t at = address.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at == std::string::npos || at < from) return address;
    const bool withPassword = address.find(':', from) < at;
    return address.substr(0, from) + (withPassword ? "***:***" : "***") + address.substr(at);
}

}  // namespace lumoro::engine
