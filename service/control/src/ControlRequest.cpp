/*
 * Splits a request target at the first '?' into path and query items, which the lookups then scan
 * by exact, case-sensitive name. Items keep their order and duplicates, and percent escapes stay
 * undecoded.
 */
#include "service/control/ControlRequest.h"

#include "platform/core/Utf8.h"

namespace lumoro::control {

ControlRequest ControlRequest::parse(const std::string& given) {
    // The numbers and texts of a request go on to calls, replies and the
    // log: bytes that are not UTF-8 are replaced where they come in.
    const std::string uri = plat::utf8::valid(given);
    ControlRequest request;
    request.uri_ = uri;
    size_t mark = uri.find('?');
    if (mark == std::string::npos) {
        request.path_ = uri;
        return request;
    }
    request.hasQuery_ = true;
    request.path_ = uri.substr(0, mark);
    std::string query = uri.substr(mark + 1);
    size_t start = 0;
    // With `<=`, an empty query or one ending in '&' still yields a last item with empty name and
    // value. For "a=1&b", start goes 0, 4, 6 and the loop ends.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string item = query.substr(start, end - start);
        size_t equals = item.find('=');
        if (equals == std::string::npos) {
            request.items_.emplace_back(item, std::string());
        } else {
            // Only the first '=' splits: "a=b=c" gives "a" and "b=c".
            request.items_.emplace_back(item.substr(0, equals), item.substr(equals + 1));
        }
        start = end + 1;
    }
    return request;
}

std::optional<std::string> ControlRequest::optionalParameter(const std::string& name) const {
    std::optional<std::string> found;
    for (const auto& [itemName, value] : items_) {
        // No early exit, so the last duplicate wins: "id=1&id=2" gives "2".
        if (itemName == name) found = value;
    }
    return found;
}

size_t ControlRequest::occurrences(const std::string& name) const {
    size_t count = 0;
    for (const auto& item : items_) count += item.first == name;
    return count;
}

std::string ControlRequest::parameter(const std::string& name) const {
    // Absent and empty look alike here; optionalParameter tells them apart.
    return optionalParameter(name).value_or(std::string());
}

}  // namespace lumoro::control
