#pragma once
// One object the directory search can find: a directory user (its id is
// its account id) or a directory group (no id).

#include <memory>
#include <optional>
#include <string>

namespace lumoro {

class lumDirectoryUser;
class lumDirectoryGroup;

struct SearchHit {
    std::shared_ptr<lumDirectoryUser> user;
    std::shared_ptr<lumDirectoryGroup> group;

    // The account id of a user; none for a group.
    std::optional<std::string> id() const;
    const void* object() const;
    bool operator==(const SearchHit& other) const { return object() == other.object(); }
};

}  // namespace lumoro
