#include "chat/ui/search/DirectorySnapshot.h"

#include <cstring>

#include <algorithm>
#include <iterator>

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
    for (const char byte : all) snapshot->bytesHeld_.set(static_cast<unsigned char>(byte));
    return snapshot;
}

namespace {

// Where `part` next lies in `texts` from `from` on (npos: nowhere); a
// first-byte scan, since most texts hold no byte of the search at all.
size_t findFrom(const std::string& texts, size_t from, const std::string& part) {
    const char* const all = texts.data();
    const char* const end = all + texts.size();
    const char* at = all + from;
    while (size_t(end - at) >= part.size()) {
        at = static_cast<const char*>(memchr(at, part[0], size_t(end - at) - part.size() + 1));
        if (!at) return std::string::npos;
        if (memcmp(at, part.data(), part.size()) == 0) return size_t(at - all);
        ++at;
    }
    return std::string::npos;
}

}  // namespace

// The entries holding `part`, in their first name or id only when
// `namesOnly`, in order. A match never spans two texts: `part` is UTF-8,
// which never holds the byte ending each text.
std::vector<size_t> DirectorySnapshot::holders(const std::string& part, bool namesOnly) const {
    std::vector<size_t> found;
    if (part.empty()) return found;
    // A form with a byte no text holds (the other alphabet's) needs no scan.
    for (const char byte : part)
        if (!bytesHeld_.test(static_cast<unsigned char>(byte))) return found;
    size_t from = 0;
    while (from < texts_.size()) {
        const size_t at = findFrom(texts_, from, part);
        if (at == std::string::npos) break;
        const auto holder = std::upper_bound(spans_.begin(), spans_.end(), at,
                                             [](size_t position, const Span& span) { return position < span.begin; }) -
                            1;
        if (!namesOnly || at < holder->namesEnd) found.push_back(size_t(holder - spans_.begin()));
        from = holder->end;
    }
    return found;
}

std::vector<size_t> DirectorySnapshot::filter(const std::string& text) const {
    const std::u16string typed = plat::AttributedString::fromUtf8(text);
    const std::u16string plain = foldCase(typed);
    if (plain.empty()) return {};
    // A form the transform left as typed is looked for once, as the text.
    std::u16string cyrillic = foldCase(transliterate(typed, "Latin-Cyrillic"));
    std::u16string latin = foldCase(transliterate(typed, "Cyrillic-Latin"));
    if (cyrillic == plain) cyrillic.clear();
    if (latin == plain || latin == cyrillic) latin.clear();
    std::vector<size_t> found = holders(foldedUtf8(plain), false);
    for (const std::u16string* form : {&cyrillic, &latin}) {
        if (form->empty()) continue;
        const std::vector<size_t> more = holders(foldedUtf8(*form), true);
        std::vector<size_t> both;
        both.reserve(found.size() + more.size());
        std::set_union(found.begin(), found.end(), more.begin(), more.end(), std::back_inserter(both));
        found = std::move(both);
    }
    return found;
}

}  // namespace lumoro
