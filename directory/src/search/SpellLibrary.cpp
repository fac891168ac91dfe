/*
 * Indexes hits under the Latin spelling of their names and finds them by any piece of the full or
 * a shortened spelling. A name becomes a key through spellKeyForName(), stored joined, as
 * syllables and with its hits; a lookup scans the keys in the order they were added. byKey_ maps
 * each key to its position in keys_, so the two must change together. transformLock_ covers only
 * the transform, so callers have to keep additions, clearing and lookups from overlapping.
 */
#include "directory/search/SpellLibrary.h"

#include <algorithm>
#include <unordered_set>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "platform/core/Log.h"

namespace lumoro {

namespace {

// Whole names whose characters have another reading alone.
const std::pair<const char*, const char*> kFixedReadings[] = {
    {"长卿", "chang qing"},
    {"朝夕", "zhao xi"},
};

// Neighbouring blanks give empty parts: "a  b" becomes "a", "" and "b". A key without blanks comes
// back as its single part.
std::vector<std::string> splitAtBlanks(const std::string& key) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = key.find(' ', start)) != std::string::npos; start = at + 1)
        parts.push_back(key.substr(start, at - start));
    parts.push_back(key.substr(start));
    return parts;
}

std::string trimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string withoutBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

}  // namespace

// The Han-Latin transform's rules take megabytes once compiled, so it is
// made when the first name that is not plain ASCII comes, not before.
struct SpellLibrary::Transform {
    std::unique_ptr<icu::Transliterator> hanToLatin;
    bool made = false;

    icu::Transliterator* hanToLatinMade() {
        if (made) return hanToLatin.get();
        // Set before the attempt, so a failed creation is not repeated for every name; later calls
        // just return null. The caller must hold transformLock_, as nothing here guards the flag.
        made = true;
        UErrorCode status = U_ZERO_ERROR;
        // NFD splits tone marks from their letters, the removal drops them and NFC joins what is
        // left: 张 becomes "zhāng" and then "zhang".
        hanToLatin.reset(icu::Transliterator::createInstance("Han-Latin; NFD; [:Nonspacing Mark:] Remove; NFC",
                                                             UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            LUM_LOG_ERROR("the Han-Latin transform is unavailable (%s): names are indexed as written",
                          u_errorName(status));
            hanToLatin.reset();
        }
        return hanToLatin.get();
    }
};

// Never destroyed: the search's serial queue may still be building an index
// with it while the process exits.
SpellLibrary& SpellLibrary::instance() {
    static auto* library = new SpellLibrary();
    return *library;
}

SpellLibrary::SpellLibrary() : transform_(std::make_unique<Transform>()) {}

SpellLibrary::~SpellLibrary() = default;

std::string SpellLibrary::latinOf(const std::string& text) {
    // Plain ASCII has neither Han characters nor marks: the transform would keep it.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return text;
    icu::UnicodeString value = icu::UnicodeString::fromUTF8(text);
    {
        // Held for both the first creation and the conversion, since the one transliterator is
        // shared. If it is unavailable, the text passes through unchanged.
        std::lock_guard lock(transformLock_);
        if (icu::Transliterator* hanToLatin = transform_->hanToLatinMade()) hanToLatin->transliterate(value);
    }
    std::string latin;
    value.toUTF8String(latin);
    return latin;
}

std::string SpellLibrary::spellKeyForName(const std::string& written) {
    // A user's name is "first last": without a last name it ends in a blank.
    const std::string name = trimBlanks(written);
    // Compared with the whole trimmed name; a longer name that merely contains one of these goes
    // through the transform.
    for (const auto& [fixed, reading] : kFixedReadings)
        if (name == fixed) return reading;
    icu::UnicodeString lower = icu::UnicodeString::fromUTF8(latinOf(name));
    lower.toLower();
    std::string key;
    lower.toUTF8String(key);
    return key;
}

// Blanks are dropped to fit Key::joined, so "zhang san" is looked up as "zhangsan".
std::string SpellLibrary::getSpellForWord(const std::string& word) { return withoutBlanks(latinOf(word)); }

void SpellLibrary::addSpellForObject(const SearchHit& hit, const std::string& name) {
    if (!hit.object() || name.empty()) return;
    const std::string key = spellKeyForName(name);
    // keys_.size() is the position a new entry will get. For a key already present nothing is
    // inserted and `at` gives the old position, so names that sound alike share one entry.
    auto [at, added] = byKey_.try_emplace(key, keys_.size());
    if (added) {
        keys_.push_back(Key{key, withoutBlanks(key), splitAtBlanks(key), {hit}});
        return;
    }
    std::vector<SearchHit>& hits = keys_[at->second].hits;
    if (std::find(hits.begin(), hits.end(), hit) == hits.end()) hits.push_back(hit);
}

// The first fullWord syllables stay whole and the rest shrink to their first letter: "zhang",
// "san", "feng" give "zsf" for 0, "zhangsf" for 1 and "zhangsanf" for 2. Empty syllables are
// skipped, as front() needs at least one character.
std::string SpellLibrary::briefSpellWordFromSpellArray(const std::vector<std::string>& syllables, size_t fullWord) {
    std::string brief;
    for (size_t i = 0; i < syllables.size(); ++i) {
        const std::string& syllable = syllables[i];
        if (syllable.empty()) continue;
        if (i < fullWord) brief += syllable;
        else brief += syllable.front();
    }
    return brief;
}

std::vector<SearchHit> SpellLibrary::checkoutForWordsForSpell(const std::string& spell) const {
    std::vector<SearchHit> found;
    // An empty spelling would be found in every key and return the whole index.
    if (spell.empty()) return found;
    std::unordered_set<const void*> held;
    for (const Key& entry : keys_) {
        if (entry.joined.find(spell) != std::string::npos) {
            found.insert(found.end(), entry.hits.begin(), entry.hits.end());
            for (const SearchHit& hit : entry.hits) held.insert(hit.object());
        }
        // Stops short of all syllables being whole, because that form equals `joined`, tested
        // above. Hits already held are not added again when several short forms match.
        for (size_t whole = 0; whole < entry.syllables.size(); ++whole) {
            if (briefSpellWordFromSpellArray(entry.syllables, whole).find(spell) == std::string::npos) continue;
            for (const SearchHit& hit : entry.hits)
                if (held.insert(hit.object()).second) found.push_back(hit);
        }
    }
    return found;
}

// Both are emptied together: a position left in byKey_ would lead to a missing or wrong entry in
// keys_.
void SpellLibrary::clearAllSpell() {
    keys_.clear();
    byKey_.clear();
}

}  // namespace lumoro
