#pragma once
// One request URI of the control interface, read the way the CRM clients
// expect: the path is the text before the first "?", the query is split at
// every "&", and values are used exactly as sent (no percent-decoding, no
// trimming). A parameter is the item whose name before "=" is exactly the
// parameter's name, so "dstNumber=5" never sets "dst"; of several such items
// the last one wins, and an item without "=" gives the empty value.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumoro::control {

class ControlRequest {
public:
    static ControlRequest parse(const std::string& uri);

    bool hasQuery() const { return hasQuery_; }
    const std::string& path() const { return path_; }
    const std::string& uri() const { return uri_; }

    // The value, or nothing when no item names the parameter.
    std::optional<std::string> optionalParameter(const std::string& name) const;
    // The value, or the empty text when no item names the parameter.
    std::string parameter(const std::string& name) const;
    // How many items name the parameter.
    size_t occurrences(const std::string& name) const;

private:
    std::string uri_;
    std::string path_;
    bool hasQuery_ = false;
    std::vector<std::pair<std::string, std::string>> items_;
};

}  // namespace lumoro::control
