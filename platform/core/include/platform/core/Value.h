#pragma once
// The one dynamic value type of the application: notification user info, call
// records, JSON replies and stored dictionaries are all plat::Value.

#include <nlohmann/json.hpp>

namespace plat {
using Value = nlohmann::json;
using Dict = nlohmann::json;  // a Value holding an object
}
