#pragma once
// Hands an address to the desktop: a web page opens in the user's default
// browser. Only http and https addresses are handed on.

#include <functional>
#include <string>

namespace plat::workspace {

// False for an address that is not http(s) or that the desktop refused.
bool openURL(const std::string& url);

// Replaces what openURL does with `opener` (nothing: the desktop again);
// tests record the address instead of starting a browser.
void setURLOpener(std::function<bool(const std::string&)> opener);

}  // namespace plat::workspace
