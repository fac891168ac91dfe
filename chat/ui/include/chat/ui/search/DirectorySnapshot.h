#pragma once
// What the search filters of the company directory, copied once per
// directory on the main thread and never changed afterwards, so the stage
// queue may walk it while the main thread replaces or clears the directory.
// The users are in first-name order; their texts are kept folded for
// case-insensitive matching, all in one buffer, so that a search is one
// scan of it per form of the typed text.

#include <bitset>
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
    };

    // Main thread. An empty snapshot for no directory.
    static std::shared_ptr<const DirectorySnapshot> of(const lumCompanyDirectory* directory);

    const std::vector<Entry>& entries() const { return entries_; }
    // Any thread: the entries whose first name, last name, extension,
    // display name or id hold the text, or whose first name or id hold its
    // Latin-to-Cyrillic or Cyrillic-to-Latin form, ignoring case; in order.
    std::vector<size_t> filter(const std::string& text) const;

private:
    // Where an entry's folded texts lie in `texts_`: the first name and the
    // id from `begin` to `namesEnd`, then the last name, extension and
    // display name up to `end`.
    struct Span {
        size_t begin, namesEnd, end;
    };
    std::vector<size_t> holders(const std::string& part, bool namesOnly) const;

    std::vector<Entry> entries_;
    std::vector<Span> spans_;
    // UTF-8, each text followed by a byte that UTF-8 never holds, so no
    // match runs from one text into the next.
    std::string texts_;
    // Every byte value `texts_` holds.
    std::bitset<256> bytesHeld_;
};

using DirectorySnapshotPtr = std::shared_ptr<const DirectorySnapshot>;

}  // namespace lumoro
