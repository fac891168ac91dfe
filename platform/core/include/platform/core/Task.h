#pragma once
#include <functional>

namespace plat {
using Task = std::function<void()>;
}
