#pragma once
// Finding people of the company directory by what the user types: by a
// part of the name as written, then by its Latin spelling (Mandarin names
// by their syllables or the syllables' initials). Searches run one after
// another on the shared serial utility queue and answer on the main queue.
//
// The candidates and the spelling index belong to the directory the
// session's holder loaded last: every directory handed to
// `directoryChanged` replaces them, and none (logout) empties them, so a
// search never answers from an older directory.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "directory/search/SearchHit.h"

namespace lumoro {

class lumCompanyDirectory;
class SpellLibrary;

class DDSearch {
public:
    using Completion = std::function<void(std::vector<SearchHit> found, std::optional<std::string> error)>;

    static DDSearch& instance();
    // A search of its own over `library` (tests and benchmarks).
    explicit DDSearch(SpellLibrary& library);

    // Main thread: the directory the holder now holds (none: emptied). Its
    // names are read here; the index is built on the utility queue.
    void directoryChanged(const std::shared_ptr<lumCompanyDirectory>& directory);

    // Every user of the directory: the lower-cased text in the names, then
    // in the spelling index; users first, each hit once.
    void searchContent(const std::string& text, Completion completion);
    // Only the users given: the text as typed (not lower-cased), in the
    // names, then in the index among the range's ids; found order.
    void searchContent(const std::string& text, const std::vector<std::shared_ptr<class lumDirectoryUser>>& range,
                       Completion completion);

    // Directories taken so far (rebuilt indexes), for the log and tests.
    uint64_t generation() const { return generation_; }

private:
    struct Candidate {
        SearchHit hit;
        std::string name;
    };
    static std::vector<Candidate> candidatesOf(const std::shared_ptr<lumCompanyDirectory>& directory);
    void rebuild(std::vector<Candidate> users, std::vector<Candidate> groups);

    SpellLibrary& library_;
    std::vector<Candidate> candidates_;  // utility queue only
    uint64_t generation_ = 0;
};

}  // namespace lumoro
