#pragma once
// libre's headers, included once with the build flags the library was built
// with (see CMakeLists.txt: without HAVE_INET6 `struct sa` changes size).

extern "C" {
#include <re.h>
}

#include <string>

namespace lumoro::stack {

inline std::string plText(const struct pl& value) {
    return value.p ? std::string(value.p, value.l) : std::string();
}

}  // namespace lumoro::stack
