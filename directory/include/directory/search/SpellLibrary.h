#pragma once
// The spelling index of the directory: the lower-case Latin spelling of a
// name (Mandarin spelled out syllable by syllable, marks removed, one blank
// between syllables: "ka mi") to the users and groups of that name, and the
// matching of a typed spelling against its keys and their abbreviations.
// Used from the shared serial utility queue (`DDSearch`); the transform is
// guarded, so the spelling helpers may be asked from any thread.

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "directory/search/SearchHit.h"

namespace lumoro {

class SpellLibrary {
public:
    static SpellLibrary& instance();
    SpellLibrary();
    ~SpellLibrary();

    // Indexes a user (by its `getName`) or a group (by its name) under the
    // spelling of `name`; an empty name or an empty hit is ignored, and an
    // object is held once per key.
    void addSpellForObject(const SearchHit& hit, const std::string& name);
    // The spelling of a name without its outer blanks: a fixed reading for
    // the few names whose characters read otherwise alone, else the
    // transform; lower case.
    std::string spellKeyForName(const std::string& name);
    // The search form of a typed text: its spelling with every blank removed
    // (case kept).
    std::string getSpellForWord(const std::string& word);
    // Every indexed object whose key, blanks removed, or one of its
    // abbreviations contains `spell`; nothing for an empty spelling.
    std::vector<SearchHit> checkoutForWordsForSpell(const std::string& spell) const;
    // The first `fullWord` syllables whole, the rest by their first letter.
    static std::string briefSpellWordFromSpellArray(const std::vector<std::string>& syllables, size_t fullWord);
    // Forgets every key (a new directory, or logout).
    void clearAllSpell();
    size_t keyCount() const { return keys_.size(); }

private:
    struct Key {
        std::string key, joined;
        std::vector<std::string> syllables;
        std::vector<SearchHit> hits;
    };
    std::string latinOf(const std::string& text);

    struct Transform;
    std::mutex transformLock_;
    std::unique_ptr<Transform> transform_;
    std::vector<Key> keys_;
    std::unordered_map<std::string, size_t> byKey_;
};

}  // namespace lumoro
