#pragma once
#include <string>

namespace plat {
// Names the calling thread (visible in debuggers and logs; cut to 15 bytes).
void setCurrentThreadName(const std::string& name);
}
