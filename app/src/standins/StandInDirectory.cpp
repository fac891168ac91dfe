/*
 * Makes up a directory user for texts that look like service ids or short extensions, and returns
 * null otherwise.
 */
#include "app/standins/StandInDirectory.h"

namespace lumoro {

std::shared_ptr<const DirectoryUserRecord> StandInDirectory::getUserInfo(const std::string& text) {
    // A text starting with 788 or 799 matches at any length, others up to four characters: "1001"
    // does, "10012" does not.
    const bool serviceId = text.rfind("788", 0) == 0 || text.rfind("799", 0) == 0;
    if (text.empty() || !(serviceId || text.size() <= 4)) return nullptr;
    return std::make_shared<MadeUpDirectoryUser>(text);
}

}  // namespace lumoro
