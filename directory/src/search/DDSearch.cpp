/*
 * Searches directory users by written name and by Latin spelling, and answers on the main thread.
 * directoryChanged() gathers the names on the calling thread; the index rebuild and both kinds of
 * search then run as tasks on one serial queue. That order keeps a search from meeting a
 * half-built index, and a search queued after a change sees the new directory. candidates_ belongs
 * to those tasks and should be touched only there.
 */
#include "directory/search/DDSearch.h"

#include <algorithm>
#include <unordered_set>
#include <unicode/unistr.h>

#include "directory/model/lumCompanyDirectory.h"
#include "directory/search/SpellLibrary.h"
#include "foundation/DDSundriesCenter.h"
#include "platform/core/Log.h"
#include "platform/core/MainQueue.h"

namespace lumoro {

namespace {

// ICU also lowers letters outside ASCII, such as "Ä" to "ä", which a bytewise tolower would not do
// in UTF-8.
std::string lowerCased(const std::string& text) {
    icu::UnicodeString value = icu::UnicodeString::fromUTF8(text);
    value.toLower();
    std::string lower;
    value.toUTF8String(lower);
    return lower;
}

// The emptiness test is needed because std::string::find reports an empty needle at position 0,
// which would match every name.
bool containsText(const std::string& haystack, const std::string& needle) {
    return !needle.empty() && haystack.find(needle) != std::string::npos;
}

// Without a completion nothing is dispatched and the hits are dropped.
void answerOnMain(DDSearch::Completion completion, std::vector<SearchHit> found) {
    if (!completion) return;
    plat::dispatchMain([completion = std::move(completion), found = std::move(found)]() mutable {
        completion(std::move(found), std::nullopt);
    });
}

}  // namespace

// Never destroyed, like the queue it runs on: a rebuild of the index may
// still be under way there while the process exits.
DDSearch& DDSearch::instance() {
    static auto* search = new DDSearch(SpellLibrary::instance());
    return *search;
}

DDSearch::DDSearch(SpellLibrary& library) : library_(library) {}

// A null directory gives an empty list, so directoryChanged(nullptr) ends up emptying the user
// index. Names are read here so that the queued tasks work on finished strings.
std::vector<DDSearch::Candidate> DDSearch::candidatesOf(const std::shared_ptr<lumCompanyDirectory>& directory) {
    std::vector<Candidate> users;
    if (!directory || !directory->users) return users;
    users.reserve(directory->users->size());
    for (const auto& user : *directory->users)
        if (user) users.push_back({SearchHit{user, nullptr}, user->getName()});
    return users;
}

void DDSearch::directoryChanged(const std::shared_ptr<lumCompanyDirectory>& directory) {
    std::vector<Candidate> users = candidatesOf(directory);
    std::vector<Candidate> groups;
    if (directory && directory->flatGroups)
        for (const auto& group : *directory->flatGroups)
            if (group) groups.push_back({SearchHit{nullptr, group}, group->name});
    ++generation_;
    DDSundriesCenter::instance().pushTaskToSerialQueue(
        [this, users = std::move(users), groups = std::move(groups)]() mutable {
            rebuild(std::move(users), std::move(groups));
        });
}

void DDSearch::rebuild(std::vector<Candidate> users, std::vector<Candidate> groups) {
    // Must come first: addSpellForObject() adds to existing keys, so hits of the previous
    // directory would otherwise stay findable.
    library_.clearAllSpell();
    for (const Candidate& user : users) library_.addSpellForObject(user.hit, user.name);
    for (const Candidate& group : groups) library_.addSpellForObject(group.hit, group.name);
    candidates_ = std::move(users);
    LUM_LOG_INFO("directory search indexes %zu users and %zu groups under %zu spellings", candidates_.size(),
                 groups.size(), library_.keyCount());
}

void DDSearch::searchContent(const std::string& text, Completion completion) {
    DDSundriesCenter::instance().pushTaskToSerialQueue(
        [this, text = lowerCased(text), completion = std::move(completion)]() mutable {
            std::vector<SearchHit> found;
            std::unordered_set<const void*> held;
            std::unordered_set<std::string> foundIds;
            for (const Candidate& candidate : candidates_) {
                // The object is marked as held only after its name matched, so a user whose
                // written name does not match can still come in through the spelling below.
                if (!containsText(candidate.name, text) || !held.insert(candidate.hit.object()).second) continue;
                found.push_back(candidate.hit);
                if (auto id = candidate.hit.id()) foundIds.insert(*id);
            }
            for (const SearchHit& hit : library_.checkoutForWordsForSpell(library_.getSpellForWord(text))) {
                const auto id = hit.id();
                // Guards against repeats by object and by id: if "u1" was found by name, another
                // record with id "u1" is skipped here. The id is inserted in the last test, so
                // only hits that are really added get recorded.
                if (!id || held.count(hit.object()) || !foundIds.insert(*id).second) continue;
                held.insert(hit.object());
                found.push_back(hit);
            }
            std::stable_partition(found.begin(), found.end(), [](const SearchHit& hit) { return hit.user != nullptr; });
            answerOnMain(std::move(completion), std::move(found));
        });
}

// Matches written names in the given users only, then takes spelling matches from the index of the
// whole directory and narrows them to the range. The range is copied before queueing, so the
// caller may change its vector afterwards.
void DDSearch::searchContent(const std::string& text, const std::vector<std::shared_ptr<lumDirectoryUser>>& range,
                             Completion completion) {
    std::vector<Candidate> users;
    users.reserve(range.size());
    for (const auto& user : range)
        if (user) users.push_back({SearchHit{user, nullptr}, user->getName()});
    DDSundriesCenter::instance().pushTaskToSerialQueue(
        [this, text, users = std::move(users), completion = std::move(completion)]() mutable {
            std::vector<SearchHit> found;
            std::unordered_set<const void*> held;
            std::unordered_set<std::string> rangeIds;
            for (const Candidate& candidate : users) {
                // Collected for every user of the range, matching or not; otherwise the spelling
                // pass could not admit someone whose written name does not contain the text.
                if (auto id = candidate.hit.id()) rangeIds.insert(*id);
                if (containsText(candidate.name, text) && held.insert(candidate.hit.object()).second)
                    found.push_back(candidate.hit);
            }
            for (const SearchHit& hit : library_.checkoutForWordsForSpell(library_.getSpellForWord(text))) {
                const auto id = hit.id();
                if (!id || !rangeIds.count(*id) || !held.insert(hit.object()).second) continue;
                found.push_back(hit);
            }
            answerOnMain(std::move(completion), std::move(found));
        });
}

}  // namespace lumoro
