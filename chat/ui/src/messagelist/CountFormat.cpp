/*
 * Replaces one placeholder with a count, trying the kinds in the listed order: "%d new" with 5
 * gives "5 new".
 */
#include "chat/ui/messagelist/CountFormat.h"

namespace lumoro {

std::string formatCount(const std::string& format, int64_t count) {
    for (const char* placeholder : {"%d", "%@", "%ld", "%lu"}) {
        const size_t at = format.find(placeholder);
        if (at != std::string::npos)
            return format.substr(0, at) + std::to_string(count) + format.substr(at + std::string(placeholder).size());
    }
    return format;
}

}  // namespace lumoro
