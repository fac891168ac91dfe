#include "chat/ui/search/DirectorySnapshot.h"

#include <string.h>

#include <algorithm>

#include "directory/model/lumCompanyDirectory.h"
#include "directory/model/lumDirectoryUser.h"
#include "platform/ui/AttributedString.h"
#include "uikit/text/TextSearch.h"

namespace lumoro {

namespace {

constexpr char kEndOfText = '\xFF';

std::u16string folded(const std::optional<std::string>& text) {
    return text ? foldCase(plat::AttributedString::fromUtf8(*text)) : std::u16string();
}

std::string foldedUtf8(const std::u16string& text) { return plat::AttributedString::toUtf8(text); }

struct Folded {
    std::shared_ptr<lumDirectoryUser> user;
    std::u16string firstname;
    std::string texts[5];  // first name, id, last name, extension, display name
};

}  // namespace

std::shared_ptr<const DirectorySnapshot> DirectorySnapshot::of(const lumCompanyDirectory* directory) {
    auto snapshot = std::make_shared<DirectorySnapshot>();
    if (!directory || !directory->users) return snapshot;
    std::vector<Folded> users;
    users.reserve(directory->users->size());
    for (const auto& user : *directory->users) {
        if (!user) continue;
        Folded entry;
        entry.user = user;
        entry.firstname = folded(user->firstname);
        entry.texts[0] = foldedUtf8(entry.firstname);
        entry.texts[1] = foldedUtf8(folded(user->lumUserId_));
        entry.texts[2] = foldedUtf8(folded(user->lastname));
        entry.texts[3] = foldedUtf8(folded(user->ext));
        entry.texts[4] = foldedUtf8(folded(user->displayname));
        users.push_back(std::move(entry));
    }
    std::stable_sort(users.begin(), users.end(), [](const Folded& a, const Folded& b) { return a.firstname < b.firstname; });
    snapshot->entries_.reserve(users.size());
    snapshot->spans_.reserve(users.size());
    std::string& all = snapshot->texts_;
    for (const Folded& user : users) {
        snapshot->entries_.push_back({user.user, user.user->getName()});
        Span span{all.size(), 0, 0};
        for (int field = 0; field < 5; ++field) {
            all += user.texts[field];
            all += kEndOfText;
            if (field == 1) span.namesEnd = all.size();
        }
        span.end = all.size();
        snapshot->spans_.push_back(span);
    }
    return snapshot;
}

// Marks every entry holding `part`, in its first name or id only when
// `namesOnly`. A match never spans two texts: `part` is UTF-8, which never
// holds the byte ending each text.
void DirectorySnapshot::markHolders(const std::string& part, bool namesOnly, std::vector<char>& marked) const {
    if (part.empty()) return;
    const char* const start = texts_.data();
    size_t from = 0;
    while (from < texts_.size()) {
        const void* hit = memmem(start + from, texts_.size() - from, part.data(), part.size());
        if (!hit) return;
        const size_t at = size_t(static_cast<const char*>(hit) - start);
        const auto holder = std::upper_bound(spans_.begin(), spans_.end(), at,
                                             [](size_t position, const Span& span) { return position < span.begin; }) -
                            1;
        const size_t index = size_t(holder - spans_.begin());
        if (!namesOnly || at < holder->namesEnd) marked[index] = 1;
        from = holder->end;
    }
}

std::vector<size_t> DirectorySnapshot::filter(const std::string& text) const {
    std::vector<size_t> found;
    const std::u16string typed = plat::AttributedString::fromUtf8(text);
    const std::u16string plain = foldCase(typed);
    if (plain.empty()) return found;
    // A form the transform left as typed is looked for once, as the text.
    std::u16string cyrillic = foldCase(transliterate(typed, "Latin-Cyrillic"));
    std::u16string latin = foldCase(transliterate(typed, "Cyrillic-Latin"));
    if (cyrillic == plain) cyrillic.clear();
    if (latin == plain || latin == cyrillic) latin.clear();
    std::vector<char> marked(entries_.size(), 0);
    markHolders(foldedUtf8(plain), false, marked);
    markHolders(foldedUtf8(cyrillic), true, marked);
    markHolders(foldedUtf8(latin), true, marked);
    for (size_t i = 0; i < marked.size(); ++i)
        if (marked[i]) found.push_back(i);
    return found;
}

}  // namespace lumoro
