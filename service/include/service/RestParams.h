#pragma once
// The parameter dictionary of a REST request: text keys to text values, kept
// in the order they were added, since form fields and query pairs go out in
// that order. Setting a key that is already present replaces its value in place.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumoro {

class RestParams {
public:
    using Entry = std::pair<std::string, std::string>;

    RestParams() = default;
    RestParams(std::initializer_list<Entry> entries) {
        for (const auto& [key, value] : entries) set(key, value);
    }

    void set(const std::string& key, std::string value) {
        for (auto& entry : entries_) {
            if (entry.first == key) {
                entry.second = std::move(value);
                return;
            }
        }
        entries_.emplace_back(key, std::move(value));
    }

    std::optional<std::string> get(const std::string& key) const {
        for (const auto& entry : entries_)
            if (entry.first == key) return entry.second;
        return std::nullopt;
    }

    bool has(const std::string& key) const { return get(key).has_value(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace lumoro
