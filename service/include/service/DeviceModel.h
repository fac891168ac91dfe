#pragma once
// The device model text the card requests send: the machine's hardware
// identifier, where a desktop PC ("i386", "x86_64") is reported as "Simulator".

#include <string>

namespace lumoro::detail {
std::string deviceModel();
}
