#pragma once
// What the search filters of the company directory, copied once per
// directory on the main thread and never changed afterwards, so the stage
// queue may walk it while the main thread replaces or clears the directory.
// The users are in first-name order; each keeps its texts folded for
// case-insensitive matching.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace lumoro {

class lumCompanyDirectory;
class lumDirectoryUser;

class DirectorySnapshot {
public:
    struct Entry {
        // Carried to the result row; not read off the main thread.
        std::shared_ptr<lumDirectoryUser> user;
        std::string name;
        std::u16string firstname, lastname, ext, displayname, userId;
    };

    // Main thread. An empty snapshot for no directory.
    static std::shared_ptr<const DirectorySnapshot> of(const lumCompanyDirectory* directory);

    const std::vector<Entry>& entries() const { return entries_; }
    // Any thread: the entries whose first name, last name, extension,
    // display name or id hold the text, or whose first name or id hold its
    // Latin-to-Cyrillic or Cyrillic-to-Latin form, ignoring case; in order.
    std::vector<size_t> filter(const std::string& text) const;

private:
    std::vector<Entry> entries_;
};

using DirectorySnapshotPtr = std::shared_ptr<const DirectorySnapshot>;

}  // namespace lumoro
