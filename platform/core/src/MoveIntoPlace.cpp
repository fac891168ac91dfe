#include "platform/core/MoveIntoPlace.h"

namespace fs = std::filesystem;

namespace plat {

bool moveIntoPlace(const fs::path& complete, const fs::path& destination, std::error_code& error) {
    error.clear();
    std::error_code absent;
    fs::remove(destination, absent);  // none there is the usual case
    fs::rename(complete, destination, error);
    return !error;
}

}  // namespace plat
